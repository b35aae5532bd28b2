#!/usr/bin/env bash
# The program's own command line, as a shell sees it: which stream each
# answer goes to and the exit status, before any terminal is needed.
#   command_line_test.sh PROGRAM NAME VERSION
set -uo pipefail
program=$1 name=$2 version=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/crawlie-args.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run ARGS...: sets status, out and err; no terminal anywhere.
run() {
  "$program" "$@" </dev/null >"$work/out" 2>"$work/err"
  status=$?
  out=$(cat "$work/out") err=$(cat "$work/err")
}

run --version
[ "$status" = 0 ] || fail "--version ended with $status"
[ "$out" = "$name $version" ] || fail "--version printed: $out"
[ -z "$err" ] || fail "--version wrote to stderr: $err"

run --help
[ "$status" = 0 ] || fail "--help ended with $status"
[ -z "$err" ] || fail "--help wrote to stderr: $err"
case "$out" in
  "Usage: $name [--mute] [--record FILE [--overwrite] | --replay FILE"*) ;;
  *) fail "--help does not open with the usage: $out" ;;
esac
for line in "  Up, 8 or H" "  ? or /" "  --mute" "  Ctrl+C" "  130 "; do
  grep -q "^$line" "$work/out" || fail "--help has no line for '$line'"
done

usage=$(sed -n 1,2p "$work/out")
for arguments in "-h" "--versio" "play" "--help --version" "--version x" "--" ""; do
  if [ -z "$arguments" ]; then run ""; else read -ra words <<<"$arguments"; run "${words[@]}"; fi
  [ "$status" = 2 ] || fail "'$arguments' ended with $status, not 2"
  [ -z "$out" ] || fail "'$arguments' wrote to stdout: $out"
  [ "$err" = "$usage" ] || fail "'$arguments' wrote to stderr: $err"
done

# An answer that cannot be written is no success.
if [ -w /dev/full ]; then
  "$program" --help </dev/null >/dev/full 2>"$work/err"
  status=$?
  [ "$status" = 1 ] || fail "--help onto a full disk ended with $status, not 1"
fi

# Files named on the command line, with no terminal and no display: what is
# refused is refused before the game would need either, in one line whose
# name shows its control characters rather than sending them.
nowhere() { env -u DISPLAY -u WAYLAND_DISPLAY "$@"; }
printf 'precious\n' >"$work/kept"
nowhere "$program" --record "$work/kept" </dev/null >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 1 ] || fail "--record onto a file ended with $status, not 1"
[ "$(cat "$work/kept")" = precious ] || fail "--record replaced an existing file"
[ "$(wc -l <"$work/err")" = 1 ] && grep -q "already there" "$work/err" ||
  fail "--record onto a file said: $(cat "$work/err")"

mkfifo "$work/fifo"
for arguments in "--replay $work/fifo" "--replay $work/fifo --check"; do
  [ "$name" = crawlie-window ] && [ "${arguments%--check}" != "$arguments" ] && continue
  read -ra words <<<"$arguments"
  nowhere timeout 10 "$program" "${words[@]}" </dev/null >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" = 1 ] || fail "'$arguments' (a FIFO) ended with $status, not 1"
  grep -q "not a regular file" "$work/err" || fail "'$arguments' (a FIFO) said: $(cat "$work/err")"
done

hostile=$'/nonexistent/\e]2;pwned\a\e[31mred'
for arguments in "--record" "--replay" "--replay --check"; do
  [ "$name" = crawlie-window ] && [ "$arguments" = "--replay --check" ] && continue
  read -ra words <<<"$arguments"
  nowhere "$program" "${words[0]}" "$hostile" "${words[@]:1}" </dev/null >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" = 1 ] || fail "$arguments with a hostile name ended with $status, not 1"
  LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]' "$work/err" &&
    fail "$arguments sent the name's control characters: $(cat -v "$work/err")"
  grep -qF '/nonexistent/\e]2;pwned\x07\e[31mred' "$work/err" ||
    fail "$arguments did not show the name: $(cat -v "$work/err")"
done

# With standard error closed, nothing the program says lands in the
# recording, which stays a replay ("seed none": the title never showed).
nowhere "$program" --record "$work/closed.replay" </dev/null >/dev/null 2>&-
head -n 1 "$work/closed.replay" | grep -qx "crawlie-replay 1" ||
  fail "with standard error closed the recording holds: $(head -c 200 "$work/closed.replay" | cat -v)"
grep -q "$name:" "$work/closed.replay" && fail "the program's message went into the recording"

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "command line answers as expected"
