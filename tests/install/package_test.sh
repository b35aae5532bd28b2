#!/usr/bin/env bash
# The .deb as cpack builds it from this build folder, into a folder of its
# own: its paths and modes, the fields apt reads (name, version, section,
# and Depends from the programs' libraries plus the window's font), and
# what Debian's policy and checker ask (copyright, changelog, hardening,
# stripping, metainfo).
#   package_test.sh CPACK BUILD_DIR VERSION HAS_WINDOW(0|1) HARDENING(0|1|2)
# HARDENING: 0 none, 1 without FORTIFY, 2 all of it.
# Ends with 77 (skipped) where dpkg-deb is missing.
set -uo pipefail
cpack=$1 build=$2 version=$3 window=$4 hardening=$5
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
  "-rw-r--r-- ./usr/share/doc/crawlie/README.md" "-rw-r--r-- ./usr/share/doc/crawlie/doc/replays.md")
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

# What Debian asks of a package beyond its files: the copyright file, the
# changelog, hardened and stripped programs, the desktop game's metainfo,
# and Debian's own checker.
root="$work/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
doc="$root/usr/share/doc/crawlie"
copyright_format="Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
[ "$(head -n 1 "$doc/copyright" 2>/dev/null)" = "$copyright_format" ] ||
  fail "the copyright file does not start with: $copyright_format"
grep -q "FullGreek-VGA8" "$doc/copyright" 2>/dev/null || fail "the copyright file does not name the console font"
if gzip -t "$doc/changelog.gz" 2>/dev/null; then
  gzip -dc "$doc/changelog.gz" >"$work/changelog"
  # gzip -n: neither name nor time in the header (bytes 4 to 7 are the time).
  [ "$(od -An -tx1 -j3 -N5 "$doc/changelog.gz" | tr -d ' ')" = 0000000000 ] ||
    fail "changelog.gz keeps a file name or time"
  latest=$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1)
  [ "$latest" = "$version" ] || fail "the changelog's latest entry is $latest, the package $version"
else
  fail "no gzipped changelog in /usr/share/doc/crawlie"
fi

programs=(crawlie)
[ "$window" = 1 ] && programs+=(crawlie-window)
# Each check: what is wrong where it fails, and a command on the program's
# readelf output (headers, dynamic section, segments, sections, dynamic
# symbols). A build without hardening (or without FORTIFY, as the
# sanitizers' build is) skips those; every build strips the package's programs.
stripping_checks=(
  "keeps its symbol table|! grep -q ' \.symtab ' sections"
  "keeps debug information|! grep -q ' \.debug_' sections"
  "keeps the compiler's .comment|! grep -q ' \.comment ' sections"
)
hardening_checks=(
  "is no PIE|grep -q 'Type: *DYN' headers && grep -q 'FLAGS_1.*PIE' dynamic"
  "has no RELRO|grep -q GNU_RELRO segments"
  "has no BIND_NOW|grep -Eq 'BIND_NOW|FLAGS_1.* NOW' dynamic"
  "has no stack protector|grep -q __stack_chk_fail symbols"
)
fortify_check="has no FORTIFY functions|grep -q '__[a-z_]*_chk@' symbols"
checks=("${stripping_checks[@]}")
[ "$hardening" = 0 ] || checks+=("${hardening_checks[@]}")
[ "$hardening" = 2 ] && checks+=("$fortify_check")
for program in "${programs[@]}"; do
  file="$root/usr/games/$program"
  [ -f "$file" ] || continue
  (cd "$work" && readelf -hW "$file" >headers && readelf -dW "$file" >dynamic && readelf -lW "$file" >segments &&
    readelf -SW "$file" >sections && readelf --dyn-syms -W "$file" >symbols) || fail "readelf $program"
  for check in "${checks[@]}"; do
    (cd "$work" && eval "${check#*|}") || fail "$program ${check%%|*}"
  done
done

# Debian's own checker says the same of the hardening. Control-flow
# protection it cannot find: the game's code is built with it, but Debian
# 12's start-up objects carry no IBT/SHSTK note, so the programs get none.
if [ "$hardening" != 0 ]; then
  if command -v hardening-check >/dev/null; then
    options=(--nocfprotection)
    [ "$hardening" = 2 ] || options+=(--nofortify)
    for program in "${programs[@]}"; do
      file="$root/usr/games/$program"
      [ -f "$file" ] || continue
      hardening-check "${options[@]}" "$file" >"$work/hardening" 2>&1 ||
        { cat "$work/hardening"; fail "hardening-check $program"; }
    done
  else
    echo "hardening-check is missing (devscripts): the hardening is not checked by Debian's checker"
  fi
fi

if [ "$window" = 1 ]; then
  metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
  if [ "${#metainfo[@]}" = 1 ] && [ -f "${metainfo[0]}" ]; then
    grep -q "<release version=\"$version\"" "${metainfo[0]}" || fail "the metainfo has no release $version"
    grep -q '<launchable type="desktop-id">crawlie.desktop</launchable>' "${metainfo[0]}" ||
      fail "the metainfo does not launch crawlie.desktop"
  else
    fail "no single metainfo file in /usr/share/metainfo"
  fi
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate-tree --no-net --pedantic "$root" >"$work/appstream" 2>&1 ||
      { cat "$work/appstream"; fail "appstreamcli validate-tree"; }
    grep -E '^[EW]: ' "$work/appstream" && fail "appstreamcli reports errors or warnings"
  else
    echo "appstreamcli is missing: the metainfo is not validated"
  fi
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/crawlie.desktop" || fail "desktop-file-validate"
  else
    echo "desktop-file-validate is missing: the desktop entry is not validated"
  fi
fi

# Debian's checker, with every tag it knows, may only leave information.
if command -v lintian >/dev/null; then
  lintian -EvIL +pedantic --color never "$deb" >"$work/lintian" 2>&1
  status=$?
  # 1 is its answer to an error it found, more is its own failure.
  [ "$status" -le 1 ] || { cat "$work/lintian"; fail "lintian did not run (status $status)"; }
  grep -E '^[EW]: ' "$work/lintian" && fail "lintian reports errors or warnings"
  grep -E '^[IPX]: ' "$work/lintian"
else
  echo "lintian is missing: the package is not checked by it"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "package as expected: $depends"
