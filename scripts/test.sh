#!/bin/sh
# Installs what is missing, builds, and runs every test: unit, rendering and
# end-to-end tests in build/, then the unit tests again built with
# AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/, and last
# a short fuzzing run of the file readers in build-fuzz/.
set -eu
. "$(dirname "$0")/common.sh"

install_missing $packages_build $packages_display $packages_test
build "$repo_root/build" -DTALVINE_BUILD_TESTS=ON
ctest --test-dir "$repo_root/build" --output-on-failure -j "$(nproc)"

build "$repo_root/build-sanitize" -DTALVINE_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVINE_BUILD_BENCH=OFF
ctest --test-dir "$repo_root/build-sanitize" --output-on-failure -j "$(nproc)" -L unit

"$repo_root/scripts/fuzz.sh" 30
