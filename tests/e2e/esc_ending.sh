#!/usr/bin/env bash
# Esc in the entry form: the program ends with status 0, the terminal as it was, ZEP.MEM untouched
# and the printer never opened.
# Usage: esc_ending.sh PROGRAM DEMO_DIR
E2E_DEMO=$2
source "$(dirname "$0")/lib.sh"
program=$1

e2e_copy_demo
printf 'kept as it is\x1a' >"$E2E_DIR/ZEP.MEM"
cp "$E2E_DIR/ZEP.MEM" "$E2E_DIR/ZEP.MEM.before"
e2e_start "$E2E_DIR/report.txt" "$program"
e2e_wait_for "Enter File names"
e2e_type CU
e2e_keys Escape
status=$(e2e_wait_status)
[ "$status" = 0 ] || fail "exit status $status"
e2e_check_terminal_restored
cmp -s "$E2E_DIR/ZEP.MEM" "$E2E_DIR/ZEP.MEM.before" || fail "ZEP.MEM changed"
[ ! -e "$E2E_DIR/report.txt" ] || fail "the printer was opened"
[ ! -s "$E2E_DIR/.stderr" ] || fail "unexpected standard error: $(cat "$E2E_DIR/.stderr")"
echo "ok"
