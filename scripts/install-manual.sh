#!/usr/bin/env bash
# Installs the manual where the editor's "?" menu opens it:
# <applications folder>/Vornalis/Vornalis Brolk/Vornalis Brolk Manual.pdf.
#
#   scripts/install-manual.sh /usr
#
# The editor looks below JUCE's global applications folder, which is /usr on Linux (install.sh
# passes it, with root rights); the tests pass a folder of their own.
set -euo pipefail

if [ "$#" -ne 1 ] || [ -z "$1" ]; then
    echo "usage: $0 APPLICATIONS_FOLDER" >&2
    exit 2
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
manual="$root/resources/manual/Vornalis Brolk Manual.pdf"
destination="$1/Vornalis/Vornalis Brolk"

mkdir -p "$destination"
# Readable by every user, whatever the umask of the one who installs.
install -m 644 "$manual" "$destination/Vornalis Brolk Manual.pdf"
echo "Installed the manual in $destination"
