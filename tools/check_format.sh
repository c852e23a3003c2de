#!/bin/sh
# Fails when a C++ source of the project differs from what clang-format makes of it (.clang-format at the root).
# Usage: tools/check_format.sh [ROOT]   Fix with: clang-format -i <files>
set -eu
root=${1:-$(dirname "$0")/..}
cd "$root"
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "check_format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
# shellcheck disable=SC2086
"$format" --dry-run --Werror $files
