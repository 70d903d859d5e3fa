#!/bin/sh
# Installs what is missing, builds, and starts the simulation with the given
# arguments (for example --rotate). Without a display it runs for a few
# seconds on a virtual screen and saves screenshots instead.
set -eu
. "$(dirname "$0")/common.sh"

install_missing $packages_build $packages_display
build "$repo_root/build" -DTALVINE_BUILD_TESTS=OFF

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$repo_root/build/talvineCL" "$@"
fi

shots="$repo_root/screenshots"
mkdir -p "$shots"
echo "No display: running on a virtual 1920x1080 screen for a few seconds."
SHOTS="$shots" xvfb-run -a -s "-screen 0 1920x1080x24" sh -c '
    "$0" "$@" >"$SHOTS/talvineCL.log" 2>&1 &
    pid=$!
    for second in 2 4 6; do
        sleep 2
        import -window root -depth 8 "$SHOTS/talvineCL-${second}s.png"
    done
    xdotool key Escape || kill "$pid"
    wait "$pid" || true
' "$repo_root/build/talvineCL" "$@"
echo "Screenshots: $shots/talvineCL-2s.png, $shots/talvineCL-4s.png, $shots/talvineCL-6s.png"
echo "Program output: $shots/talvineCL.log"
