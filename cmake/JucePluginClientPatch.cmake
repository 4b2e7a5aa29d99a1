# The VST3 module is built from a copy of JUCE's plug-in client module (juce_audio_plugin_client)
# that carries one small patch (plugin/patches/juce_audio_plugin_client.patch), and with a patched
# copy of one header of juce_audio_processors that the wrapper includes
# (plugin/patches/juce_audio_processors_VST3Common.patch); the product's library compiles a
# patched copy of juce_gui_basics (plugin/patches/juce_gui_basics_repaint_check.patch). Each
# patch's header says what it mends and why. The copies are made at configure time in the build
# folder from the installed modules; only the VST3 wrapper target compiles with the first two and
# only the product's library with the third. The hosting side (tests' hosts, tools, benchmarks)
# uses JUCE as installed.

# Where the patched copies live: the parent folder of the copied module and of the copied header,
# searched before the installed modules when the wrapper is compiled. BrolkOptions.cmake quiets
# and (in sanitizer builds) leaves uninstrumented the copied module's sources as it does JUCE's
# own.
set(BROLK_PATCHED_JUCE_MODULES_DIR "${CMAKE_BINARY_DIR}/juce_patched/modules")

# Copies the given files of an installed JUCE module (paths relative to the module's folder),
# applies patchFile to the copy, and writes the patched files below
# BROLK_PATCHED_JUCE_MODULES_DIR/<module>. A JUCE that the patch does not fit (another version)
# stops the configuration with the patch program's report. Configuring runs again when the patch
# or any of the installed files changes, so that the copies follow the installed JUCE.
function(brolk_apply_juce_patch module relativeFiles patchFile)
    set(installed "${JUCE_MODULES_DIR}/${module}")
    set(staging "${CMAKE_BINARY_DIR}/juce_patched/staging/${module}")
    set(patched "${BROLK_PATCHED_JUCE_MODULES_DIR}/${module}")

    find_program(BROLK_PATCH_PROGRAM patch)

    if(NOT BROLK_PATCH_PROGRAM)
        message(FATAL_ERROR "The plug-in is built with patched copies of JUCE's ${module}, and the patch program was not found (Debian package patch).")
    endif()

    # The installed files, patched afresh on every configure. Exact context only (no fuzz), so
    # that a JUCE other than the one the patch was made for is refused rather than guessed at.
    file(REMOVE_RECURSE "${staging}")
    set(installedFiles "")

    foreach(file IN LISTS relativeFiles)
        get_filename_component(folder "${staging}/${file}" DIRECTORY)
        file(MAKE_DIRECTORY "${folder}")
        file(COPY_FILE "${installed}/${file}" "${staging}/${file}")
        list(APPEND installedFiles "${installed}/${file}")
    endforeach()

    execute_process(
        COMMAND "${BROLK_PATCH_PROGRAM}" --batch --forward --fuzz=0 --no-backup-if-mismatch -p1 -i "${patchFile}"
        WORKING_DIRECTORY "${staging}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE report
        ERROR_VARIABLE report)

    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${patchFile} does not apply to the installed JUCE ${JUCE_VERSION} (${installed}); it was made for JUCE 7.0.5. The patch program said:\n${report}")
    endif()

    # Only files whose content changed are written, so that configuring again rebuilds nothing.
    foreach(file IN LISTS relativeFiles)
        get_filename_component(folder "${patched}/${file}" DIRECTORY)
        file(MAKE_DIRECTORY "${folder}")
        file(COPY_FILE "${staging}/${file}" "${patched}/${file}" ONLY_IF_DIFFERENT)
    endforeach()

    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patchFile}" ${installedFiles})
endfunction()

# Copies the installed juce_audio_plugin_client whole, applies patchFile to the copy, and points
# JUCE's VST3 wrapper target at the copy's sources.
function(brolk_patch_juce_plugin_client patchFile)
    set(module juce_audio_plugin_client)
    set(installed "${JUCE_MODULES_DIR}/${module}")

    file(GLOB_RECURSE files RELATIVE "${installed}" "${installed}/*")
    brolk_apply_juce_patch(${module} "${files}" "${patchFile}")

    # JUCE's VST3 wrapper target names the installed module's sources; it gets the copy's.
    get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    set(copiedSources "")

    foreach(source IN LISTS sources)
        string(FIND "${source}" "${installed}/" position)

        if(NOT position EQUAL 0)
            message(FATAL_ERROR "JUCE's VST3 wrapper target compiles ${source}, which is not in ${installed}.")
        endif()

        string(LENGTH "${installed}" length)
        string(SUBSTRING "${source}" ${length} -1 relative)
        list(APPEND copiedSources "${BROLK_PATCHED_JUCE_MODULES_DIR}/${module}${relative}")
    endforeach()

    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${copiedSources}")
endfunction()

# Copies one installed header of a JUCE module and applies patchFile to the copy. The wrapper
# includes JUCE's headers by their module path (<module/folder/header.h>), so the copy, below the
# folder that the wrapper target searches first, is the one it sees.
function(brolk_patch_juce_header module relativeFile patchFile)
    brolk_apply_juce_patch(${module} "${relativeFile}" "${patchFile}")
endfunction()

# Copies the installed module whole and applies patchFile to the copy. A JUCE module's sources
# compile inside each target that links it: a target whose property BROLK_PATCHED_<module> is
# set compiles the copy's, every other target the installed module's.
function(brolk_patch_juce_module_for_targets module patchFile)
    set(installed "${JUCE_MODULES_DIR}/${module}")

    file(GLOB_RECURSE files RELATIVE "${installed}" "${installed}/*")
    brolk_apply_juce_patch(${module} "${files}" "${patchFile}")

    get_target_property(sources ${module} INTERFACE_SOURCES)
    set(chosenSources "")

    foreach(source IN LISTS sources)
        string(FIND "${source}" "${installed}/" position)

        if(NOT position EQUAL 0)
            message(FATAL_ERROR "JUCE's ${module} target compiles ${source}, which is not in ${installed}.")
        endif()

        string(LENGTH "${installed}" length)
        string(SUBSTRING "${source}" ${length} -1 relative)
        list(APPEND chosenSources
            "$<IF:$<BOOL:$<TARGET_PROPERTY:BROLK_PATCHED_${module}>>,${BROLK_PATCHED_JUCE_MODULES_DIR}/${module}${relative},${source}>")
    endforeach()

    set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "${chosenSources}")
endfunction()
