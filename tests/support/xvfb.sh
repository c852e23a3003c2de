#!/bin/sh
# Runs a command on a virtual X server with a screen of the given size:  xvfb.sh WIDTHxHEIGHT command [args...]
# The server picks a free display number itself and says which once it accepts clients, so servers started at
# the same moment (parallel tests, other checkouts) never race for one. Its exit status is the command's.
set -eu
size=$1
shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/plumtarn-xvfb-XXXXXX")
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$dir"' EXIT
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!
tries=0
while [ ! -s "$dir/display" ]; do
  if ! kill -0 "$server" 2>/dev/null || [ $tries -ge 400 ]; then
    echo "xvfb.sh: the X server did not start:" >&2
    cat "$dir/log" >&2
    exit 1
  fi
  tries=$((tries + 1))
  sleep 0.05
done
DISPLAY=":$(head -n 1 "$dir/display")"
export DISPLAY
unset WAYLAND_DISPLAY XAUTHORITY
status=0
"$@" || status=$?
exit $status
