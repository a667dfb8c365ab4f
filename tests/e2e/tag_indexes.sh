#!/usr/bin/env bash
# The indexes of FoxPro and dBASE IV tables (.IDX in both layouts, .CDX and .MDX with their tags),
# in both builds:
#   1. batch printing by every index and tag prints the records in the order the Perl XBase
#      library reads the index in (a FoxPro descending tag, which it reads as stored, reversed);
#   2. the form: a compound index of several tags asks for the tag in a list, Esc goes back to
#      the index field, the chosen tag is remembered in ZEP.MEM and comes first in the list the
#      next time, a FOR tag says its condition on the panel, a file of one tag asks nothing;
#      the paper is batch printing's for the same tag.
# Usage: tag_indexes.sh ZEP ZEPI TAG_FIXTURE_GEN XBASE_TAG_INDEX_PL
E2E_DEMO=/nonexistent
source "$(dirname "$0")/lib.sh"
zep=$1 zepi=$2 gen=$3 xbase=$4
perl -MXBase::Index -e 1 2>/dev/null || { echo "SKIP: Perl XBase is not installed"; exit 0; }
cd "$E2E_DIR"
"$gen" >indexes.txt

# The record lines of PEER in record order: line N is record N's (PEER has no deleted record).
"$zep" --print PEER -o natural.prn
tail -n +4 natural.prn >natural.lines
[ "$(wc -l <natural.lines)" = 150 ] || fail "PEER does not print its 150 records"

checked=0
while read -r file tag reversed; do
  [ "$tag" = "-" ] && tag=""
  perl "$xbase" "$file" "$tag" >peer.order
  [ "$reversed" = 1 ] && { tac peer.order >peer.tmp; mv peer.tmp peer.order; }
  awk 'NR == FNR { line[FNR] = $0; next } { print line[$1] }' natural.lines peer.order >expected
  for program in "$zep" "$zepi"; do
    args=(--print PEER --index "$file" -o ordered.prn)
    [ -n "$tag" ] && args+=(--tag "$tag")
    "$program" "${args[@]}" 2>err || fail "$file $tag: status $?: $(cat err)"
    tail -n +4 ordered.prn >ordered.lines
    cmp -s ordered.lines expected || fail "$file tag '$tag' ($(basename "$program")): not the peer's order"
  done
  checked=$((checked + 1))
done <indexes.txt
echo "ok: $checked indexes in Perl XBase's order, both builds"

cursor_row() { tmux -L "$E2E_SOCKET" display -p -t e2e '#{cursor_y}'; }
fresh() { tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true; E2E_SOCKET="$E2E_SOCKET-x"; rm -f .status; }
# Types the table, then the index, each left with Enter.
table_and_index() {  # index
  e2e_wait_for "Enter File names"
  e2e_type PEER; e2e_keys Enter
  e2e_type "$1"; e2e_keys Enter
}

# A compound index of several tags: the list, Esc back to the field, then the tag WHEN (W goes to
# the tag that starts with it).
fresh
e2e_start "$E2E_DIR/form.prn" "$zep"
e2e_wait_for "Indexes"
e2e_screen | grep -qF "PEER.CDX" || fail "the index list does not show PEER.CDX"
table_and_index PEER
e2e_wait_for "NAMEDOWN"
e2e_screen | grep -qE 'AMOUNT +AMOUNT' || fail "the tag list does not show AMOUNT's key"
e2e_keys Escape
sleep 0.3
e2e_screen | grep -qF "NAMEDOWN" && fail "Esc did not close the tag list"
[ "$(cursor_row)" = 6 ] || fail "Esc in the tag list did not go back to the index field"
e2e_keys Enter
e2e_wait_for "NAMEDOWN"
e2e_type W; e2e_keys Enter
e2e_type Y
[ "$(e2e_wait_status)" = 0 ] || fail "form by WHEN: $(cat .stderr)"
"$zep" --print PEER --index PEER --tag WHEN -o batch.prn
cmp form.prn batch.prn || fail "the form's paper by WHEN differs from batch printing's"
grep -qa "MS_TAG" ZEP.MEM || fail "the tag was not remembered"
grep -qa "WHEN" ZEP.MEM || fail "ZEP.MEM does not hold WHEN"

# The next run offers the remembered answers; the remembered tag comes first in the list.
fresh
rm -f form.prn
e2e_start "$E2E_DIR/form.prn" "$zep"
e2e_wait_for "Enter File names"
e2e_keys Enter Enter
e2e_wait_for "NAMEDOWN"
box_first=$(e2e_screen | sed -n 5p)
grep -qE '│ *WHEN ' <<<"$box_first" || fail "the remembered tag is not first: $box_first"
e2e_keys Enter
e2e_type Y
[ "$(e2e_wait_status)" = 0 ] || fail "the remembered tag: $(cat .stderr)"
cmp form.prn batch.prn || fail "the remembered tag printed another order"

# zepi, the .MDX named with its extension, the FOR tag SOME (S goes to the tag starting with it):
# the panel, which stays while the fields are chosen, says the tag's condition.
fresh
rm -f ZEP.MEM form.prn
e2e_start "$E2E_DIR/form.prn" "$zepi"
table_and_index PEER.MDX
e2e_wait_for "NAMEDOWN"
e2e_type S; e2e_keys Enter
e2e_type N
e2e_wait_for "F8=Finished List"
e2e_screen | sed -n 13p | grep -qE '^Index key\.+: .+ FOR .+' ||
  fail "the panel does not say the tag's condition: $(e2e_screen | sed -n 13p)"
e2e_keys Escape
[ "$(e2e_wait_status)" = 0 ] || fail "zepi by SOME, Esc: $(cat .stderr)"
# Again with the remembered answers, all fields this time.
fresh
e2e_start "$E2E_DIR/form.prn" "$zepi"
e2e_wait_for "Enter File names"
e2e_keys Enter Enter
e2e_wait_for "NAMEDOWN"
e2e_screen | sed -n 5p | grep -qE '│ *SOME ' || fail "the remembered SOME is not first"
e2e_keys Enter
e2e_type Y
[ "$(e2e_wait_status)" = 0 ] || fail "zepi by SOME: $(cat .stderr)"
"$zepi" --print PEER --index PEER.MDX --tag SOME -o batch.prn
cmp form.prn batch.prn || fail "zepi's paper by the FOR tag differs from batch printing's"
[ "$(wc -l <form.prn)" -lt 153 ] || fail "the FOR tag printed every record"

# An .IDX holds one index: no list.
fresh
rm -f ZEP.MEM form.prn
e2e_start "$E2E_DIR/form.prn" "$zep"
table_and_index PEER_C3
e2e_type Y
[ "$(e2e_wait_status)" = 0 ] || fail "PEER_C3: $(cat .stderr)"
"$zep" --print PEER --index PEER_C3 -o batch.prn
cmp form.prn batch.prn || fail "the compact .IDX printed differently through the form"
echo ok
