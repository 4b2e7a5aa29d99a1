# The plug-in is built with patched copies of a few parts of JUCE, each compiled only into what
# needs it:
# - the VST3 wrapper target compiles a copy of JUCE's plug-in client module
#   (plugin/patches/juce_audio_plugin_client.patch) and sees a copy of one header of
#   juce_audio_processors that the wrapper includes (plugin/patches/juce_audio_processors_VST3Common.patch);
# - the product's library compiles a copy of juce_gui_basics (plugin/patches/juce_gui_basics_*.patch).
# Each patch's header says what it mends and why. The copies are made at configure time in the
# build folder from the installed modules. Everything else uses JUCE as installed: the hosting
# side (the test host, tools/vst3host, the benchmarks' hosts) and the tools that draw with JUCE
# alone.

# Where the patched copies live: the parent folder of the copied modules and of the copied
# header. BrolkOptions.cmake quiets and (in sanitizer builds) leaves uninstrumented the copied
# modules' sources as it does JUCE's own.
set(BROLK_PATCHED_JUCE_MODULES_DIR "${CMAKE_BINARY_DIR}/juce_patched/modules")

# Copies the given files of an installed JUCE module (paths relative to the module's folder),
# applies the patch files to the copy one after the other, in the order given, and writes the
# patched files below BROLK_PATCHED_JUCE_MODULES_DIR/<module>. Several patches of one module
# make one copy; each is made against the installed files with the patches before it applied.
# A JUCE that a patch does not fit (another version) stops the configuration with the patch
# program's report. Configuring runs again when a patch or any of the installed files changes,
# so that the copies follow the installed JUCE.
function(brolk_apply_juce_patches module relativeFiles patchFiles)
    set(installed "${JUCE_MODULES_DIR}/${module}")
    set(staging "${CMAKE_BINARY_DIR}/juce_patched/staging/${module}")
    set(patched "${BROLK_PATCHED_JUCE_MODULES_DIR}/${module}")

    find_program(BROLK_PATCH_PROGRAM patch)

    if(NOT BROLK_PATCH_PROGRAM)
        message(FATAL_ERROR "The plug-in is built with patched copies of JUCE's ${module}, and the patch program was not found (Debian package patch).")
    endif()

    # The installed files, patched afresh on every configure. Exact context only (no fuzz), so
    # that a JUCE other than the one the patches were made for is refused rather than guessed at.
    file(REMOVE_RECURSE "${staging}")
    set(installedFiles "")

    foreach(file IN LISTS relativeFiles)
        get_filename_component(folder "${staging}/${file}" DIRECTORY)
        file(MAKE_DIRECTORY "${folder}")
        file(COPY_FILE "${installed}/${file}" "${staging}/${file}")
        list(APPEND installedFiles "${installed}/${file}")
    endforeach()

    foreach(patchFile IN LISTS patchFiles)
        execute_process(
            COMMAND "${BROLK_PATCH_PROGRAM}" --batch --forward --fuzz=0 --no-backup-if-mismatch -p1 -i "${patchFile}"
            WORKING_DIRECTORY "${staging}"
            RESULT_VARIABLE result
            OUTPUT_VARIABLE report
            ERROR_VARIABLE report)

        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${patchFile} does not apply to the installed JUCE ${JUCE_VERSION} (${installed}); it was made for JUCE 7.0.5. The patch program said:\n${report}")
        endif()
    endforeach()

    # Only files whose content changed are written, so that configuring again rebuilds nothing.
    foreach(file IN LISTS relativeFiles)
        get_filename_component(folder "${patched}/${file}" DIRECTORY)
        file(MAKE_DIRECTORY "${folder}")
        file(COPY_FILE "${staging}/${file}" "${patched}/${file}" ONLY_IF_DIFFERENT)
    endforeach()

    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patchFiles} ${installedFiles})
endfunction()

# The sources of the copied module that stand for the given installed ones.
function(brolk_patched_module_sources module installedSources result)
    set(installed "${JUCE_MODULES_DIR}/${module}")
    string(LENGTH "${installed}" length)
    set(copied "")

    foreach(source IN LISTS installedSources)
        string(FIND "${source}" "${installed}/" position)

        if(NOT position EQUAL 0)
            message(FATAL_ERROR "JUCE's ${module} names ${source}, which is not in ${installed}.")
        endif()

        string(SUBSTRING "${source}" ${length} -1 relative)
        list(APPEND copied "${BROLK_PATCHED_JUCE_MODULES_DIR}/${module}${relative}")
    endforeach()

    set(${result} "${copied}" PARENT_SCOPE)
endfunction()

# Copies the installed juce_audio_plugin_client whole, applies patchFile to the copy, and points
# JUCE's VST3 wrapper target at the copy's sources.
function(brolk_patch_juce_plugin_client patchFile)
    set(module juce_audio_plugin_client)
    set(installed "${JUCE_MODULES_DIR}/${module}")

    file(GLOB_RECURSE files RELATIVE "${installed}" "${installed}/*")
    brolk_apply_juce_patches(${module} "${files}" "${patchFile}")

    # JUCE's VST3 wrapper target names the installed module's sources; it gets the copy's.
    get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    brolk_patched_module_sources(${module} "${sources}" copiedSources)
    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${copiedSources}")
endfunction()

# Copies one installed header of a JUCE module and applies patchFile to the copy. The wrapper
# includes JUCE's headers by their module path (<module/folder/header.h>), so the copy, below the
# folder that the wrapper target searches first, is the one it sees.
function(brolk_patch_juce_header module relativeFile patchFile)
    brolk_apply_juce_patches(${module} "${relativeFile}" "${patchFile}")
endfunction()

# brolk_patch_juce_module(<module> TARGETS <target>... PATCHES <patch>...)
#
# Copies an installed JUCE module whole, applies the patches to the copy in order, and makes the
# given targets compile the copy's sources instead of the installed module's. Every other target
# that links the module, directly or through another module, compiles it as installed. The copy's
# sources include their neighbours from the copy; its headers are the installed ones unchanged,
# so code that includes the module's headers sees the same declarations either way.
function(brolk_patch_juce_module module)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "TARGETS;PATCHES")
    set(installed "${JUCE_MODULES_DIR}/${module}")

    file(GLOB_RECURSE files RELATIVE "${installed}" "${installed}/*")
    brolk_apply_juce_patches(${module} "${files}" "${arg_PATCHES}")

    # The module's target names its sources for every target that links it: each source is the
    # copy's for a target that lists the module in BROLK_PATCHED_JUCE_MODULES, the installed
    # one for any other.
    get_target_property(sources ${module} INTERFACE_SOURCES)
    set(chosenSources "")

    foreach(source IN LISTS sources)
        brolk_patched_module_sources(${module} "${source}" copy)
        list(APPEND chosenSources "$<IF:$<IN_LIST:${module},$<TARGET_PROPERTY:BROLK_PATCHED_JUCE_MODULES>>,${copy},${source}>")
    endforeach()

    set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "${chosenSources}")

    foreach(target IN LISTS arg_TARGETS)
        set_property(TARGET ${target} APPEND PROPERTY BROLK_PATCHED_JUCE_MODULES ${module})
    endforeach()
endfunction()
