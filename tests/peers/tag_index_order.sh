#!/bin/sh
# Our FoxPro and dBASE IV fixture indexes walked by the Perl XBase library and by our engine give
# the same record order; a FoxPro descending tag, which the library reads as stored, in reverse.
#   tag_index_order.sh TABLE_DUMP TAG_FIXTURE_GEN WORKDIR
set -eu
dump=$1 gen=$2 work=$3
perl -MXBase::Index -e 1 2>/dev/null || exit 77
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work" && cd "$work"
"$gen" > indexes.txt
checked=0
while read -r file tag reversed; do
  [ "$tag" = "-" ] && tag=""
  perl "$here/xbase_tag_index.pl" "$file" "$tag" > peer.txt
  if [ "$reversed" = 1 ]; then tac peer.txt > peer.tmp && mv peer.tmp peer.txt; fi
  "$dump" --all --tag "$tag" PEER "$file" | tail -n +2 | cut -f1 > ours.txt
  if [ ! -s ours.txt ] || ! cmp -s peer.txt ours.txt; then
    echo "record order differs for $file tag '$tag' (peer, ours):"
    diff peer.txt ours.txt | head -20
    exit 1
  fi
  checked=$((checked + 1))
done < indexes.txt
echo "agree on the record order of $checked FoxPro and dBASE IV indexes"
