#!/bin/sh
# The README's recipe for many hosts, run with this machine as the only
# host (--sshlogin :) and four jobs on it: the records merged from the
# chunks must be, as a set, the records of one local run.
#   recipe.sh QUIVERN WRITE_COLLECTION WORK_DIR
set -eu
quivern=$1
write_collection=$2
work=$3
count=240
rm -rf "$work"
mkdir -p "$work"
songs="$work/songs"
"$write_collection" "$songs" "$count"

# The recipe, as the README gives it (absolute paths, as every host sees
# the shared file system alike).
find "$songs" -type f -print0 |
  parallel --will-cite --pipe --recend '\0' -N 25 --sshlogin : -j4 \
    "$quivern --quiet --json --files0-from=-" > "$work/merged.jsonl"

"$quivern" --quiet --json --recursive "$songs" > "$work/local.jsonl"

LC_ALL=C sort "$work/merged.jsonl" > "$work/merged.sorted"
LC_ALL=C sort "$work/local.jsonl" > "$work/local.sorted"
records=$(wc -l < "$work/local.sorted")
if [ "$records" -ne "$count" ]; then
  echo "one local run wrote $records records for $count files" >&2
  exit 1
fi
if ! cmp -s "$work/merged.sorted" "$work/local.sorted"; then
  echo "the merged records differ from one local run's:" >&2
  diff "$work/local.sorted" "$work/merged.sorted" | head -20 >&2
  exit 1
fi
echo "$records records, the same as one local run's"
