# Compile settings shared by every target of the project.
#
# The DSP relies on plain IEEE float arithmetic (exact ramp step counts, NaN comparisons),
# so fused multiply-adds and fast-math are off everywhere.
add_library(brolk_compile_options INTERFACE)
add_library(brolk::compile_options ALIAS brolk_compile_options)

target_compile_options(brolk_compile_options INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-ffp-contract=off -fno-fast-math>)

# The project's own code builds without a warning; with BROLK_WARNINGS_AS_ERRORS (the test
# command and the install script switch it on) a warning stops the build.
option(BROLK_WARNINGS_AS_ERRORS "Treat warnings in the project's own code as errors" OFF)

if(BROLK_WARNINGS_AS_ERRORS)
    target_compile_options(brolk_compile_options INTERFACE $<$<CXX_COMPILER_ID:GNU,Clang>:-Werror>)
endif()

# A sanitizer build instruments every target, the plug-in module and the test host included.
# Undefined behaviour stops the program, so a test or a fuzz run that meets it fails.
if(BROLK_SANITIZE)
    add_compile_options(-fsanitize=${BROLK_SANITIZE} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${BROLK_SANITIZE})

    # A left shift of a negative value is defined from C++20 on and does the same everywhere;
    # JUCE's FLAC reader relies on it.
    if(BROLK_SANITIZE MATCHES "undefined")
        add_compile_options(-fno-sanitize-recover=undefined -fno-sanitize=shift-base)
    endif()
endif()

# JUCE's module sources are most of what a build compiles, and instrumenting them makes each
# several times slower to compile (juce_gui_basics: 77 s plain, about 10 minutes with
# address,undefined and -O2 -g). The modules named here are compiled without sanitizers or
# fuzzing coverage and without debug information; the project's own code stays instrumented.
# The sanitizers still see every allocation (their runtime replaces malloc) and every lock
# (pthread calls are intercepted). scripts/run-tests.sh keeps juce_core (XML) and
# juce_audio_formats (the readers) instrumented in its clang build, which runs the unit tests
# under ASan and the fuzzers, and leaves most modules uninstrumented in the TSan build.
set(BROLK_UNINSTRUMENTED_JUCE_MODULES "" CACHE STRING "JUCE modules built without sanitizers (a list, or ALL)")

# Every folder of the project, so that a property set on JUCE's module sources reaches every
# target that compiles them, whichever folder defines it.
function(brolk_project_folders result)
    set(folders "${PROJECT_SOURCE_DIR}")
    set(index 0)
    list(LENGTH folders count)

    while(index LESS count)
        list(GET folders ${index} folder)
        get_property(below DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
        list(APPEND folders ${below})
        list(LENGTH folders count)
        math(EXPR index "${index} + 1")
    endwhile()

    set(${result} "${folders}" PARENT_SCOPE)
endfunction()

function(brolk_leave_juce_modules_uninstrumented)
    if(NOT BROLK_UNINSTRUMENTED_JUCE_MODULES OR NOT (BROLK_SANITIZE OR BROLK_FUZZ))
        return()
    endif()

    # The patched copy of a module (cmake/JucePluginClientPatch.cmake) counts as the module.
    if(BROLK_UNINSTRUMENTED_JUCE_MODULES STREQUAL "ALL")
        file(GLOB moduleSources "${JUCE_MODULES_DIR}/juce_*/juce_*.cpp" "${BROLK_PATCHED_JUCE_MODULES_DIR}/juce_*/juce_*.cpp")
    else()
        set(moduleSources "")

        foreach(module IN LISTS BROLK_UNINSTRUMENTED_JUCE_MODULES)
            file(GLOB sources "${JUCE_MODULES_DIR}/${module}/${module}*.cpp" "${BROLK_PATCHED_JUCE_MODULES_DIR}/${module}/${module}*.cpp")
            list(APPEND moduleSources ${sources})
        endforeach()
    endif()

    brolk_project_folders(folders)
    set_property(SOURCE ${moduleSources} DIRECTORY ${folders} APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=all -g0)
endfunction()

# The fuzz targets (tests/fuzz) need clang's libFuzzer: every target gets its coverage
# instrumentation, the fuzz programs link the fuzzer's main.
if(BROLK_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "BROLK_FUZZ needs clang: configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
    endif()

    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# The JUCE settings of the product, in one place. Debian's JUCE ships without the bundled
# codec and image library sources, so FLAC, Ogg Vorbis, PNG, JPEG and zlib come from the
# system libraries.
add_library(brolk_juce_settings INTERFACE)
add_library(brolk::juce_settings ALIAS brolk_juce_settings)

target_compile_definitions(brolk_juce_settings INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_INCLUDE_FLAC_CODE=0
    JUCE_INCLUDE_OGGVORBIS_CODE=0
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_USE_MP3AUDIOFORMAT=0
    # Windows reads its own media formats through the system's codecs; elsewhere JUCE has no
    # reader for them.
    JUCE_USE_WINDOWS_MEDIA_FORMAT=$<IF:$<PLATFORM_ID:Windows>,1,0>)

# JUCE's headers and the VST3 SDK's that JUCE carries are the platform's, not ours: included as
# system headers, so that their warnings do not drown the project's own.
target_include_directories(brolk_juce_settings SYSTEM INTERFACE
    "${JUCE_MODULES_DIR}"
    "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")

target_link_libraries(brolk_juce_settings INTERFACE
    PkgConfig::BROLK_CODECS
    brolk::compile_options)

# JUCE's module sources (juce_core.cpp and the like) compile inside the targets that link a
# module, with those targets' warning flags. What they warn about is JUCE's to mend, so they
# are compiled without warnings, the patched copy of a module's as well. Called once every
# folder has been added, so that it reaches the module sources of every target, whichever
# folder defines it.
function(brolk_quiet_juce_module_sources)
    file(GLOB module_sources "${JUCE_MODULES_DIR}/*/*.cpp" "${BROLK_PATCHED_JUCE_MODULES_DIR}/*/*.cpp")
    brolk_project_folders(folders)
    set_property(SOURCE ${module_sources} DIRECTORY ${folders} APPEND PROPERTY COMPILE_OPTIONS -w)
endfunction()
