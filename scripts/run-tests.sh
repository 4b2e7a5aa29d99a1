#!/usr/bin/env bash
# Builds everything (plug-in, tests, benchmarks) and runs every test, then checks the formatting
# of the sources. Exits non-zero on any failure, a compiler warning in the project's own code
# included.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages

configure_build
cmake --build "$BROLK_BUILD" -j "$(build_jobs)"

# The GUI tests open windows (menus, alerts, bubbles on the desktop): the whole suite runs on a
# virtual X server of its own, so it needs no screen and never touches the user's.
tests=0
(cd "$BROLK_BUILD" && xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j "$(build_jobs)") || tests=$?

formatting=0
"$BROLK_ROOT/scripts/check-format.sh" || formatting=$?

if [ "$tests" -ne 0 ] || [ "$formatting" -ne 0 ]; then
    [ "$tests" -ne 0 ] && echo "Tests failed." >&2
    [ "$formatting" -ne 0 ] && echo "Formatting check failed (scripts/check-format.sh)." >&2
    exit 1
fi
