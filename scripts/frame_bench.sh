#!/bin/sh
# Frame times of the program itself, uncapped, on a virtual screen: the
# default room with its five sources scaled to 10,000, 100,000 and 1,000,000
# particles, in both looks, on every core and on two (taskset -c 0,1), one
# line each from --stats. With PHASES=1 each run also prints the median time
# of each phase of a frame (--phases; the waits between phases slow it).
# Needs a build (build/talvineCL, or PROGRAM=...); FRAMES sets the frames a
# run (default 300; the first 30 are left out of the figures).
set -eu
. "$(dirname "$0")/common.sh"

program="${PROGRAM:-$repo_root/build/talvineCL}"
[ -x "$program" ] || { echo "frame_bench: build the program first (./scripts/run.sh builds it)" >&2; exit 1; }
frames="${FRAMES:-300}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The default sources, each scaled by the same factor.
scaled_sources() {
    awk -v factor="$1" 'NR == 1 { print; next } { $1 = $1 * factor; print }' "$repo_root/particles/load.prtc"
}

stats_option=--stats
[ "${PHASES:-0}" = 1 ] && stats_option=--phases
export OMP_WAIT_POLICY="${OMP_WAIT_POLICY:-passive}"
echo "frame_bench: $(uptime); $(nproc) cores; $frames frames a run"
for cores in all 0,1; do
    for factor in 1 10 100; do
        particles=$((factor * 10000))
        scaled_sources "$factor" >"$work/$particles.prtc"
        for look in solid light; do
            set -- "$program" --room "$repo_root/rooms/load.room" --particles "$work/$particles.prtc" \
                --fps 0 --frames "$frames" "$stats_option"
            [ "$look" = light ] && set -- "$@" --light
            [ "$cores" = all ] || set -- taskset -c "$cores" "$@"
            (cd "$repo_root" && xvfb-run -a -s "-screen 0 1920x1080x24" "$@") </dev/null >"$work/run.log" 2>&1 ||
                { echo "frame_bench: the run failed:" >&2; tail -5 "$work/run.log" >&2; exit 1; }
            grep '^frame ' "$work/run.log" | sed "s/^/cores $cores, $particles particles, $look: /"
        done
    done
done
