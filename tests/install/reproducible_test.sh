#!/usr/bin/env bash
# The same sources make the same .deb, byte for byte: two clones of this
# checkout's working tree as it is (its last commit with every change not yet
# committed, and every new file that git does not ignore), in folders of
# different names and depths, each build the package's contents (not the
# tests) and the package, the second with another umask and time zone for
# the clone and the build. Without SOURCE_DATE_EPOCH the files take the last
# commit's time, as the checkout's own build gives them. On a difference it
# names the files that differ.
#   reproducible_test.sh SOURCE_DIR CMAKE CPACK GENERATOR
# Ends with 77 (skipped) where git or dpkg-deb is missing or SOURCE_DIR is
# no git checkout.
set -uo pipefail
source=$1 cmake=$2 cpack=$3 generator=$4
command -v git >/dev/null && command -v dpkg-deb >/dev/null ||
  { echo "git or dpkg-deb is missing: no reproducibility test"; exit 77; }
head=$(git -C "$source" rev-parse --verify -q HEAD) ||
  { echo "$source is no git checkout: no reproducibility test"; exit 77; }
commit_time=$(git -C "$source" log -1 --format=%ct "$head")
work=$(mktemp -d "${TMPDIR:-/tmp}/crawlie-reproducible.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
unset SOURCE_DATE_EPOCH

# The working tree as a commit on top of the last one, with the last one's
# time, made through an index of its own: the checkout's index, branch and
# files stay as they are (only git's object store gains the new objects).
commit=$(cd "$source" && index=$(git rev-parse --git-path index) &&
  { [ ! -f "$index" ] || cp "$index" "$work/index"; } && export GIT_INDEX_FILE="$work/index" &&
  git add -A . && tree=$(git write-tree) &&
  GIT_AUTHOR_DATE="@$commit_time" GIT_COMMITTER_DATE="@$commit_time" \
    GIT_AUTHOR_NAME=crawlie GIT_AUTHOR_EMAIL=crawlie@crawlie.invalid \
    GIT_COMMITTER_NAME=crawlie GIT_COMMITTER_EMAIL=crawlie@crawlie.invalid \
    git commit-tree "$tree" -p "$head" -m "the working tree") ||
  { echo "FAIL: cannot take the working tree of $source as a commit"; exit 1; }

# Clones CLONE_DIR and makes its package in CLONE_DIR/package. cpack gives
# the members of the .deb the modes its umask leaves them, so it runs with
# Debian's umask, as scripts/package runs it.
package_in() {
  local dir=$1
  git clone -q --shared --no-checkout "$source" "$dir" && git -C "$dir" checkout -q --detach "$commit" &&
    "$cmake" -S "$dir" -B "$dir/build" -G "$generator" -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >"$dir.log" 2>&1 &&
    "$cmake" --build "$dir/build" --target crawlie_package_contents >>"$dir.log" 2>&1 &&
    (cd "$dir/build" && umask 022 && "$cpack" -G DEB -B "$dir/package") >>"$dir.log" 2>&1 ||
    { tail -n 40 "$dir.log"; echo "FAIL: no package from the clone in $dir"; return 1; }
}
first="$work/one/crawlie"
second="$work/another/folder/further/down/crawlie-again"
mkdir -p "$(dirname "$first")" "$(dirname "$second")"
package_in "$first" || exit 1
(umask 0002 && TZ=Pacific/Kiritimati package_in "$second") || exit 1

debs=("$first"/package/crawlie_*.deb "$second"/package/crawlie_*.deb)
[ "${#debs[@]}" = 2 ] && [ -f "${debs[0]}" ] && [ -f "${debs[1]}" ] ||
  { echo "FAIL: not one crawlie_*.deb in each clone: ${debs[*]}"; exit 1; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Every file in the package has the commit's time (dpkg-deb shows it in UTC).
expected_time=$(TZ=UTC date -d "@$commit_time" '+%Y-%m-%d %H:%M')
while read -r _ _ _ day time path _; do
  [ "$day $time" = "$expected_time" ] || fail "$path has the time $day $time, not the commit's $expected_time"
done < <(TZ=UTC dpkg-deb -c "${debs[0]}")

sums=$(sha256sum "${debs[@]}" | cut -d' ' -f1 | uniq)
if [ "$(wc -l <<<"$sums")" != 1 ]; then
  fail "the two clones made different packages"
  for i in 0 1; do
    dpkg-deb -R "${debs[$i]}" "$work/unpacked$i"
    ar t "${debs[$i]}" >"$work/members$i"
  done
  diff "$work/members0" "$work/members1"
  diff -r -q "$work/unpacked0" "$work/unpacked1"
  diff <(TZ=UTC dpkg-deb -c "${debs[0]}") <(TZ=UTC dpkg-deb -c "${debs[1]}")
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "the same package from both clones of the working tree on $head: $sums"
