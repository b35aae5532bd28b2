#!/usr/bin/env bash
# The .deb as cpack builds it from this build folder, into a folder of its
# own: its paths and modes, and the fields apt reads (name, version,
# section, and Depends from the programs' libraries plus the window's font).
#   package_test.sh CPACK BUILD_DIR VERSION HAS_WINDOW(0|1)
# Ends with 77 (skipped) where dpkg-deb is missing.
set -uo pipefail
cpack=$1 build=$2 version=$3 window=$4
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is missing: no package test"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/crawlie-package.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

(cd "$build" && "$cpack" -G DEB -B "$work" --config "$build/CPackConfig.cmake") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack -G DEB"; exit 1; }
debs=("$work"/crawlie_*.deb)
[ "${#debs[@]}" = 1 ] && [ -f "${debs[0]}" ] || { ls "$work"; echo "FAIL: no single crawlie_*.deb"; exit 1; }
deb=${debs[0]}
case "$(basename "$deb")" in
  "crawlie_${version}_"*.deb) ;;
  *) fail "the package file is named $(basename "$deb")" ;;
esac

dpkg-deb -c "$deb" >"$work/contents" || fail "dpkg-deb -c"
expected=("-rwxr-xr-x ./usr/games/crawlie" "-rw-r--r-- ./usr/share/man/man6/crawlie.6.gz"
  "-rw-r--r-- ./usr/share/doc/crawlie/README.md")
if [ "$window" = 1 ]; then
  expected+=("-rwxr-xr-x ./usr/games/crawlie-window" "-rw-r--r-- ./usr/share/man/man6/crawlie-window.6.gz"
    "-rw-r--r-- ./usr/share/applications/crawlie.desktop"
    "-rw-r--r-- ./usr/share/icons/hicolor/64x64/apps/crawlie.png")
fi
for entry in "${expected[@]}"; do
  mode=${entry% *} path=${entry#* }
  line=$(awk -v p="$path" '$6 == p' "$work/contents")
  [ -n "$line" ] || { fail "the package lacks $path"; continue; }
  case "$line" in
    "$mode root/root "*) ;;
    *) fail "$path is packed as: $line" ;;
  esac
done
while read -r _ _ _ _ _ path _; do
  case "$path" in
    ./usr/ | ./usr/games/* | ./usr/share/*) ;;
    *) fail "packed outside /usr/games and /usr/share: $path" ;;
  esac
done <"$work/contents"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = crawlie ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
# The libraries the game links, found by dpkg-shlibdeps, and the window's font.
names=" $(sed 's/ *([^)]*)//g; s/,/ /g' <<<"$depends" | tr -s ' ') "
for needed in console-setup-linux libc6 libncursesw6 libsdl2-2.0-0 libstdc++6; do
  [[ "$names" == *" $needed "* ]] || fail "Depends lacks $needed: $depends"
done
dpkg-deb -I "$deb" >/dev/null || fail "dpkg-deb -I"

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "package as expected: $depends"
