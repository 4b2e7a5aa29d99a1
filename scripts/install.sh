#!/usr/bin/env bash
# Builds "Vornalis Brolk.vst3", installs it with its factory presets and samples, then loads the
# installed module as a host does and plays a note.
#
#   scripts/install.sh            the plug-in goes to ~/.vst3
#   scripts/install.sh --system   the plug-in goes to /usr/local/lib/vst3 (for every user)
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

system_wide=0
for argument in "$@"; do
    case "$argument" in
        --system) system_wide=1 ;;
        *) echo "usage: $0 [--system]" >&2; exit 2 ;;
    esac
done

ensure_packages

build="$BROLK_ROOT/build-release"
cmake -S "$BROLK_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBROLK_BUILD_TESTS=OFF -DBROLK_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j "$(build_jobs)" --target VornalisBrolk_VST3 brolk-hostcheck

bundle="$build/plugin/VornalisBrolk_artefacts/Release/VST3/Vornalis Brolk.vst3"

if [ "$system_wide" -eq 1 ]; then
    destination="/usr/local/lib/vst3"
    as_root mkdir -p "$destination"
    as_root rm -rf "$destination/Vornalis Brolk.vst3"
    as_root cp -R "$bundle" "$destination/"
else
    destination="$HOME/.vst3"
    mkdir -p "$destination"
    rm -rf "$destination/Vornalis Brolk.vst3"
    cp -R "$bundle" "$destination/"
fi
echo "Installed the plug-in in $destination/Vornalis Brolk.vst3"

# Factory content lives in the common data folder, shared by every user. Existing user presets
# and samples are left alone; factory files are replaced by this version's.
common="/opt/Vornalis/Vornalis Brolk"
as_root mkdir -p "$common/Presets/Factory" "$common/Presets/User" "$common/Presets/VDQ Collaborators" \
                 "$common/Presets/VDQ Community" "$common/Samples/Factory" "$common/Samples/User"
if [ -d "$BROLK_ROOT/resources/factory" ]; then
    as_root cp -R "$BROLK_ROOT/resources/factory/." "$common/"
fi
# Every user may save presets and import samples into the User folders.
as_root chmod 1777 "$common/Presets/User" "$common/Samples/User"
echo "Installed the factory presets and samples in $common"

"$build/tools/brolk-hostcheck" "$destination/Vornalis Brolk.vst3" 60
