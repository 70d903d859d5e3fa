#!/bin/sh
# Configures the project in consumer/ afresh with no build type, builds it and
# runs its program: consumer_test.sh SOURCE_DIR BUILD_DIR [cmake options...]
set -eu
source_dir=$1
build_dir=$2
shift 2
rm -rf "$build_dir"
cmake -S "$source_dir/tests/consumer" -B "$build_dir" -DTALVINE_SOURCE_DIR="$source_dir" "$@"
cmake --build "$build_dir" -j 4
"$build_dir/talvine_consumer"
