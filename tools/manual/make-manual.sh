#!/usr/bin/env bash
# Makes the product's manual, resources/manual/Vornalis Brolk Manual.pdf, from its source
# (tools/manual/manual.md) and pictures that the screenshot tool draws of today's editor.
#
#   tools/manual/make-manual.sh [output.pdf]
#
# It installs the Debian packages the typesetter needs when they are missing (Python's GObject
# bindings with Pango, pycairo, Pillow; poppler-utils to look at the pages), builds
# brolk-screenshot in the shared build folder and runs the typesetter under a virtual X server
# (the preset dialogs are real windows). Commit the PDF it writes after looking at every page:
#
#   pdftoppm -r 60 -png "resources/manual/Vornalis Brolk Manual.pdf" /tmp/manual-page
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/common.sh"

output="${1:-$BROLK_ROOT/resources/manual/Vornalis Brolk Manual.pdf}"

# Debian's own Python: the bindings below are its packages.
python=/usr/bin/python3
ensure_packages python3 python3-gi python3-gi-cairo python3-cairo gir1.2-pango-1.0 python3-pil poppler-utils

configure_build
cmake --build "$BROLK_BUILD" -j "$(build_jobs)" --target brolk-screenshot

mkdir -p "$(dirname "$output")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$python" "$BROLK_ROOT/tools/manual/make_manual.py" \
        --source "$BROLK_ROOT/tools/manual/manual.md" \
        --screenshot "$BROLK_BUILD/tools/brolk-screenshot" \
        --fonts "$BROLK_ROOT/resources/fonts" \
        --work "$work" \
        --out "$output"
