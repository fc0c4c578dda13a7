#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Wakeline needs.
# Idempotent: when everything is present it prints nothing and returns at once.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config ccache
  # Qt 6 Widgets (with Qt Test) and its platform plugins (xcb, offscreen)
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  # Qt 6 SVG: the window icon
  qt6-svg-dev
  # FFmpeg libraries for reading and writing AVI files
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev
  # libsodium: Ed25519 signatures of pass files and evidence
  libsodium-dev
  # unit tests; python3's csv module reads back the CSV files the way spreadsheets do
  libgtest-dev libgmock-dev python3
  # fuzzers: clang with libFuzzer and the sanitizer runtimes
  clang libclang-rt-dev
  # the evidence PDF read back in its tests: pdftotext for its words, pdftoppm for its pages
  poppler-utils
  # fonts so that text renders offscreen and under Xvfb
  fonts-dejavu-core
  # screenshots of the screens under a virtual display
  xvfb xauth x11-apps imagemagick
  # the Debian package (cpack with dpkg-shlibdeps) and its checks: validators,
  # lintian, and a double-click simulated with xdg-open
  dpkg-dev file lintian desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
