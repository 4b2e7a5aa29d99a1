#!/usr/bin/env bash
# Builds everything (plug-in, tests, benchmarks) with warnings as errors and runs every test under
# a virtual X server, then checks the formatting of the sources; then builds the tests again under
# AddressSanitizer with UndefinedBehaviorSanitizer and runs them, runs the threaded tests under
# ThreadSanitizer, and runs each fuzz target (libFuzzer, clang) for a bounded time. Exits non-zero
# on any failure, and says what it is doing as it goes.
#
#   BROLK_FUZZ_SECONDS=300 scripts/run-tests.sh   fuzz each target for 300 s (default 60)
#   BROLK_FUZZ_SEED=0 scripts/run-tests.sh        fuzz from a random seed (default: seed 1, so
#                                                 that every run tries the same inputs first and
#                                                 a result does not depend on luck)
#   BROLK_JOBS=2 scripts/run-tests.sh             build with two jobs (default: one per core)
#   BROLK_HOST_LEAK_CHECK=1 scripts/run-tests.sh  also open and close the module's editor 200 times
#                                                 under AddressSanitizer's leak check (the module
#                                                 and the host built again: some minutes more)
#
# Each build has a folder of its own: build (Release, shared with scripts/install.sh), build-fuzz
# (clang: AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer), build-tsan, and build-asan
# for the optional leak check of the module.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

jobs="${BROLK_JOBS:-$(build_jobs)}"
fuzz_seconds="${BROLK_FUZZ_SECONDS:-60}"
fuzz_seed="${BROLK_FUZZ_SEED:-1}"
started=$SECONDS

step() {
    printf '\n==> [%dm%02ds] %s\n' $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60)) "$*"
}

# Runs a command on a virtual X server of its own. The server's authority file lives in the build
# folder: left to itself, xvfb-run keeps it in a temporary folder, and a failure to remove that
# folder afterwards turns the command's result into its own error.
with_virtual_display() {
    local build="$1"
    shift
    rm -f "$build/xvfb-authority"
    xvfb-run -a -f "$build/xvfb-authority" -e "$build/xvfb.log" -s "-screen 0 1920x1080x24" "$@"
}

#==============================================================================
# The Release build and every test: unit tests, host-level tests through the VST3 module, and
# the fuzz targets' seed corpora replayed.
run_release_tests() {
    step "Release build: plug-in, tests, benchmarks and tools ($BROLK_BUILD)"
    configure_build
    cmake --build "$BROLK_BUILD" -j "$jobs"

    # The GUI tests open windows (menus, alerts, bubbles on the desktop): the whole suite runs on
    # a virtual X server of its own, so it needs no screen and never touches the user's.
    step "Unit, GUI and host-level tests, and the fuzz seed corpora"
    (cd "$BROLK_BUILD" && with_virtual_display "$BROLK_BUILD" ctest --output-on-failure -j "$jobs")
}

run_format_check() {
    step "Formatting of the sources (.clang-format)"
    "$BROLK_ROOT/scripts/check-format.sh"
}

#==============================================================================
# Sanitizer builds. JUCE's module sources are compiled without instrumentation (see
# cmake/BrolkOptions.cmake): instrumented, they alone would take most of the time allowed.
configure_sanitizer_build() {
    local build="$1" sanitizers="$2"
    shift 2

    cmake -S "$BROLK_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_C_FLAGS_RELEASE="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g1 -DNDEBUG" \
          -DBROLK_SANITIZE="$sanitizers" -DBROLK_BUILD_BENCHMARKS=OFF "$@"
}

# The module itself under AddressSanitizer, loaded by the host-level test that opens and closes
# its editor 200 times: no leak, no fault. Left out unless asked for, as it builds the module,
# the host and JUCE's hosting once more.
run_host_leak_check() {
    local build="$BROLK_ROOT/build-asan"

    step "AddressSanitizer build of the module and the host-level tests ($build)"
    configure_sanitizer_build "$build" address,undefined -DBROLK_UNINSTRUMENTED_JUCE_MODULES=ALL
    cmake --build "$build" -j "$jobs" --target brolk_host_tests

    step "The editor opened and closed 200 times, and closed with its windows open, under AddressSanitizer's leak check"
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
        with_virtual_display "$build" "$build/tests/brolk_host_tests" --gtest_filter='Vst3Editor.*:*Vst3EditorWindows.*:*Vst3AnotherEditorsMenu.*'
}

# The tests that run the instrument from more than one thread: the state from several threads,
# the processor torture, the render worker and its hand-over, offline bounces, the callbacks,
# the audio thread's hand-over stepped through its interleavings, and the worker's doorbell.
threaded_tests="ConcurrentState.*:*ProcessorTorture.*:RenderWorker.*:OfflineBounce.*:SamplerEngine.Concurrent*"
threaded_tests+=":SampleHelpers.*Callback*:RenderedSampleHandOver.*:HostileFiles.*:*SampleState*"
threaded_tests+=":*AudioThreadHandOver*:Semaphore.*"

