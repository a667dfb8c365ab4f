#!/usr/bin/env bash
# Settings the program cannot use: a line naming the setting and the value on standard error and
# exit status 2, before the terminal is touched (standard input and output are not a terminal
# here, so a program that went on would fail otherwise).
# Usage: refused_settings.sh PROGRAM
program=$1
status=0
while IFS='|' read -r setting value expected; do
  err=$(env "$setting=$value" "$program" </dev/null 2>&1 >/dev/null)
  code=$?
  if [ "$code" != 2 ] || ! grep -qF -- "$expected" <<<"$err"; then
    echo "FAIL: $setting=$value: exit status $code, standard error: $err" >&2
    status=1
  fi
done <<'CASES'
ZEP_CODEPAGE|999|ZEP_CODEPAGE: "999" is not a code page
ZEP_CODEPAGE|cp43|ZEP_CODEPAGE: "cp43"
ZEP_PRINTER_CHARSET|NO-SUCH-SET|ZEP_PRINTER_CHARSET: "NO-SUCH-SET"
ZEP_PRINTER_CHARSET|UTF-16|ZEP_PRINTER_CHARSET: "UTF-16"
ZEP_PRINTER_TIMEOUT|0|ZEP_PRINTER_TIMEOUT: "0" is not a whole number of seconds from 1 to 3600
ZEP_PRINTER_TIMEOUT|3601|ZEP_PRINTER_TIMEOUT: "3601"
ZEP_PRINTER_TIMEOUT|ten|ZEP_PRINTER_TIMEOUT: "ten"
CASES
[ "$status" = 0 ] && echo "ok"
exit "$status"
