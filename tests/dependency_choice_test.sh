#!/bin/sh
# Configures the project against a raylib known only by its pkg-config file,
# with raylib-cpp's header beside it, then switches the same build directory
# to the stand-ins, which must leave both behind. Only configures: the fake
# raylib has no library. dependency_choice_test.sh SOURCE_DIR BUILD_DIR
set -eu
source_dir=$1
build_dir=$2
rm -rf "$build_dir"
prefix=$build_dir/fake-raylib
mkdir -p "$prefix/lib/pkgconfig" "$prefix/include"
cat >"$prefix/lib/pkgconfig/raylib.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: raylib
Description: an installed raylib as far as configuring can tell
Version: 6.0.0
Libs: -L\${libdir} -lraylib
Cflags: -I\${includedir}
EOF
: >"$prefix/include/raylib-cpp.hpp"

log=$build_dir/configure.log
expect() {
    if ! grep -qF -- "$1" "$log"; then
        echo "not in the configure output: $1"
        cat "$log"
        exit 1
    fi
}

cmake -S "$source_dir" -B "$build_dir/tree" -DTALVINE_BUILD_TESTS=OFF -DTALVINE_BUILD_BENCH=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_raylib=ON -DCMAKE_PREFIX_PATH="$prefix" >"$log"
expect "talvineCL: raylib: raylib 6.0.0, pkg-config in $prefix"
expect "talvineCL: raylib-cpp: $prefix/include"

cmake -S "$source_dir" -B "$build_dir/tree" -DTALVINE_USE_STANDINS=ON >"$log"
expect "talvineCL: raylib: the stand-in in compat/raylib"
expect "talvineCL: raylib-cpp: the stand-in in compat/raylib-cpp"
expect "talvineCL: SYCL: the stand-in in compat/sycl"
