#!/bin/sh
# Installs what is missing, builds Release and runs the benchmarks.
# Pass a benchmark filter regex to run only some of them.
set -eu
cd "$(dirname "$0")"
./tools/install-deps.sh

BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELMO_TESTS=OFF -DKELMO_BENCH=ON
cmake --build "$BUILD" -j "$(nproc)"

for b in "$BUILD"/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    # The benchmarks of this program that run, by name.
    "$b" --benchmark_list_tests ${1+"--benchmark_filter=$1"} | sed 's/^/   runs /'
    if [ $# -gt 0 ]; then
        "$b" --benchmark_filter="$1"
    else
        "$b"
    fi
done
