#!/usr/bin/env bash
# The demo's printer command as the demo runs it: a table's bytes piped through it come out
# unchanged, appended to a report file; an argument that is not a pace gets the usage line on
# standard error, exit status 2 and no output.
# Usage: slow_printer.sh SLOW_PRINTER DEMO_DIR
set -euo pipefail
slow_printer=$1 demo=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zep-slow-printer.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Fast enough for a test: 150 KB in a few hundredths of a second.
input=$demo/ORDERS.DBF
printf 'earlier report\n' >"$scratch/report.txt"
cat "$input" | "$slow_printer" 5000000 >>"$scratch/report.txt" ||
  fail "slow_printer ended with status $?"
cmp -s "$scratch/report.txt" <(printf 'earlier report\n'; cat "$input") ||
  fail "the bytes did not come through unchanged"

# Each call is one case of arguments that name no pace.
refused() {
  local status=0
  "$slow_printer" "$@" </dev/null >"$scratch/out" 2>"$scratch/err" || status=$?
  [ "$status" -eq 2 ] || fail "slow_printer $*: exit status $status"
  grep -q '^usage: slow_printer BYTES_PER_SECOND' "$scratch/err" ||
    fail "slow_printer $*: said $(cat "$scratch/err")"
  [ ! -s "$scratch/out" ] || fail "slow_printer $*: wrote to its output"
}
refused
refused ""
refused 0
refused -5
refused 12x
refused " 12"
refused 1000000001
refused 99999999999999999999
refused 1000 2
echo "ok"
