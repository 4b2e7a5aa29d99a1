#!/usr/bin/env bash
# Checks that the project's C++ files are formatted as .clang-format describes, with Debian's
# clang-format 14. Prints the files that are not, and exits non-zero when there are any.
#
#   scripts/check-format.sh            every C++ file of the project (tracked or new)
#   scripts/check-format.sh FILE...    just these
#
# To mend files: scripts/format-sources.py FILE... formats them and fences their aligned tables
# with `// clang-format off` and `// clang-format on` (read the diff it leaves).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

formatter=""
for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null 2>&1 && "$candidate" --version | grep -q "version 14\."; then
        formatter="$candidate"
        break
    fi
done

if [ -z "$formatter" ]; then
    echo "check-format: clang-format 14 was not found (Debian package clang-format; scripts/run-tests.sh installs it)." >&2
    exit 2
fi

if [ "$#" -gt 0 ]; then
    files=("$@")
elif git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # The project's own sources, wherever a branch adds them; never the build folders.
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.hpp' '*.cpp' '*.cc' \
                         | grep -Ev '^(build[^/]*|resources)/' | sort -u)
else
    mapfile -t files < <(find . \( -path './build*' -o -path './resources' -o -path './.git' \) -prune -o \
                              -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) -print \
                         | sed 's|^\./||' | sort)
fi

unformatted=()
for file in "${files[@]}"; do
    [ -f "$file" ] || continue
    if ! "$formatter" --dry-run --Werror "$file" >/dev/null 2>&1; then
        unformatted+=("$file")
    fi
done

if [ "${#unformatted[@]}" -gt 0 ]; then
    echo "Not formatted as .clang-format describes (see: $formatter --dry-run FILE;" >&2
    echo "scripts/format-sources.py FILE... mends them):" >&2
    printf '    %s\n' "${unformatted[@]}" >&2
    exit 1
fi

echo "Formatting: ${#files[@]} files as .clang-format describes."
