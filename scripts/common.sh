# Shared steps of run.sh and test.sh: install what is missing, then build.
# Sourced, not run.

repo_root=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo_root"

# Debian/Ubuntu packages: compiler and build tools, GLFW + OpenGL (Mesa) for
# the window, stb for text and screenshots, Google Benchmark for the benchmark
# that a top-level build includes, Xvfb and friends for running without a
# desktop, ffmpeg for recording clips, GoogleTest for the tests, gnuplot for
# the benchmark's plot. Debian's GLFW opens the X extension libraries at run
# time without depending on them.
packages_build="g++ cmake ninja-build pkg-config libglfw3-dev libepoxy-dev libgl1-mesa-dev libgl1-mesa-dri libstb-dev
    libbenchmark-dev libxrandr2 libxcursor1 libxi6 libxinerama1"
packages_display="xvfb xauth x11-utils imagemagick xdotool ffmpeg"
packages_test="libgtest-dev libgmock-dev"
packages_bench="gnuplot-nox"
# clang and its libFuzzer runtime (libclang_rt.fuzzer), for fuzzing the file readers.
packages_fuzz="clang-14 libclang-rt-14-dev"

install_missing() {
    missing=""
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing="$missing $package"
    done
    [ -z "$missing" ] && return 0
    echo "Installing:$missing"
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends $missing
}

# build DIR [cmake options...]
build() {
    build_dir=$1
    shift
    cmake -S "$repo_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
    cmake --build "$build_dir" -j "$(nproc)"
}

# build_fuzzers DIR SECONDS: the file readers' fuzz targets, built with clang,
# whose tests (label fuzz, in DIR/fuzz) run each target for SECONDS.
build_fuzzers() {
    CC=clang-14 CXX=clang++-14 cmake -S "$repo_root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTALVINE_FUZZ=ON -DTALVINE_FUZZ_SECONDS="$2" -DTALVINE_BUILD_APP=OFF -DTALVINE_BUILD_TESTS=OFF -DTALVINE_BUILD_BENCH=OFF
    cmake --build "$1" -j "$(nproc)" --target fuzz_room fuzz_particles
}
