# Shared by the set-up scripts: the Debian packages the build needs (installed when missing),
# root rights, and the one build folder that both scripts use.

set -euo pipefail

BROLK_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Both scripts build here, with the same settings, so that the product is compiled once.
BROLK_BUILD="$BROLK_ROOT/build"

BROLK_PACKAGES=(
    cmake ninja-build g++ pkg-config ccache patch
    juce-modules-source juce-tools
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev libxtst-dev libxcb1-dev
    xvfb xauth clang-format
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

# Asks for root rights now (sudo prompts once), so that nothing waits for a password after a
# long build; sudo's grant is then kept fresh until the script ends. Without root and without
# sudo, or when sudo refuses, it says why and ends the script.
require_root() {
    local reason="$1"

    if [ "$(id -u)" -eq 0 ]; then
        return 0
    fi

    if ! command -v sudo >/dev/null 2>&1; then
        echo "$reason needs root rights: run this script as root, or install sudo. Nothing was built." >&2
        exit 1
    fi

    echo "$reason needs root rights: sudo asks for your password now, before the build."
    if ! sudo -v; then
        echo "sudo did not grant root rights. Nothing was built." >&2
        exit 1
    fi

    # Keep the grant alive through the build (sudo forgets it after some minutes).
    ( while kill -0 "$$" 2>/dev/null; do sudo -n -v 2>/dev/null || exit; sleep 50; done ) &
    BROLK_SUDO_KEEPER=$!
    trap 'kill "$BROLK_SUDO_KEEPER" 2>/dev/null || true' EXIT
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

# Parallel compile jobs: every core, unless BROLK_JOBS says otherwise.
build_jobs() {
    echo "${BROLK_JOBS:-$(nproc 2>/dev/null || echo 2)}"
}

# The one configuration of the shared build folder: everything, with the project's own
# warnings as errors.
configure_build() {
    cmake -S "$BROLK_ROOT" -B "$BROLK_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DBROLK_BUILD_TESTS=ON -DBROLK_BUILD_BENCHMARKS=ON -DBROLK_WARNINGS_AS_ERRORS=ON
}
