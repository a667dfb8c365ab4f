#!/usr/bin/env bash
# The demo's Visual FoxPro table (memos in PRODUCTS.FPT, the binary field types) printed by one
# build in natural order and in the order of its name index: each report's bytes are those of the
# reviewed copy in golden/.
# Usage: foxpro_table.sh PROGRAM EXTENSION DEMO_DIR GOLDEN_DIR
E2E_DEMO=$3
source "$(dirname "$0")/lib.sh"
program=$1 ext=$2 golden=$4

e2e_copy_demo
for order in natural PRODNAME; do
  rm -f "$E2E_DIR/report.txt" "$E2E_DIR/.status" "$E2E_DIR/ZEP.MEM"
  e2e_start "$E2E_DIR/report.txt" "$program"
  e2e_wait_for "$ext index version)"
  e2e_wait_for "PRODNAME.$ext"
  e2e_type PRODUCTS; e2e_keys Enter
  if [ "$order" = natural ]; then
    e2e_keys Enter         # no index
  else
    e2e_type PRODNAME; e2e_keys Enter
  fi
  e2e_type Y               # the one-position answer finishes the form
  status=$(e2e_wait_status)
  [ "$status" = 0 ] || fail "$order: exit status $status, stderr: $(cat "$E2E_DIR/.stderr")"
  e2e_check_terminal_restored
  expected=$golden/products_$order.txt
  [ -z "${E2E_KEEP:-}" ] || cp "$E2E_DIR/report.txt" "$E2E_KEEP/products_$order.txt"
  cmp "$E2E_DIR/report.txt" "$expected" || fail "$order: report differs from $expected"
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
done
echo "ok"
