#!/bin/sh
# Regenerates all of Plumtarn's content under resources/Data, then checks it.
# Deterministic: running it twice gives the same bytes. Review pictures (contact sheet,
# screen mock-ups, font samples, animation poses) go to build-assets/, which is not shipped.
set -eu
cd "$(dirname "$0")/.."
PY=/usr/bin/python3   # Debian's Python, which has python3-pil
$PY tools/gen_art.py
$PY tools/gen_help_art.py
$PY tools/gen_anims.py
$PY tools/gen_strings.py
$PY tools/gen_fonts.py
$PY tools/gen_levels.py
sh tools/gen_sounds.sh > /dev/null
$PY tools/gen_contact.py
$PY tools/check_levels.py
$PY tools/check_fonts.py
$PY tools/check_anims.py
$PY tools/check_content.py
# drop every level's birds into the game's own container to see the real pile
mkdir -p build-assets
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build --target check_pile > /dev/null
if build/check_pile resources > build-assets/pile_report.txt; then
  echo "pile: ok (build-assets/pile_report.txt)"
else
  echo "pile: some levels need a look (marked in build-assets/pile_report.txt)"
fi
