#!/usr/bin/env bash
# Batch printing against the form, and its endings.
#   1. For each case of the table below (build, table, index, fields by number, settings), the
#      paper of `--print` is byte for byte the paper of the form in tmux for the same answers.
#   2. The endings: a missing table, a field the table does not have, a printer that takes
#      nothing for the timeout, SIGINT in the middle, -o - into a pipe.
#   3. The progress line: drawn on a terminal while the report prints, gone at the end; absent
#      when standard error is not a terminal.
# Usage: batch.sh ZEP ZEPI DEMO_DIR
E2E_DEMO=$3
source "$(dirname "$0")/lib.sh"
zep=$1 zepi=$2
e2e_copy_demo
cd "$E2E_DIR"

row() { e2e_screen | sed -n "$(($1 + 1))p"; }
cursor_row() { tmux -L "$E2E_SOCKET" display -p -t e2e '#{cursor_y}'; }
wait_row() {  # row text
  for _ in $(seq 300); do row "$1" | grep -qF -- "$2" && return 0; sleep 0.1; done
  fail "row $1 never showed: $2"
}
# Leaves the form field on ROW with Enter unless typing filled it and moved on already.
leave_field() {  # row
  sleep 0.2
  [ "$(cursor_row)" = "$1" ] && e2e_keys Enter
  return 0
}
fresh_terminal() {
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
  E2E_SOCKET="$E2E_SOCKET-x"
  rm -f .status ZEP.MEM
}

