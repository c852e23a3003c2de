#!/bin/sh
# Plays the same headless run with the cross-built game (under its emulator) and the machine's own, and compares
# their reports byte for byte.
#   same_report.sh WORK_DIR EMULATOR GAME REFERENCE_GAME OPTIONS...
set -eu
work=$1 emulator=$2 game=$3 reference=$4
shift 4
rm -rf "$work"
mkdir -p "$work/here" "$work/there"
"$reference" --headless --data-dir "$work/here" --report "$work/here.json" "$@" >"$work/here.log" 2>&1
# shellcheck disable=SC2086
$emulator "$game" --headless --data-dir "$work/there" --report "$work/there.json" "$@" >"$work/there.log" 2>&1
if cmp -s "$work/here.json" "$work/there.json"; then
  cat "$work/there.json"
  echo
  exit 0
fi
echo "the reports differ: this machine's, then the cross-built game's"
cat "$work/here.json"
echo
cat "$work/there.json"
echo
exit 1