run_thread_sanitizer_tests() {
    local build="$BROLK_ROOT/build-tsan"

    step "ThreadSanitizer build of the unit tests ($build)"
    # JUCE's threads, locks and events (juce_core, juce_events) stay instrumented: without them
    # ThreadSanitizer cannot see that a thread JUCE stopped has ended.
    configure_sanitizer_build "$build" thread \
        -DBROLK_UNINSTRUMENTED_JUCE_MODULES="juce_data_structures;juce_graphics;juce_gui_basics;juce_gui_extra;juce_audio_basics;juce_audio_devices;juce_audio_formats;juce_audio_processors;juce_audio_utils;juce_audio_plugin_client;juce_dsp"
    cmake --build "$build" -j "$jobs" --target brolk_tests

    step "Threaded tests under ThreadSanitizer"
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" "$build/tests/brolk_tests" --gtest_filter="$threaded_tests"
}

#==============================================================================
# AddressSanitizer with UndefinedBehaviorSanitizer, and libFuzzer: one clang build serves both.
# The unit tests and the fuzz targets' seed corpora run under the sanitizers; then the host
# state chunk, preset files and sample files are fuzzed, each for a bounded time, starting from
# the committed seeds. A crash, a hang (an input that takes longer than the time-out), a
# sanitizer report or output that is not finite stops the fuzzer with an error; the input that
# did it is kept in build-fuzz/artifacts.
run_address_sanitizer_tests_and_fuzzers() {
    local build="$BROLK_ROOT/build-fuzz"

    step "AddressSanitizer + UndefinedBehaviorSanitizer build with clang: unit tests and fuzz targets ($build)"
    # The modules whose code the fuzz inputs reach, JUCE's XML parser (juce_core) and audio
    # readers (juce_audio_formats), stay instrumented so that the fuzzer can follow its coverage.
    # clang warns about things g++ lets pass: a warning stops this build as it stops the Release one.
    CC=clang CXX=clang++ configure_sanitizer_build "$build" address,undefined -DBROLK_FUZZ=ON -DBROLK_WARNINGS_AS_ERRORS=ON \
        -DBROLK_UNINSTRUMENTED_JUCE_MODULES="juce_events;juce_data_structures;juce_graphics;juce_gui_basics;juce_gui_extra;juce_audio_basics;juce_audio_devices;juce_audio_processors;juce_audio_utils;juce_audio_plugin_client;juce_dsp"
    cmake --build "$build" -j "$jobs" --target brolk_tests \
        brolk_fuzz_replay_state brolk_fuzz_replay_preset brolk_fuzz_replay_sample \
        brolk_fuzz_state brolk_fuzz_preset brolk_fuzz_sample

    step "Unit tests under AddressSanitizer + UndefinedBehaviorSanitizer"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    "$build/tests/brolk_tests"

    step "Fuzz seed corpora under AddressSanitizer + UndefinedBehaviorSanitizer"
    for target in state preset sample; do
        "$build/tests/fuzz/brolk_fuzz_replay_$target" "$BROLK_ROOT/tests/fuzz/corpus/$target" > /dev/null
    done

    unset ASAN_OPTIONS UBSAN_OPTIONS

    mkdir -p "$build/artifacts"

    for target in state preset sample; do
        step "Fuzzing the $target target for $fuzz_seconds s"
        mkdir -p "$build/corpus/$target"

        local dictionary=(-dict="$BROLK_ROOT/tests/fuzz/xml.dict")
        [ "$target" = sample ] && dictionary=(-dict="$BROLK_ROOT/tests/fuzz/sample.dict")

        ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
        "$build/tests/fuzz/brolk_fuzz_$target" -max_total_time="$fuzz_seconds" -seed="$fuzz_seed" -timeout=20 -rss_limit_mb=2560 \
            -max_len=65536 -print_final_stats=1 "${dictionary[@]}" -artifact_prefix="$build/artifacts/$target-" \
            "$build/corpus/$target" "$BROLK_ROOT/tests/fuzz/corpus/$target" 2>&1 | grep -vE '^#[0-9]|NEW_FUNC|Uses: '
    done
}

#==============================================================================
ensure_packages clang libclang-rt-dev

run_release_tests
run_format_check
run_address_sanitizer_tests_and_fuzzers
if [ "${BROLK_HOST_LEAK_CHECK:-0}" = 1 ]; then
    run_host_leak_check
fi
run_thread_sanitizer_tests

step "All tests passed"
