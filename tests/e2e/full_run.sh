#!/usr/bin/env bash
# A whole run of one build with its index on the demo customer table, printing to a file: the
# report's bytes are those of the reviewed copy in golden/.
# Usage: full_run.sh PROGRAM EXTENSION DEMO_DIR GOLDEN_FILE
E2E_DEMO=$3
source "$(dirname "$0")/lib.sh"
program=$1 ext=$2 golden=$4

e2e_copy_demo
e2e_start "$E2E_DIR/report.txt" "$program"
e2e_wait_for "$ext index version)"
e2e_wait_for "CUSTNAME.$ext"
e2e_type CUSTOMER; e2e_keys Enter
e2e_type CUSTNAME; e2e_keys Enter
e2e_type Y               # the one-position answer finishes the form
status=$(e2e_wait_status)
[ "$status" = 0 ] || fail "exit status $status, stderr: $(cat "$E2E_DIR/.stderr")"
e2e_check_terminal_restored
[ -f "$E2E_DIR/report.txt" ] || fail "no report written"
[ -z "${E2E_KEEP:-}" ] || cp "$E2E_DIR/report.txt" "$E2E_KEEP"
cmp "$E2E_DIR/report.txt" "$golden" || fail "report differs from $golden"
[ -f "$E2E_DIR/ZEP.MEM" ] || fail "settings not saved"
echo "ok"
