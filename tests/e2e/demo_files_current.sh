#!/usr/bin/env bash
# The committed demo tables are exactly what the generator writes.
set -euo pipefail
generator=$1
demo=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$generator" "$out"
status=0
for f in "$out"/*; do
  name=$(basename "$f")
  if ! cmp -s "$f" "$demo/$name"; then
    echo "demo/$name differs from the generator's output (run make_demo demo/)" >&2
    status=1
  fi
done
exit $status
