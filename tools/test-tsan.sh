#!/bin/sh
# Builds the test programs labelled "tsan" (the physics engine, whose steps
# run on a worker thread) with ThreadSanitizer in build/tsan and runs them;
# the first race stops the run.
set -eu
cd "$(dirname "$0")/.."

BUILD=build/tsan
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DCMAKE_C_FLAGS_DEBUG="-g1 -O1" \
    -DKELMO_TSAN=ON -DKELMO_SANITIZE=OFF -DKELMO_TESTS=ON
targets=$(ctest --test-dir "$BUILD" -N -L tsan | sed -n 's/^ *Test *#[0-9]*: *//p')
if [ -z "$targets" ]; then
    echo "test-tsan: no test carries the label tsan" >&2
    exit 1
fi
# shellcheck disable=SC2086 # one target per word
cmake --build "$BUILD" -j "$JOBS" --target $targets

export KELMO_RENDER_BACKEND=null ALSOFT_DRIVERS=null
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
ctest --test-dir "$BUILD" --output-on-failure -L tsan "$@"
