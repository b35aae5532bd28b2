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
  "Usage: $name [--help | --version | --record FILE | --replay FILE"*) ;;
  *) fail "--help does not open with the usage: $out" ;;
esac
for line in "  Up, 8 or H" "  Ctrl+C" "  130 "; do
  grep -q "^$line" "$work/out" || fail "--help has no line for '$line'"
done

usage=$(sed -n 1p "$work/out")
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

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "command line answers as expected"
