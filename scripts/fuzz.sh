#!/bin/sh
# Fuzzes the room and particles file readers with AddressSanitizer and
# UndefinedBehaviorSanitizer: each target for SECONDS (default 600), both at
# once, starting from the shipped files. New inputs collect in
# build-fuzz/fuzz/corpus-room and corpus-particles, and a failing input is
# kept as build-fuzz/fuzz/fuzz_<reader>-crash-<hash>, to be given back to the
# target as its only argument.
# Usage: scripts/fuzz.sh [SECONDS]
set -eu
. "$(dirname "$0")/common.sh"

seconds=${1:-600}
install_missing $packages_build $packages_fuzz
build_fuzzers "$repo_root/build-fuzz" "$seconds"
ctest --test-dir "$repo_root/build-fuzz/fuzz" --output-on-failure -j 2
