#!/bin/sh
# Installs what is missing, builds the benchmark into build-bench/ and runs it
# from the repository root: every case repeated (REPETITIONS, default 3) in a
# random order, medians reported. Writes bench-results/bench.txt (the output),
# bench-results/grid.csv and bench-results/benchmark.png (the plot). Extra
# arguments go to the benchmark, for example --benchmark_filter=update/.
set -eu
. "$(dirname "$0")/common.sh"

install_missing $packages_build $packages_bench
build "$repo_root/build-bench" -DTALVINE_BUILD_TESTS=OFF -DTALVINE_BUILD_BENCH=ON

# Idle OpenMP threads sleep rather than spin: on a shared machine spinning
# threads take the cores that the others, and the device's threads, wait for.
export OMP_WAIT_POLICY="${OMP_WAIT_POLICY:-passive}"
# As the program does: LLVM's OpenMP spins a millisecond before it sleeps.
export KMP_BLOCKTIME="${KMP_BLOCKTIME:-1}"

results="$repo_root/bench-results"
mkdir -p "$results"
load_average() { cut -d' ' -f1 /proc/loadavg; }
load_before=$(load_average)
echo "load before: $(uptime); OMP_WAIT_POLICY=$OMP_WAIT_POLICY KMP_BLOCKTIME=$KMP_BLOCKTIME" | tee "$results/bench.txt"
status=0
"$repo_root/build-bench/bench/talvine_bench" --benchmark_repetitions="${REPETITIONS:-3}" \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --csv="$results/grid.csv" "$@" >>"$results/bench.txt" 2>&1 || status=$?
load_after=$(load_average)
echo "load after: $(uptime)" >>"$results/bench.txt"
cat "$results/bench.txt"
[ "$status" -eq 0 ] || exit "$status"

# Quotes would end gnuplot's string early.
device=$(sed -n 's/^device: //p' "$results/bench.txt" | head -n 1 | tr -d "'\"")
gnuplot -e "csv='$results/grid.csv'; png='$results/benchmark.png'; device='$device'; load='$load_before to $load_after'" \
    "$repo_root/bench/plot.gp"
echo "Plot: $results/benchmark.png"
