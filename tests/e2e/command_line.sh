#!/usr/bin/env bash
# The command line's conventions: --help/-h and --version/-V answer; an unknown option or a stray
# argument gives one line of usage on standard error and exit status 2; the form refuses, with
# exit status 2 and one line naming what is missing, standard input or output that is not a
# terminal and a TERM that cannot address the cursor, before it writes a single escape code.
# Usage: command_line.sh PROGRAM NAME   (NAME: zep or zepi, as its messages begin)
set -uo pipefail
program=$1 name=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zep-cmdline.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

# expect CASE CODE STDERR-REGEX STDOUT-REGEX: the last run's exit status and its two outputs (an
# empty regex: that output is empty).
expect() {
  local label=$1 code=$2 err=$3 out=$4
  [ "$got_code" = "$code" ] || fail "$label: exit status $got_code, not $code"
  if [ -n "$err" ]; then
    grep -qE -- "$err" "$scratch/err" || fail "$label: standard error: $(cat "$scratch/err")"
  else
    [ ! -s "$scratch/err" ] || fail "$label: standard error not empty: $(cat "$scratch/err")"
  fi
  if [ -n "$out" ]; then
    grep -qE -- "$out" "$scratch/out" || fail "$label: standard output: $(head -3 "$scratch/out")"
  else
    [ ! -s "$scratch/out" ] || fail "$label: standard output not empty: $(head -3 "$scratch/out")"
  fi
}
run() { "$program" "$@" </dev/null >"$scratch/out" 2>"$scratch/err"; got_code=$?; }

run --bogus
expect "--bogus" 2 "^$name: unknown option --bogus; usage: $name \[--help \| --version\]" ""
[ "$(wc -l <"$scratch/err")" = 1 ] || fail "--bogus: more than one line on standard error"
run stray
expect "stray argument" 2 "^$name: unexpected argument stray; usage: $name " ""
run --version stray
expect "--version with a stray argument" 2 "^$name: unexpected argument stray" ""
run -h
expect "-h" 0 "" "^Usage: $name "
run -V
expect "-V" 0 "" "^ZEPI? 1\.[0-9]+\$"

# Standard input or output that is not a terminal: nothing but the message, not even to the file.
run
expect "input not a terminal" 2 "^$name: standard input is not a terminal" ""
script -q -e -c "$(printf %q "$program") >$scratch/out 2>$scratch/err" /dev/null </dev/null \
  >/dev/null
got_code=$?
expect "output not a terminal" 2 "^$name: standard output is not a terminal" ""

# A terminal that cannot address the cursor. The program runs on a pseudo-terminal; everything
# it writes there is recorded, and none of it may be an escape code.
while IFS='|' read -r label setting message; do
  : >"$scratch/typescript"
  script -q -e -c "env $setting $(printf %q "$program") 2>$scratch/err" "$scratch/typescript" \
    </dev/null >/dev/null
  got_code=$?
  : >"$scratch/out"
  expect "$label" 2 "^$name: $message" ""
  if grep -q $'\x1b' "$scratch/typescript"; then fail "$label: an escape code reached the terminal"; fi
done <<'CASES'
TERM=dumb|TERM=dumb|TERM=dumb cannot address the cursor
TERM unset|-u TERM|TERM is not set
TERM empty|TERM=|TERM is empty
TERM unknown|TERM=no-such-terminal|TERM=no-such-terminal names no terminal this system knows
CASES

[ "$status" = 0 ] && echo ok
exit "$status"
