#!/usr/bin/env bash
# package_test.sh DEB: checks Wakeline's Debian package as a desktop uses it.
#   1. it holds exactly the expected files, depends on the Qt, FFmpeg and
#      libsodium libraries, and its version is the one of the changelog and metainfo;
#   2. unpacked into a scratch root (dpkg -x), its programs run from there;
#   3. desktop-file-validate, appstreamcli and lintian find no errors;
#   4. a double-click on a pass and on a setup file, simulated with xdg-open
#      on a desktop made of the scratch root alone, starts the installed
#      wakeline with that file, which writes into the per-user data folder.
# Needs no display: the program runs on Qt's offscreen platform.
set -euo pipefail
[[ $# -eq 1 && -f $1 ]] || { echo "usage: $0 PACKAGE.deb" >&2; exit 2; }
deb=$(realpath "$1")
scratch=$(realpath "$(mktemp -d)")
root=$scratch/root
app_id=org.wakeline.Wakeline
started=()
cleanup() {
  local pid
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "package test: FAILED: $*" >&2; exit 1; }
say() { echo "package test: $*"; }

# ---- 1. contents, dependencies, version -------------------------------------
dpkg -x "$deb" "$root"
expected="usr/bin/wakeline
usr/bin/wakeline-passgen
usr/share/applications/$app_id.desktop
usr/share/doc/wakeline/changelog.gz
usr/share/doc/wakeline/copyright
usr/share/icons/hicolor/scalable/apps/$app_id.svg
usr/share/man/man1/wakeline-passgen.1.gz
usr/share/man/man1/wakeline.1.gz
usr/share/metainfo/$app_id.metainfo.xml
usr/share/mime/packages/$app_id.xml
usr/share/wakeline/installed"
actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[[ "$actual" == "$expected" ]] || fail "the package holds other files than expected:
$(diff <(echo "$expected") <(echo "$actual") || true)"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 'libqt6widgets6' 'libqt6svg6' 'libavformat[0-9]+' 'libavcodec[0-9]+' 'libswscale[0-9]+' 'libsodium[0-9]+'; do
  grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

version=$(dpkg-deb -f "$deb" Version)
zcat "$root/usr/share/doc/wakeline/changelog.gz" >"$scratch/changelog"
changelog_version=$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)
metainfo_version=$(grep -o '<release version="[^"]*"' "$root/usr/share/metainfo/$app_id.metainfo.xml" | head -n 1 | cut -d'"' -f2)
[[ $changelog_version == "$version" && $metainfo_version == "$version" ]] \
  || fail "package version $version, but the changelog says $changelog_version and the metainfo $metainfo_version:
  add an entry to packaging/changelog and a release to packaging/$app_id.metainfo.xml"
say "contents, Depends and version $version as expected"

# ---- 2. the programs run from the scratch root ------------------------------
for program in wakeline wakeline-passgen; do
  if readelf -d "$root/usr/bin/$program" | grep -Eq 'RPATH|RUNPATH'; then fail "$program has a library search path"; fi
done
out=$(env -i PATH=/usr/bin:/bin "$root/usr/bin/wakeline" --version) || fail "wakeline --version failed"
[[ $out == "Wakeline Version ${version%.*}" ]] || fail "wakeline --version printed: $out"
env -i PATH=/usr/bin:/bin "$root/usr/bin/wakeline-passgen" --help >/dev/null || fail "wakeline-passgen --help failed"
say "installed wakeline --version: $out"

# ---- 3. validators -----------------------------------------------------------
say "desktop-file-validate:"
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate found errors"
say "appstreamcli validate:"
appstreamcli validate --no-net --no-color "$root/usr/share/metainfo/$app_id.metainfo.xml" \
  || fail "appstreamcli validate found errors"
appstreamcli validate-tree --no-net --no-color "$root" || fail "appstreamcli validate-tree found errors"
say "lintian:"
lintian --fail-on error "$deb" || fail "lintian found errors"

# ---- 4. a double-click, simulated -------------------------------------------
# What dpkg's triggers do on a real install: the MIME database and the cache
# of which desktop entry opens which type.
out=$(XDG_DATA_DIRS="$root/usr/share" update-mime-database "$root/usr/share/mime" 2>&1) || fail "update-mime-database: $out"
[[ -z $out ]] || fail "update-mime-database: $out"
out=$(update-desktop-database "$root/usr/share/applications" 2>&1) || fail "update-desktop-database: $out"
[[ -z $out ]] || fail "update-desktop-database: $out"

# A desktop with no other settings: the user's own folders are empty, the
# system's data folders are the scratch root's before /usr/share, xdg-utils
# use their generic way (the one that reads the desktop entries). DISPLAY is
# only for xdg-open, which opens files only on a display; the program itself
# runs offscreen.
mkdir -p "$scratch/home" "$scratch/config-dirs" "$scratch/runtime" "$scratch/files"
chmod 700 "$scratch/runtime"
desktop=(env -i HOME="$scratch/home" PATH="$root/usr/bin:/usr/bin:/bin" LANG=C.UTF-8
  XDG_DATA_HOME="$scratch/home/.local/share" XDG_CONFIG_HOME="$scratch/home/.config"
  XDG_DATA_DIRS="$root/usr/share:/usr/share" XDG_CONFIG_DIRS="$scratch/config-dirs"
  XDG_RUNTIME_DIR="$scratch/runtime" XDG_CURRENT_DESKTOP=X-Generic DISPLAY=:wakeline-package-test
  QT_QPA_PLATFORM=offscreen)

pass="$scratch/files/Pass of A. Skier, 13-12-2026.wlpass"
printf '{\n    "format": "wakeline-pass"\n}\n' >"$pass"
setup="$scratch/files/Lake Ruth north tower.ipt"
printf 'Initialization Points for file: C:\\setups\\Lake Ruth north tower.ipt\r\nCamera 2\r\n' >"$setup"
setup_unnamed="$scratch/files/setup from the camera tower"
cp "$setup" "$setup_unnamed"

check_type() {  # FILE TYPE
  local type
  type=$("${desktop[@]}" xdg-mime query filetype "$1") || fail "xdg-mime query filetype $1 failed"
  [[ $type == "$2" ]] || fail "$(basename "$1") is $type, not $2"
}
check_type "$pass" application/x-wakeline-pass
check_type "$setup" application/x-wakeline-setup
check_type "$setup_unnamed" application/x-wakeline-setup  # by its first line
for type in application/x-wakeline-pass application/x-wakeline-setup; do
  entry=$("${desktop[@]}" xdg-mime query default "$type")
  [[ $entry == "$app_id.desktop" ]] || fail "$type opens with '$entry', not $app_id.desktop"
done
say "xdg-mime: .wlpass and .ipt files open with $app_id.desktop"

# The installed wakeline started by xdg-open, found by its executable's path.
installed_wakeline() {
  local proc
  for proc in /proc/[0-9]*; do
    [[ $(readlink "$proc/exe" 2>/dev/null) == "$root/usr/bin/wakeline" ]] && { echo "${proc#/proc/}"; return 0; }
  done
  return 1
}

double_click() {  # FILE
  local file=$1 log=$scratch/xdg-open.log pid opener i
  rm -rf "$scratch/home/.local/share/Wakeline"
  "${desktop[@]}" xdg-open "$file" </dev/null >"$log" 2>&1 &
  opener=$!
  started+=("$opener")
  pid=""
  for ((i = 0; i < 200; i++)); do
    pid=$(installed_wakeline) && break
    kill -0 "$opener" 2>/dev/null || { cat "$log" >&2; fail "xdg-open ended without starting wakeline for $file"; }
    sleep 0.1
  done
  [[ -n $pid ]] || { cat "$log" >&2; fail "no wakeline started for $file within 20 s"; }
  started+=("$pid")
  mapfile -d '' arguments <"/proc/$pid/cmdline"
  [[ ${#arguments[@]} -eq 2 && ${arguments[0]} == "$root/usr/bin/wakeline" && ${arguments[1]} == "$file" ]] \
    || fail "wakeline started as: ${arguments[*]}"
  # Running installed, it makes its application folder in the per-user data
  # folder, and writes nothing beside its executable.
  for ((i = 0; i < 200; i++)); do
    [[ -d $scratch/home/.local/share/Wakeline ]] && break
    kill -0 "$pid" 2>/dev/null || { cat "$log" >&2; fail "wakeline ended by itself with $file"; }
    sleep 0.1
  done
  [[ -d $scratch/home/.local/share/Wakeline ]] || fail "wakeline made no folder in ~/.local/share"
  [[ $(ls -A "$root/usr/bin") == $'wakeline\nwakeline-passgen' ]] || fail "wakeline wrote beside itself: $(ls -A "$root/usr/bin")"
  kill -0 "$pid" 2>/dev/null || { cat "$log" >&2; fail "wakeline ended by itself with $file"; }
  kill "$pid"
  wait "$opener" 2>/dev/null || true
  say "double-click on $(basename "$file"): xdg-open started $root/usr/bin/wakeline with it"
}
double_click "$pass"
double_click "$setup"
say "passed"
