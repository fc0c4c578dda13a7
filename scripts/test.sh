#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: once in the
# release build and once under AddressSanitizer and UndefinedBehaviorSanitizer;
# then every fuzzer over its seeds and for a short time (one minute in all).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc 2>/dev/null || echo 2)

./scripts/build.sh release
ctest --test-dir build/release --output-on-failure -j "$jobs"

# The Debian package, made from the release build: unpacked into a scratch
# root, validated, and opened by a simulated double-click.
./scripts/package.sh >/dev/null
tests/packaging/package_test.sh build/package/wakeline_*.deb

./scripts/build.sh asan
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

./scripts/fuzz.sh 60 --total
