#!/bin/sh
# Makes the README's pictures with the program itself, on a virtual screen:
# docs/gallery.png, one frame of every gallery scene in a montage,
# docs/bodies.png, the scenes of bodies and smooth walls saved with --shot,
# docs/glass.png, the glass scenes saved with --shot in long exposure,
# docs/look-solid.png and docs/look-light.png, one frame in each look, and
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

# A 2x2 montage of four scenes saved with --shot: the list (a line each of
# scene, the frame to save, caption), the look's option, the montage's tile
# size and its caption's point size, and the picture to write.
shots() {
    list=$1 look=$2 tile=$3 points=$4 picture=$5
    name=$(basename "$picture" .png)
    echo "$list" | while read -r scene frames caption; do
        echo "$name: $scene, frame $frames"
        xvfb-run -a -s "-screen 0 1920x1080x24" "$program" --scene "$scene" --frames "$frames" --fps 0 \
            --window 640x360 "$look" --shot "$work/$scene-$name.png" </dev/null >"$work/$scene-$name.log" 2>&1
        echo "$caption" | tr _ ' ' >"$work/$scene-$name.txt"
    done
    set --
    for scene in $(echo "$list" | cut -d' ' -f1); do
        set -- "$@" -label "$(cat "$work/$scene-$name.txt")" "$work/$scene-$name.png"
    done
    montage "$@" -tile 2x2 -geometry "$tile+6+6" -background black -fill white -font DejaVu-Sans \
        -pointsize "$points" -depth 8 "$picture"
}

# The scenes of bodies in the light look.
shots "sinai 1200 sinai:_a_disc_scatters_the_ring
dish 420 dish:_the_focus's_ring_leaves_as_a_parallel_beam
window 2400 window:_an_absorber_in_the_wall_lets_light_out
refocus 1092 refocus:_the_smooth_ellipse_gathers_the_ring_again" --light 640x360 20 docs/bodies.png

# The glass scenes in long exposure, where light leaves a short trail of its way.
shots "lens 1150 lens:_the_fan_gathers_to_the_image_point
prism 900 prism:_white_light_fans_into_a_spectrum
fibre 800 fibre:_light_guided_round_the_bend
drop 700 drop:_a_disc_of_water_in_a_round_room" --long-exposure 960x540 24 docs/glass.png

echo "looks: the cusp scene at frame 900, solid marks and light"
for look in solid light; do
    set -- --scene cusp --frames 900 --fps 0 --window 640x360 --shot "docs/look-$look.png"
    [ "$look" = light ] && set -- "$@" --light
    xvfb-run -a -s "-screen 0 1920x1080x24" "$program" "$@" </dev/null >"$work/look-$look.log" 2>&1
done

# The preview shows the caustic once it has formed: six seconds from frame 900.
echo "preview: cusp in the light look, frames 900 to 1260"
xvfb-run -a -s "-screen 0 1920x1080x24" "$program" --scene cusp --light --frames 1260 --fps 0 \
    --window 640x360 --record "$work/preview.mp4" </dev/null >"$work/preview.log" 2>&1
ffmpeg -nostdin -v error -y -i "$work/preview.mp4" -vf "select=gte(n\\,900),setpts=N/60/TB" -r 60 \
    -loop 0 -quality 70 docs/preview.webp
ls -l docs/gallery.png docs/bodies.png docs/glass.png docs/preview.webp docs/look-solid.png docs/look-light.png
