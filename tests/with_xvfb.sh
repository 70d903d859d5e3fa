#!/bin/sh
# Runs a command on a private Xvfb screen of 1920x1080x24. Xvfb picks a free
# display number itself (-displayfd), so several of these can start at once.
set -eu
fifo_dir=$(mktemp -d)
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -rf "$fifo_dir"' EXIT INT TERM
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$fifo_dir/display" 2>"$fifo_dir/xvfb.log" &
xvfb_pid=$!
read -r display_number <"$fifo_dir/display"
export DISPLAY=":$display_number"
unset XAUTHORITY
status=0
"$@" || status=$?
exit "$status"