# The form's paper for TABLE, INDEX and the field NUMBERS (blank: all fields), in FILE.
form_paper() {  # program table index numbers file
  local program=$1 table=$2 index=$3 numbers=$4 file=$5
  fresh_terminal
  e2e_start "$E2E_DIR/$file" "$program"
  e2e_wait_for "Enter File names"
  e2e_type "$table"; leave_field 4
  [ -n "$index" ] && e2e_type "$index"
  leave_field 6
  if [ -z "$numbers" ]; then
    e2e_type Y
  else
    e2e_type N
    e2e_wait_for "F8=Finished List"
    local r=6
    for n in ${numbers//,/ }; do
      e2e_type "$n"; wait_row "$r" "║  $n    ║"
      e2e_keys Enter; wait_row "$r" "║    $n  ║"
      r=$((r + 1))
    done
    e2e_keys F8
  fi
  [ "$(e2e_wait_status)" = 0 ] || fail "form $table: exit status $(cat .status): $(cat .stderr)"
  e2e_check_terminal_restored
}

while IFS='|' read -r build table index numbers settings; do
  program=$zep; [ "$build" = zepi ] && program=$zepi
  label="$build $table${index:+ by $index}${numbers:+ fields $numbers}${settings:+ ($settings)}"
  rm -f form.prn batch.prn
  E2E_ENV=$settings
  form_paper "$program" "$table" "$index" "$numbers" form.prn
  args=(--print "$E2E_DIR/$table" -o batch.prn)
  [ -n "$index" ] && args+=(--index "$index")
  [ -n "$numbers" ] && args+=(--fields "$numbers")
  env $settings "$program" "${args[@]}" 2>batch.err || fail "$label: batch status $?: $(cat batch.err)"
  [ -s form.prn ] || fail "$label: the form printed nothing"
  cmp form.prn batch.prn || fail "$label: the batch paper differs from the form's"
  echo "ok: $label"
done <<'CASES'
zep|CUSTOMER|CUSTNAME||
zepi|CUSTOMER|CUSTNAME||
zep|CUSTOMER||6,2,4|
zep|PRODUCTS|||
zep|PRODUCTS|PRODNAME||
zepi|PRODUCTS|PRODNAME|3,1|
zep|ORDERS|||
zep|CUSTOMER|||ZEP_PRINTER_CHARSET=UTF-8 ZEP_CODEPAGE=850
CASES
E2E_ENV=

# Names work as well as numbers, and the options win over the settings.
"$zep" --print CUSTOMER --fields ACTIVE,name,4 -o names.prn
"$zep" --print CUSTOMER --fields 6,2,4 -o numbers.prn
cmp names.prn numbers.prn || fail "--fields by name differs from --fields by number"
ZEP_PRINTER_CHARSET=UTF-8 "$zep" --print CUSTOMER --charset raw -o raw.prn
"$zep" --print CUSTOMER -o plain.prn
cmp raw.prn plain.prn || fail "--charset did not win over ZEP_PRINTER_CHARSET"
ZEP_PRINTER="$E2E_DIR/appended.prn" "$zep" --print CUSTOMER --printer "$E2E_DIR/chosen.prn"
[ ! -e appended.prn ] && cmp chosen.prn plain.prn || fail "--printer did not win over ZEP_PRINTER"
cp plain.prn replaced.prn
"$zep" --print CUSTOMER -o replaced.prn && cmp replaced.prn plain.prn ||
  fail "-o did not replace the file"

# The endings.
expect() {  # label status stderr-text
  [ "$got" = "$2" ] || fail "$1: exit status $got, not $2: $(cat err)"
  grep -qF -- "$3" err || fail "$1: no \"$3\" on standard error: $(cat err)"
  if grep -vq '^zepi\?: ' err; then fail "$1: a line without the program's name: $(cat err)"; fi
}
"$zep" --print NOTHERE -o x.prn 2>err && got=0 || got=$?
expect "missing table" 1 "zep: Proc ZEP line 9, open error NOTHERE.DBF (2)"
[ ! -e x.prn ] || fail "a missing table left a report file"
"$zep" --print CUSTOMER --fields NAME,NOPE -o x.prn 2>err && got=0 || got=$?
expect "unknown field" 2 "zep: --fields: the table has no field NOPE"
"$zepi" --print CUSTOMER --fields 2,99 -o x.prn 2>err && got=0 || got=$?
expect "unknown field number" 2 "zepi: --fields: the table has no field number 99"
"$zep" --print CUSTOMER --bogus 2>err && got=0 || got=$?
expect "unknown option" 2 "zep: unknown option --bogus"

# A printer that takes nothing: a FIFO whose reader never reads, a report larger than the pipe.
mkfifo stalled
sleep 30 <>stalled &
holder=$!
ZEP_PRINTER_TIMEOUT=1 timeout 20 "$zep" --print ORDERS --printer "$E2E_DIR/stalled" 2>err && got=0 || got=$?
kill "$holder" 2>/dev/null
expect "stalled printer" 1 "printer not ready; "
grep -qE 'printer not ready; [0-9]+ of 5000 records printed$' err ||
  fail "stalled printer: no count of the records printed: $(cat err)"

# SIGINT while the report prints into a FIFO read slowly: the begun line completed, then CR LF.
"$zep" --print ORDERS -o full.prn
mkfifo slow
python3 "$E2E_SLOW_COPY" 2048 0.05 <slow >interrupted.prn &
reader=$!
"$zep" --print ORDERS --printer "$E2E_DIR/slow" 2>err &
printing=$!
sleep 1.5
kill -INT "$printing"
wait "$printing" && got=0 || got=$?
wait "$reader" 2>/dev/null
[ "$got" = 130 ] || fail "SIGINT: exit status $got, not 130: $(cat err)"
[ -s interrupted.prn ] || fail "SIGINT: nothing printed"
[ "$(stat -c %s interrupted.prn)" -lt "$(stat -c %s full.prn)" ] || fail "SIGINT: the whole report"
[ "$(tail -c 2 interrupted.prn | od -An -c | tr -d ' ')" = '\r\n' ] || fail "SIGINT: no final CR LF"
# Every line but the final line end is a line of the whole report, in its order.
head -c -2 interrupted.prn >begun.prn
cmp -s begun.prn <(head -c "$(stat -c %s begun.prn)" full.prn) ||
  fail "SIGINT: the paper is not the beginning of the report"
# Lines begin with their CR LF: in the whole report, the next line begins where the paper ends.
[ "$(tail -c +"$(($(stat -c %s begun.prn) + 1))" full.prn | head -c 2 | od -An -c | tr -d ' ')" = \
  '\r\n' ] || fail "SIGINT: a line left unfinished"

# -o - into a pipe.
"$zep" --print CUSTOMER --index CUSTNAME -o - | cat >piped.prn
"$zep" --print CUSTOMER --index CUSTNAME -o named.prn
cmp piped.prn named.prn || fail "-o - differs from -o FILE"

# The progress line: on a terminal while the report prints slowly, erased at the end; never
# through a pipe.
mkfifo paced
python3 "$E2E_SLOW_COPY" 4096 0.05 <paced >/dev/null &
fresh_terminal
cat >progress.sh <<SCRIPT
cd "$E2E_DIR"
"$zep" --print ORDERS --printer "$E2E_DIR/paced"
echo "status \$?" >progress.status
exec sleep 600
SCRIPT
tmux -L "$E2E_SOCKET" -f /dev/null new-session -d -s e2e -x 80 -y 25 \
  "env TERM=xterm-256color bash --norc --noprofile $E2E_DIR/progress.sh"
e2e_wait_for "% printed"
e2e_screen | grep -qE 'zep: [0-9]+% printed(, [0-9]+ records/s(, [0-9]+:[0-9]{2} left)?)?' ||
  fail "the progress line is not as expected: $(e2e_screen | grep printed)"
for _ in $(seq 600); do [ -f progress.status ] && break; sleep 0.1; done
[ "$(cat progress.status)" = "status 0" ] || fail "the paced run: $(cat progress.status)"
sleep 0.2
e2e_screen | grep -qF "% printed" && fail "the progress line stays after the end"
"$zep" --print ORDERS -o quiet.prn 2>quiet.err
[ ! -s quiet.err ] || fail "standard error through a file is not empty: $(cat quiet.err)"
echo "ok"
