#!/usr/bin/env bash
# Builds everything (plug-in, tests, benchmarks) and runs every test, then checks the formatting
# of the sources. Exits non-zero on any failure, a compiler warning in the project's own code
# included.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages

configure_build
cmake --build "$BROLK_BUILD" -j "$(build_jobs)"

tests=0
(cd "$BROLK_BUILD" && ctest --output-on-failure -j "$(build_jobs)") || tests=$?

formatting=0
"$BROLK_ROOT/scripts/check-format.sh" || formatting=$?

if [ "$tests" -ne 0 ] || [ "$formatting" -ne 0 ]; then
    [ "$tests" -ne 0 ] && echo "Tests failed." >&2
    [ "$formatting" -ne 0 ] && echo "Formatting check failed (scripts/check-format.sh)." >&2
    exit 1
fi
