#!/usr/bin/env bash
# Builds everything (plug-in, tests, benchmarks) and runs every test. Exits non-zero on any failure.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages

build="$BROLK_ROOT/build"
cmake -S "$BROLK_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(build_jobs)"
cd "$build"
# The GUI tests open windows (menus, alerts, bubbles on the desktop): the whole suite runs on a
# virtual X server of its own, so it needs no screen and never touches the user's.
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j "$(build_jobs)"
