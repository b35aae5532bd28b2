#!/usr/bin/env bash
# cmake --install into a fresh DESTDIR, with the default prefix and with
# --prefix: every file in its place with its mode, nothing outside the
# programs' and shared folders, and the installed game answering --version.
# It installs CMake's default component, which is all of the game, so that
# its list of files is kept apart from the build's install_manifest.txt (the
# list of a real install on this machine, which a test must not replace).
#   install_test.sh CMAKE BUILD_DIR VERSION HAS_WINDOW(0|1)
set -uo pipefail
cmake=$1 build=$2 version=$3 window=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/crawlie-install.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The mode each installed file must have, by its path under the prefix.
expected=("games/crawlie 755" "share/man/man6/crawlie.6.gz 644" "share/doc/crawlie/README.md 644"
  "share/doc/crawlie/doc/replays.md 644" "share/doc/crawlie/doc/installing.md 644"
  "share/doc/crawlie/copyright 644" "share/doc/crawlie/changelog.gz 644")
if [ "$window" = 1 ]; then
  expected+=("games/crawlie-window 755" "share/man/man6/crawlie-window.6.gz 644"
    "share/applications/crawlie.desktop 644" "share/metainfo/org.crawlie.crawlie.metainfo.xml 644")
  for size in 32 48 64 128; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/crawlie.png 644")
  done
fi

check_tree() {  # ROOT PREFIX
  local root=$1 prefix=$2 entry path mode actual
  for entry in "${expected[@]}"; do
    path=${entry% *} mode=${entry#* }
    if [ ! -f "$root$prefix/$path" ]; then
      fail "$prefix/$path is not installed"
      continue
    fi
    actual=$(stat -c %a "$root$prefix/$path")
    [ "$actual" = "$mode" ] || fail "$prefix/$path has mode $actual, not $mode"
  done
  # Everything lands under the prefix, in the programs' folder or the shared one.
  while IFS= read -r path; do
    case "$path" in
      "$prefix"/games/* | "$prefix"/share/*) ;;
      *) fail "installed outside games/ and share/: $path" ;;
    esac
  done < <(cd "$root" && find . -type f -o -type l | sed 's|^\.||')
  if [ -f "$root$prefix/share/man/man6/crawlie.6.gz" ]; then
    gzip -t "$root$prefix/share/man/man6/crawlie.6.gz" || fail "the manual page is no gzip file"
  fi
}

# The default prefix.
DESTDIR="$work/default" "$cmake" --install "$build" --component Unspecified >"$work/default.log" 2>&1 ||
  { cat "$work/default.log"; fail "cmake --install with the default prefix"; }
check_tree "$work/default" /usr/local
answer=$("$work/default/usr/local/games/crawlie" --version </dev/null 2>&1)
[ "$answer" = "crawlie $version" ] || fail "installed crawlie --version said: $answer"

# A prefix of the player's choosing, as a package build gives.
DESTDIR="$work/chosen" "$cmake" --install "$build" --component Unspecified --prefix /opt/crawlie-test >"$work/chosen.log" 2>&1 ||
  { cat "$work/chosen.log"; fail "cmake --install --prefix"; }
check_tree "$work/chosen" /opt/crawlie-test
[ -d "$work/chosen/usr" ] && fail "--prefix was not honoured: files under /usr"

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "installed as expected"
