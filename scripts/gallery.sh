#!/bin/sh
# Makes the README's pictures with the program itself, on a virtual screen:
# docs/gallery.png, one frame of every gallery scene in a montage, and
# docs/preview.webp, a few seconds of one scene. Needs a build in build/.
set -eu
. "$(dirname "$0")/common.sh"

install_missing $packages_display fonts-dejavu-core
program="$repo_root/build/talvineCL"
[ -x "$program" ] || { echo "gallery: build the program first (./scripts/run.sh builds it)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# scene, the frame to show (60 frames are one second of simulated time), caption
scenes="ellipse 1080 ellipse:_one_focus_gathers_at_the_other
circle 900 circle:_an_off-centre_source_draws_a_cusped_caustic
stadium 1800 stadium:_chaos_tangles_the_ring
star 900 star:_a_non-convex_room
flower 900 flower:_a_smooth_room_of_1200_corners
load 900 load:_the_default_scene"

echo "$scenes" | while read -r scene frames caption; do
    echo "gallery: $scene, frame $frames"
    xvfb-run -a -s "-screen 0 1920x1080x24" "$program" --scene "$scene" --frames "$frames" \
        --window 960x540 --record "$work/$scene.mp4" </dev/null >"$work/$scene.log" 2>&1
    ffmpeg -nostdin -v error -i "$work/$scene.mp4" -vf "select=eq(n\\,$((frames - 1)))" -frames:v 1 "$work/$scene.png"
    echo "$caption" | tr _ ' ' >"$work/$scene.txt"
done

set --
for scene in $(echo "$scenes" | cut -d' ' -f1); do
    set -- "$@" -label "$(cat "$work/$scene.txt")" "$work/$scene.png"
done
montage "$@" -tile 3x2 -geometry 640x360+6+6 -background black -fill white -font DejaVu-Sans -pointsize 20 -depth 8 docs/gallery.png

echo "preview: circle, 360 frames"
xvfb-run -a -s "-screen 0 1920x1080x24" "$program" --scene circle --frames 360 \
    --window 640x360 --record docs/preview.webp >"$work/preview.log" 2>&1
ls -l docs/gallery.png docs/preview.webp
