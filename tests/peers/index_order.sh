#!/bin/sh
# Our fixture indexes walked by the Perl XBase library and by our engine give the same record
# order.  index_order.sh TABLE_DUMP FIXTURE_GEN WORKDIR ntx|ndx
set -eu
dump=$1 gen=$2 work=$3 kind=$4
perl -MXBase::Index -e 1 2>/dev/null || exit 77
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work" && cd "$work"
"$gen" >/dev/null
ext=$(echo "$kind" | tr a-z A-Z)
perl "$here/xbase_index.pl" "PEER.$ext" > peer.txt
"$dump" "--$kind" --all PEER PEER | tail -n +2 | cut -f1 > ours.txt
if ! cmp -s peer.txt ours.txt; then
  echo "record order differs for PEER.$ext (peer, ours):"
  diff peer.txt ours.txt | head -20
  exit 1
fi
echo "agree on $(wc -l < ours.txt) records of PEER.$ext"
