#!/usr/bin/env bash
# build.sh [release|asan]: configures and builds one of the two build trees.
#   release  build/release  the program, the tests and the benchmarks; warnings are errors
#   asan     build/asan     the tests under AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
case "$kind" in
  release) dir=build/release; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DWAKELINE_WERROR=ON) ;;
  asan)    dir=build/asan;    flags=(-DCMAKE_BUILD_TYPE=Debug -DWAKELINE_WERROR=ON -DWAKELINE_SANITIZE=ON -DWAKELINE_BUILD_BENCH=OFF) ;;
  *) echo "usage: $0 [release|asan]" >&2; exit 2 ;;
esac
jobs=$(nproc 2>/dev/null || echo 2)
if [[ ! -f $dir/build.ninja ]]; then
  cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
fi
cmake --build "$dir" -j "$jobs"
