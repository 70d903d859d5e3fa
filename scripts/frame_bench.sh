#!/bin/sh
# Frame times of the program itself, uncapped, on a virtual screen: the
# default room with one particle (its first source's, alone) and with its five
# sources scaled to 10,000, 100,000, 1,000,000 and 10,000,000 particles, in
# both looks, on every core, and up to 1,000,000 on two (taskset -c 0,1), one
# line each from --stats. With PHASES=1 each run also prints the median time
# of each phase of a frame (--phases; the waits between phases slow it).
# Needs a build (build/talvineCL, or PROGRAM=...); FRAMES sets the frames a
# run (default 300; the first 30 are left out of the figures); SIZES the
# particle counts (a list of those above), CORES the core sets (all, 0,1) and
# LOOKS the looks (solid, light) to run.
set -eu
. "$(dirname "$0")/common.sh"

program="${PROGRAM:-$repo_root/build/talvineCL}"
[ -x "$program" ] || { echo "frame_bench: build the program first (./scripts/run.sh builds it)" >&2; exit 1; }
frames="${FRAMES:-300}"
sizes="${SIZES:-1 10000 100000 1000000 10000000}"
core_sets="${CORES:-all 0,1}"
looks="${LOOKS:-solid light}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The default sources for a count of particles: the first source with one
# particle, or every source scaled by the same factor of the 10,000 they hold.
sources_of() {
    if [ "$1" = 1 ]; then
        awk 'NR == 1 { print; next } NR == 2 { $1 = 1; print }' "$repo_root/particles/load.prtc"
        return
    fi
    case "$1" in
    10000 | 100000 | 1000000 | 10000000) ;;
    *) echo "frame_bench: no run of $1 particles (SIZES: 1 10000 100000 1000000 10000000)" >&2; exit 1 ;;
    esac
    awk -v factor="$(($1 / 10000))" 'NR == 1 { print; next } { $1 = $1 * factor; print }' \
        "$repo_root/particles/load.prtc"
}

stats_option=--stats
[ "${PHASES:-0}" = 1 ] && stats_option=--phases
export OMP_WAIT_POLICY="${OMP_WAIT_POLICY:-passive}"
export KMP_BLOCKTIME="${KMP_BLOCKTIME:-1}"
echo "frame_bench: $(uptime); $(nproc) cores; $frames frames a run"
for cores in $core_sets; do
    for particles in $sizes; do
        # Ten million particles on two cores would take most of an hour.
        [ "$cores" != all ] && [ "$particles" -gt 1000000 ] && continue
        sources_of "$particles" >"$work/$particles.prtc"
        for look in $looks; do
            set -- "$program" --room "$repo_root/rooms/load.room" --particles "$work/$particles.prtc" \
                --fps 0 --frames "$frames" "$stats_option"
            [ "$look" = light ] && set -- "$@" --light
            [ "$cores" = all ] || set -- taskset -c "$cores" "$@"
            (cd "$repo_root" && xvfb-run -a -s "-screen 0 1920x1080x24" "$@") </dev/null >"$work/run.log" 2>&1 ||
                { echo "frame_bench: the run failed:" >&2; tail -5 "$work/run.log" >&2; exit 1; }
            grep '^frame ' "$work/run.log" | sed "s/^/cores $cores, $particles particles, $look: /;s/\$/ (load $(cut -d' ' -f1-3 /proc/loadavg))/"
        done
    done
done
