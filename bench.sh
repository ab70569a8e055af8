#!/bin/sh
# Installs what is missing, builds Release and runs the benchmarks.
# Pass a benchmark filter regex to run only some of them; a filter that
# matches no benchmark fails and lists the names there are.
set -eu
cd "$(dirname "$0")"
./tools/install-deps.sh

BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELMO_TESTS=OFF -DKELMO_BENCH=ON
cmake --build "$BUILD" -j "$(nproc)"

programs=""
for b in "$BUILD"/bench/bench_*; do
    [ -x "$b" ] && programs="$programs $b"
done

if [ $# -eq 0 ]; then
    for b in $programs; do
        echo "== $(basename "$b")"
        "$b" --benchmark_list_tests | sed 's/^/   runs /'
        "$b"
    done
    exit 0
fi

# Only the programs that hold a match run, so that no program reports an
# empty run as a success.
matched=""
for b in $programs; do
    if [ -n "$("$b" --benchmark_list_tests --benchmark_filter="$1" 2>/dev/null)" ]; then
        matched="$matched $b"
    fi
done
if [ -z "$matched" ]; then
    echo "bench.sh: no benchmark matches \"$1\"; the benchmarks are:" >&2
    for b in $programs; do
        "$b" --benchmark_list_tests | sed "s/^/  $(basename "$b"): /" >&2
    done
    exit 1
fi
for b in $matched; do
    echo "== $(basename "$b")"
    "$b" --benchmark_list_tests --benchmark_filter="$1" | sed 's/^/   runs /'
    "$b" --benchmark_filter="$1"
done
