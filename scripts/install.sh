#!/usr/bin/env bash
# Builds "Vornalis Brolk.vst3", installs it with its factory presets and samples and its manual,
# then loads the installed module as a host does and plays a note.
#
#   scripts/install.sh            the plug-in goes to ~/.vst3
#   scripts/install.sh --system   the plug-in goes to /usr/local/lib/vst3 (for every user)
#
# It needs root rights (the shared data folder is under /opt, the manual under /usr) and asks
# for them first, before the build; it builds in the same folder as scripts/run-tests.sh.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

system_wide=0
for argument in "$@"; do
    case "$argument" in
        --system) system_wide=1 ;;
        *) echo "usage: $0 [--system]" >&2; exit 2 ;;
    esac
done

common="/opt/Vornalis/Vornalis Brolk"
require_root "Installing the factory presets and samples in $common and the manual in /usr"

ensure_packages

configure_build
cmake --build "$BROLK_BUILD" -j "$(build_jobs)" --target VornalisBrolk_VST3 brolk-hostcheck

bundle="$BROLK_BUILD/plugin/VornalisBrolk_artefacts/Release/VST3/Vornalis Brolk.vst3"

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
as_root mkdir -p "$common/Presets/Factory" "$common/Presets/User" "$common/Presets/VDQ Collaborators" \
                 "$common/Presets/VDQ Community" "$common/Samples/Factory" "$common/Samples/User"
if [ -d "$BROLK_ROOT/resources/factory" ]; then
    as_root cp -R "$BROLK_ROOT/resources/factory/." "$common/"
fi
# Every user may save presets and import samples into the User folders.
as_root chmod 1777 "$common/Presets/User" "$common/Samples/User"
echo "Installed the factory presets and samples in $common"

# The editor's "?" menu opens the manual below JUCE's global applications folder, /usr here.
as_root "$BROLK_ROOT/scripts/install-manual.sh" /usr

"$BROLK_BUILD/tools/brolk-hostcheck" "$destination/Vornalis Brolk.vst3" 60
