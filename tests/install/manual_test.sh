#!/usr/bin/env bash
# The manual pages as built: free of warnings for mandoc's lint and for
# groff's man macros, rendered by man, and telling the player what the game
# needs them to know.
#   manual_test.sh PAGE.6 ...   (the uncompressed pages; PAGE.6.gz beside each)
set -uo pipefail
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d "${TMPDIR:-/tmp}/crawlie-manual.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
checked=0
command -v man >/dev/null || { echo "man (man-db) is not installed"; exit 1; }

for page in "$@"; do
  name=$(basename "$page" .6)
  if command -v mandoc >/dev/null; then
    mandoc -T lint -W all "$page" >"$work/lint" 2>&1 || { cat "$work/lint"; fail "$name: mandoc -T lint"; }
    [ -s "$work/lint" ] && { cat "$work/lint"; fail "$name: mandoc -T lint printed messages"; }
    checked=1
  fi
  if command -v groff >/dev/null; then
    groff -man -ww -z "$page" >"$work/groff" 2>&1 || fail "$name: groff failed"
    [ -s "$work/groff" ] && { cat "$work/groff"; fail "$name: groff -man -ww warned"; }
    checked=1
  fi
  # The page as installed: compressed.
  MANWIDTH=80 LC_ALL=C.UTF-8 man -l "$page.gz" >"$work/$name.txt" 2>"$work/errors" ||
    fail "$name: man -l failed"
  [ -s "$work/errors" ] && { cat "$work/errors"; fail "$name: man -l complained"; }
  for heading in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" FILES; do
    grep -q "^$heading\$" "$work/$name.txt" || fail "$name: man -l shows no $heading"
  done
done
[ "$checked" = 1 ] || { echo "neither mandoc nor groff is installed"; exit 1; }

# What the game's page must tell a player, as rendered (hyphens may break lines).
if [ -f "$work/crawlie.txt" ]; then
  text=$(tr -s ' \n' '  ' <"$work/crawlie.txt" | sed 's/‐ //g')
  for needed in "crawlie [--help | --version]" "--mute" "counts the worms still to come" "Num Lock on or off" "Ins, 0 or R" "Del, . or S" \
    "Up, 8 or H" "Right, 6 or M" "Down, 2 or P" "Left, 4 or K" "SPACE" "ENTER" "ESC" \
    "Ctrl+C" "Ctrl+Z" "HOW A GAME GOES" "countdown line" "exit" "spare worms" "bonus" \
    "129" "130" "131" "143" "left at the size notice" "40 columns and 25 rows" "colour" "UTF-8" "SDL2" "silent" \
    "/usr/share/consolefonts/FullGreek-VGA8.psf.gz" "Nothing is saved"; do
    case "$text" in
      *"$needed"*) ;;
      *) fail "crawlie(6) does not say: $needed" ;;
    esac
  done
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "manual pages clean"
