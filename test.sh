#!/bin/sh
# Installs what is missing, builds the Debug build with the sanitizers and
# runs every test.
set -eu
cd "$(dirname "$0")"
./tools/install-deps.sh

BUILD=build/test
JOBS=${JOBS:-$(nproc)}
# clang builds the sanitized tree in two thirds of the time g++ takes (the
# test programs in a third), and its sanitizers check more (array bounds, enum
# values, scopes at a function's end); run.sh and bench.sh build the game
# with the default compiler.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DCMAKE_C_FLAGS_DEBUG="-g1 -O1" \
    -DKELMO_SANITIZE=ON -DKELMO_TESTS=ON
cmake --build "$BUILD" -j "$JOBS"

# Sound and drawing run headless in tests.
export KELMO_RENDER_BACKEND=null ALSOFT_DRIVERS=null
export ASAN_OPTIONS=abort_on_error=0
export LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$BUILD"
# One more than the cores: the programs that start the real game spend most
# of their time waiting on it.
ctest --output-on-failure -j "$((JOBS + 1))" "$@"
