#!/usr/bin/env bash
# Field selection on a real terminal: answer N, choose three fields by number (ACTIVE, NAME,
# BALANCE), finish with F8; the report file holds exactly those columns in that order.
# Usage: chosen_fields.sh PROGRAM DEMO_DIR
E2E_DEMO=$2
source "$(dirname "$0")/lib.sh"
program=$1

# Row ROW (0-based) of the screen.
e2e_row() { e2e_screen | sed -n "$(($1 + 1))p"; }

# Waits (up to 30 s) until row ROW shows TEXT.
e2e_wait_row() {
  local row=$1 text=$2
  for _ in $(seq 300); do
    if e2e_row "$row" | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  fail "row $row never showed: $text"
}

# Types field number N into the list entry on ROW and leaves it with Enter. Each key waits for
# the screen to answer the one before, as an operator would: keys typed ahead are discarded
# when the list opens an entry.
choose() {
  local n=$1 row=$2 width=$3
  e2e_type "$n"
  e2e_wait_row "$row" "║  $n    ║"        # the entry open, holding the digit
  e2e_keys Enter
  e2e_wait_row "$row" "║    $n  ║"        # stored right-aligned in three characters
  e2e_wait_row 16 "Report width....: $width "
}

e2e_copy_demo
e2e_start "$E2E_DIR/report.txt" "$program"
e2e_wait_for "Enter File names"
e2e_type CUSTOMER; e2e_keys Enter
e2e_keys Enter      # no index
e2e_type N          # the one-position answer finishes the form
e2e_wait_for "F8=Finished List"
e2e_wait_row 2 " 1 CUSTNO"
e2e_wait_row 7 " 6 ACTIVE"
choose 6 6 3
choose 2 7 24
choose 4 8 35
e2e_keys F8
status=$(e2e_wait_status)
[ "$status" = 0 ] || fail "exit status $status, stderr: $(cat "$E2E_DIR/.stderr")"
e2e_check_terminal_restored
[ -f "$E2E_DIR/report.txt" ] || fail "no report written"

# Natural order; the deleted records C0005, C0008 and C0012 are not printed.
printf '%s\r\n' "" \
  "ACT NAME                 BALANCE   " \
  "--- -------------------- ----------" \
  ".T. Hartmann Tools          1520.50" \
  ".T. Albers & Sons              0.00" \
  ".F. Zeller Print Shop       -312.75" \
  ".T. Baker Supplies            88.10" \
  ".T. Meyer Office           12345.67" \
  ".F. Nordlicht Radio            3.05" \
  ".T. Fischer Boats          45000.00" \
  ".F. Evers Garden              -5.50" \
  ".T. Carstens Ltd             700.25" \
  ".T. Ingwersen Farm            61.40" \
  ".T. Carstens Ltd              15.00" >"$E2E_DIR/expected.txt"
cmp "$E2E_DIR/report.txt" "$E2E_DIR/expected.txt" ||
  fail "report differs: $(od -c "$E2E_DIR/report.txt" | head -20)"
echo "ok"
