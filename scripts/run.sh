#!/usr/bin/env bash
# Installs what is missing, builds and starts Wakeline. Arguments go to the
# program. Without arguments it starts with the demo pass named on the start
# screen: demo/pass.avi, made once by the pass generator (tools/passgen) with
# its truth (demo/pass.truth.txt) and its camera's calibration (demo/pass.ipt).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh release
if [[ $# -eq 0 ]]; then
  # Made again when missing or made by an older generator (another camera).
  if [[ ! -f demo/pass.avi || ! -f demo/pass.truth.txt || ! -f demo/pass.ipt ]] ||
     ! head -n 1 demo/pass.truth.txt | grep -q '^Wakeline pass truth 2'; then
    echo "Making the demo pass demo/pass.avi (once, a few seconds)"
    build/release/tools/passgen/wakeline-passgen --out demo --name pass --direction toward \
      --size 640x480 --fps 25 --entrance-frame 40 --exit-frame 450 --frames 490 --seed 1 --codec mjpeg
  fi
  set -- "$PWD/demo/pass.avi"
fi
exec build/release/src/wakeline "$@"
