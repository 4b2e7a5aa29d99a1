#!/usr/bin/env bash
# Measures the instrument's speed and memory: the scenario benchmarks, the side-by-side
# comparison with the open-source sampler samplv1 (installed from Debian here, as samplv1-lv2,
# if it is missing) and the memory report. Prints the machine first, so the figures can be
# quoted with it.
#
#   scripts/compare-with-peer.sh              five repetitions of each benchmark
#   scripts/compare-with-peer.sh 10           ten
#
# samplv1 is installed only by this script, not by the build or the test command: it brings
# Qt 6 with it, and nothing else needs it (without it the comparison is skipped with a message).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

repetitions="${1:-5}"

ensure_packages samplv1-lv2

build="$BROLK_ROOT/build"
cmake -S "$BROLK_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(build_jobs)" --target brolk_bench brolk_peer_bench brolk_memory_report

echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(nproc) cores," \
     "$(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo); load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo

aggregates=(--benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true)
"$build/bench/brolk_peer_bench" "${aggregates[@]}"
"$build/bench/brolk_bench" --benchmark_filter='^(fiveVoicesDefaultPreset|wholeInstrument|idle|idleAfterNotes)/' "${aggregates[@]}"
echo
"$build/bench/brolk_memory_report"
