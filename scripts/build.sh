#!/usr/bin/env bash
# build.sh [release|asan|fuzz]: configures and builds one of the build trees.
#   release  build/release  the program, the tests and the benchmarks; warnings are errors
#   asan     build/asan     the tests under AddressSanitizer and UndefinedBehaviorSanitizer
#   fuzz     build/fuzz     the fuzzers and their seeds, with clang's libFuzzer, ASan and UBSan
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
target=()
case "$kind" in
  release) dir=build/release; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DWAKELINE_WERROR=ON) ;;
  asan)    dir=build/asan;    flags=(-DCMAKE_BUILD_TYPE=Debug -DWAKELINE_WERROR=ON -DWAKELINE_SANITIZE=ON -DWAKELINE_BUILD_BENCH=OFF) ;;
  fuzz)    dir=build/fuzz;    target=(--target fuzzers)
           # Optimised, with assertions kept.
           flags=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g"
                  -DWAKELINE_FUZZ=ON -DWAKELINE_PCH=OFF -DWAKELINE_BUILD_TESTS=OFF -DWAKELINE_BUILD_BENCH=OFF) ;;
  *) echo "usage: $0 [release|asan|fuzz]" >&2; exit 2 ;;
esac
jobs=$(nproc 2>/dev/null || echo 2)
if [[ ! -f $dir/build.ninja ]]; then
  cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
fi
cmake --build "$dir" -j "$jobs" "${target[@]}"
