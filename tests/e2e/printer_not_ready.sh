#!/usr/bin/env bash
# A printer that refuses every byte (/dev/full): the printer prompt appears; N ends the program with
# status 1, the terminal restored and the error line on standard error.
# Usage: printer_not_ready.sh PROGRAM DEMO_DIR
E2E_DEMO=$2
source "$(dirname "$0")/lib.sh"
program=$1

e2e_copy_demo
e2e_start /dev/full "$program"
e2e_wait_for "Enter File names"
e2e_type CUSTOMER
e2e_keys Enter Enter
e2e_type Y
e2e_wait_for "printer not ready"
e2e_wait_for "Retry? (Y/N)"
e2e_keys N
status=$(e2e_wait_status)
[ "$status" = 1 ] || fail "exit status $status"
e2e_check_terminal_restored
grep -q "printer not ready" "$E2E_DIR/.stderr" || fail "no error line on standard error"
echo "ok"
