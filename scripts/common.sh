# Shared by the set-up scripts: the Debian packages the build needs, installed when missing.

set -euo pipefail

BROLK_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

BROLK_PACKAGES=(
    cmake ninja-build g++ pkg-config ccache
    juce-modules-source juce-tools
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "This step needs root rights and sudo is not available: $*" >&2
        return 1
    fi
}

ensure_packages() {
    local missing=()
    for package in "${BROLK_PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done

    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing Debian packages: ${missing[*]}"
        as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

build_jobs() {
    nproc 2>/dev/null || echo 2
}
