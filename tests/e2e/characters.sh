#!/usr/bin/env bash
# Characters on paper, on the real program: a table in code page 437 (no code page recorded) and
# one in code page 850 (recorded in its header), printed through the default spooler (a stand-in
# lp on the PATH: converted into UTF-8), to a file and to a command that the user names (raw), and
# to a file with ZEP_PRINTER_CHARSET=UTF-8. The paper must be the raw report, or iconv's UTF-8 of
# it from the table's code page.
# Usage: characters.sh PROGRAM
source "$(dirname "$0")/lib.sh"
program=$1
cd "$E2E_DIR"

# A table NAME C(12), CITY C(10) with bytes that differ between code pages 437 and 850 (0x9B is
# a cent sign in one and o with a stroke in the other, 0xD5 a box corner and a dotless i), and the
# language-driver byte given.
write_table() {  # file byte29
  /usr/bin/python3 - "$1" "$2" <<'PY'
import struct, sys
fields = [(b"NAME", 12), (b"CITY", 10)]
rows = [(b"M\x81ller \x9b", b"K\x94ln \xd5"), (b"\x8e\x99\x9a \xe1", b"plain")]
length = 1 + sum(n for _, n in fields)
head = struct.pack("<B3BIHH", 0x03, 124, 1, 1, len(rows), 33 + 32 * len(fields), length)
out = bytearray(head.ljust(29, b"\0") + bytes([int(sys.argv[2], 0)]) + b"\0\0")
for name, n in fields:
    out += name.ljust(11, b"\0") + b"C" + b"\0" * 4 + bytes([n, 0]) + b"\0" * 14
out += b"\r"
for row in rows:
    out += b" " + b"".join(v.ljust(n, b" ") for v, (_, n) in zip(row, fields))
open(sys.argv[1], "wb").write(out + b"\x1a")
PY
}
write_table DOS.DBF 0
write_table WEST.DBF 0x02
mkdir bin
printf '#!/bin/sh\ncat >"%s/spooled"\n' "$E2E_DIR" >bin/lp
chmod +x bin/lp

# One run: the table, the printer, more settings; leaves the paper in the file named.
print_table() {  # table printer [settings]
  rm -f .status
  E2E_ENV="PATH=$E2E_DIR/bin:$PATH ${3:-}"
  e2e_start "$2" "$program"
  e2e_wait_for "Enter File names"
  e2e_type "$1"; e2e_keys Enter Enter
  e2e_type Y
  [ "$(e2e_wait_status)" = 0 ] || fail "exit status $(cat .status): $(cat .stderr)"
  e2e_check_terminal_restored
  tmux -L "$E2E_SOCKET" kill-server
  E2E_SOCKET="$E2E_SOCKET-x"
}
utf8() { iconv -f "$1" -t UTF-8 "$2"; }

print_table DOS "$E2E_DIR/raw.txt"
grep -q $'M\x81ller \x9b' raw.txt || fail "a named file did not get the bytes as stored"
print_table DOS ''
cmp -s spooled <(utf8 CP437 raw.txt) || fail "the spooler did not get UTF-8 from code page 437"
grep -q "Müller ¢" spooled || fail "no Müller ¢ on the spooled paper"
print_table DOS "|cat >'$E2E_DIR/command.txt'"
cmp -s command.txt raw.txt || fail "a named command did not get the bytes as stored"
print_table WEST "$E2E_DIR/west-raw.txt"
print_table WEST "$E2E_DIR/west.txt" ZEP_PRINTER_CHARSET=UTF-8
cmp -s west.txt <(utf8 CP850 west-raw.txt) || fail "a code page 850 table was not read as 850"
grep -q "Müller ø" west.txt || fail "no Müller ø on the paper of the code page 850 table"
print_table WEST "$E2E_DIR/west-437.txt" "ZEP_PRINTER_CHARSET=UTF-8 ZEP_CODEPAGE=cp437"
cmp -s west-437.txt <(utf8 CP437 west-raw.txt) || fail "ZEP_CODEPAGE did not win over the header"
echo "ok"
