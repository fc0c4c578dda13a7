#!/usr/bin/env bash
# package.sh [--install]: builds the Debian package of Wakeline,
# build/package/wakeline_<version>_<arch>.deb, from the release build (the
# build that the tests run on; the package's programs are stripped copies).
# With --install it then installs the package with apt, which also installs
# the Qt and FFmpeg libraries it depends on.
set -euo pipefail
cd "$(dirname "$0")/.."
install=0
case "${1:-}" in
  "") ;;
  --install) install=1 ;;
  *) echo "usage: $0 [--install]" >&2; exit 2 ;;
esac
./scripts/install-deps.sh
./scripts/build.sh release
rm -rf build/package
mkdir -p build/package
cpack --config build/release/CPackConfig.cmake -B build/package >build/package/cpack.log 2>&1 \
  || { cat build/package/cpack.log >&2; echo "package: cpack failed" >&2; exit 1; }
debs=(build/package/wakeline_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "package: expected one .deb in build/package" >&2; exit 1; }
echo "${debs[0]}"
if [[ $install -eq 1 ]]; then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get install -y "./${debs[0]}"
fi
