#!/bin/sh
# Installs what is missing, builds, and starts the simulation with the given
# arguments (for example --rotate). Without a display it runs for ten
# seconds of simulated time on a virtual screen and records them as a clip.
set -eu
. "$(dirname "$0")/common.sh"

install_missing $packages_build $packages_display
build "$repo_root/build" -DTALVINE_BUILD_TESTS=OFF

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$repo_root/build/talvineCL" "$@"
fi

# Without a display the run is recorded: ten seconds of simulated time, unless
# the arguments ask for another --frames (the later option wins).
clip="$repo_root/talvineCL.mp4"
echo "No display: running on a virtual 1920x1080 screen and recording to $clip"
xvfb-run -a -s "-screen 0 1920x1080x24" "$repo_root/build/talvineCL" --frames 600 --record "$clip" "$@"
