#!/usr/bin/env bash
# A directory where ZEP.MEM cannot be written: the report prints all the same, the screen shows no
# prompt, and after the terminal is restored one line on standard error says why the answers were
# not remembered; the exit status is the report's and an old ZEP.MEM stays as it was.
#   mount       a read-only bind mount (root; "Read-only file system")
#   unwritable  a directory the user may not write, the program run as "nobody" ("Permission
#               denied")
# Where the test cannot make such a directory it says SKIP and passes.
# Usage: read_only_directory.sh PROGRAM NAME_TABLES mount|unwritable
source "$(dirname "$0")/lib.sh"
program=$1
tables=$2
mode=$3
cd "$E2E_DIR"
[ "$(id -u)" = 0 ] || { echo "SKIP: needs root to make the directory"; exit 0; }

mkdir source
(cd source && "$tables" customers.dbf)
# A first run while the directory is writable leaves a ZEP.MEM that remembers the table: offered
# in the read-only directory, and kept as it was.
e2e_start "$E2E_DIR/report.txt" "$program" "$E2E_DIR/source"
e2e_wait_for "Enter File names"
e2e_type customers; e2e_keys Enter Enter Enter
[ "$(e2e_wait_status)" = 0 ] || fail "the first run failed: $(cat .stderr)"
[ -f source/ZEP.MEM ] || fail "the first run left no ZEP.MEM"
cp source/ZEP.MEM old.mem
rm -f report.txt .status
tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
E2E_SOCKET="$E2E_SOCKET-ro"
case "$mode" in
  mount)
    mkdir work
    if ! mount --bind source work 2>/dev/null; then echo "SKIP: bind mounts are not permitted here"; exit 0; fi
    trap 'tmux -L "$E2E_SOCKET" kill-server 2>/dev/null; sleep 0.2; umount "$E2E_DIR/work" 2>/dev/null || umount -l "$E2E_DIR/work" 2>/dev/null || true; e2e_cleanup' EXIT
    if ! mount -o remount,ro,bind work 2>/dev/null; then echo "SKIP: a read-only remount is not permitted here"; exit 0; fi
    touch work/probe 2>/dev/null && { echo "SKIP: the mount is writable after all"; exit 0; }
    reason="Read-only file system"
    run_as=()
    ;;
  unwritable)
    command -v setpriv >/dev/null || { echo "SKIP: no setpriv to run the program as nobody"; exit 0; }
    mv source work
    chmod 555 work
    chmod 644 work/*
    chmod 755 "$E2E_DIR"
    setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$program" ||
      { echo "SKIP: nobody cannot run $program here"; exit 0; }
    setpriv --reuid=65534 --regid=65534 --clear-groups touch work/probe 2>/dev/null &&
      { echo "SKIP: nobody may write the directory after all"; exit 0; }
    # The report goes to a file that nobody may write, beside the test's own files.
    touch report.txt && chmod 666 report.txt
    reason="Permission denied"
    run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
    ;;
esac

printf '#!/bin/sh\nexec %s "%s"\n' "${run_as[*]}" "$program" >zep-run
chmod 755 zep-run
e2e_start "$E2E_DIR/report.txt" "$E2E_DIR/zep-run" "$E2E_DIR/work"
e2e_wait_for "Enter File names"
e2e_wait_for "customers"
e2e_keys F8
status=$(e2e_wait_status)
[ "$status" = 0 ] || fail "exit status $status"
e2e_check_terminal_restored
grep -aqF "memo of customers.dbf" report.txt || fail "the report was not printed"
[ "$(cat .stderr)" = "zep: ZEP.MEM not saved: $reason" ] ||
  fail "standard error is not the one line: $(cat .stderr)"
cmp -s work/ZEP.MEM old.mem || fail "the old ZEP.MEM changed"
[ -z "$(find work -name '.ZEP.MEM*')" ] || fail "a temporary file was left"
echo "ok ($mode)"
