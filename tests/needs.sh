#!/usr/bin/env bash
# Runs a test once what it needs is there. Each NEED is a program (looked up
# on PATH) or a path that must exist. Where one is missing the test does not
# run: it fails in CI (CI set, as CI services set it) with one line naming
# what is missing, and outside CI it ends with 77, which CTest reports as
# skipped. scripts/setup installs all of them.
#   needs.sh NEED... -- COMMAND [ARGUMENTS...]
set -uo pipefail
missing=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  case "$1" in
    /*) [ -e "$1" ] || missing+=("$1") ;;
    *) command -v "$1" >/dev/null 2>&1 || missing+=("$1") ;;
  esac
  shift
done
[ "${1:-}" = -- ] || { echo "needs.sh: no -- before the test's command" >&2; exit 2; }
shift
if ((${#missing[@]})); then
  echo "missing: ${missing[*]} (scripts/setup installs what the tests need)"
  [ -n "${CI:-}" ] && exit 1
  exit 77
fi
exec "$@"
