#!/usr/bin/env bash
# The report through a real print scheduler. The test runs a CUPS scheduler of its own: cupsd in
# the foreground as its child, with its configuration, spool, state and logs in a scratch
# directory, reached only through a Unix socket there (never the machine's scheduler), and a raw
# queue whose backend writes each job to a file. zep runs on a real terminal (tmux) with
# ZEP_PRINTER unset, so the report goes to plain `lp`:
#   - the job holds the report byte for byte (the same run printed to a file), and the queue
#     lists it by the table's file name;
#   - text in code page 437 reaches the job as UTF-8;
#   - Esc and Y during a long report: the job holds the heading, whole lines and the final CR LF;
#   - no default destination, then no scheduler at all: lp fails and the program ends with
#     status 1, the error line and lp's own words on standard error, never a silent success.
# Usage: spooler.sh PROGRAM CUPS_TABLES
# Exit status 77 (skipped) where this machine cannot run a scheduler.

program=$1
tables=$2
E2E_DEMO=/nonexistent
source "$(dirname "$0")/../e2e/lib.sh"
umask 022

skip() {
  echo "SKIP: $*"
  exit 77
}
# A backend that user lp may run could not write into the scratch directory.
[ "$(id -u)" = 0 ] || skip "needs root: the scheduler runs the test's backend as root"
PATH=$PATH:/usr/sbin:/sbin  # cupsd and lpadmin live there, outside some users' PATH
for tool in cupsd lpadmin lpstat lp iconv python3; do
  command -v "$tool" >/dev/null ||
    skip "$tool is not installed (scripts/setup installs cups, cups-client and cups-bsd)"
done
getent passwd lp >/dev/null || skip "there is no user lp for the scheduler's helper programs"

root=$E2E_DIR/cups  # everything of the scheduler's
work=$E2E_DIR/work  # the tables, and where the program runs
jobs=$root/jobs     # one file per finished job, written by the backend
mkdir -p "$root"/{etc,spool,cache,state,tmp,log,home,bin/backend} "$jobs" "$work"
socket=$root/cups.sock
[ ${#socket} -lt 100 ] || skip "the scratch path is too long for a Unix socket: $socket"

# Every CUPS client of the test, lp started by the program included, talks to this scheduler
# only, and reads no settings of the machine's or the user's (client.conf, lpoptions).
export CUPS_SERVER=$socket CUPS_SERVERROOT=$root/etc HOME=$root/home
unset LPDEST PRINTER ZEP_PRINTER

cupsd_pid=
# True while PID is a process that has not ended (a child that ended stays until it is waited
# for, as a zombie).
running() { [ -r "/proc/$1/status" ] && ! grep -q '^State:[[:space:]]*Z' "/proc/$1/status"; }

stop_scheduler() {
  [ -n "$cupsd_pid" ] || return 0
  kill -CONT "$cupsd_pid" 2>/dev/null || true
  kill -TERM "$cupsd_pid" 2>/dev/null || true
  for _ in $(seq 50); do
    running "$cupsd_pid" || break
    sleep 0.1
  done
  kill -KILL "$cupsd_pid" 2>/dev/null || true
  wait "$cupsd_pid" 2>/dev/null || true
  cupsd_pid=
}

cleanup() {
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
  stop_scheduler
  e2e_cleanup
}
trap cleanup EXIT
trap 'exit 143' TERM HUP
trap 'exit 130' INT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  e2e_screen >&2 2>/dev/null || true
  echo "--- scheduler log (last lines):" >&2
  tail -n 25 "$root/log/error_log" >&2 2>/dev/null || true
  exit 1
}

# The scheduler's files: its own server root, spool, cache, state, temporary and log folders and
# helper programs; its printcap and keys in the scratch directory too. It listens on the socket
# only, shares nothing and announces nothing; every operation is open to every local client.
cat >"$root/etc/cups-files.conf" <<CONF
ServerRoot $root/etc
RequestRoot $root/spool
CacheDir $root/cache
StateDir $root/state
TempDir $root/tmp
ServerBin $root/bin
DataDir /usr/share/cups
ErrorLog $root/log/error_log
AccessLog $root/log/access_log
PageLog $root/log/page_log
Printcap $root/printcap
ServerKeychain $root/etc/ssl
CreateSelfSignedCerts no
FileDevice No
SystemGroup root
User lp
Group lp
CONF
cat >"$root/etc/cupsd.conf" <<CONF
LogLevel debug
Listen $socket
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF
# The scheduler starts every helper through its own daemon programs: those of the installed
# scheduler. The backend is the test's own.
[ -x /usr/lib/cups/daemon/cups-exec ] || skip "the scheduler's /usr/lib/cups/daemon is missing"
for dir in daemon filter notifier monitor; do
  if [ -d "/usr/lib/cups/$dir" ]; then ln -s "/usr/lib/cups/$dir" "$root/bin/$dir"; fi
done

# The backend: with no arguments it lists its device; for a job it copies the document (the file
# named by argument 6, or standard input when there are only 5) to job-ID in the folder its
# device URI names, complete or not at all, and the job's title (argument 3) to title-ID. The scheduler runs a backend as root only when
# others may not read and run it (0700), and runs nothing that is owned by another user or that
# group or others may change, nor anything from such a folder.
cat >"$root/bin/backend/zepjob" <<'BACKEND'
#!/bin/sh
if [ $# -eq 0 ]; then
  echo 'direct zepjob "Unknown" "ZEP test: each job into a file"'
  exit 0
fi
dir=${DEVICE_URI#zepjob:}
printf '%s' "$3" >"$dir/title-$1" || exit 1
if [ $# -ge 6 ]; then cat -- "$6"; else cat; fi >"$dir/.job-$1" || exit 1
mv "$dir/.job-$1" "$dir/job-$1"
BACKEND
chmod 0700 "$root/bin/backend/zepjob"

# The scheduler announces its printers and jobs on the system's message bus: it is pointed at a
# bus that does not exist, so that the machine hears nothing of the test's queue.
start_scheduler() {
  DBUS_SYSTEM_BUS_ADDRESS=unix:path=$root/no-bus \
    cupsd -f -c "$root/etc/cupsd.conf" -s "$root/etc/cups-files.conf" </dev/null \
    >"$root/log/cupsd.out" 2>&1 &
  cupsd_pid=$!
  for _ in $(seq 100); do
    [ "$(lpstat -r 2>/dev/null)" = "scheduler is running" ] && return 0
    running "$cupsd_pid" || fail "cupsd ended at start: $(cat "$root/log/cupsd.out")"
    sleep 0.1
  done
  fail "the scheduler did not answer on $socket"
}

# Starts the program on an 80 x 25 terminal in the work directory, with no settings file left
# by an earlier run. PRINTER "spooler" leaves ZEP_PRINTER unset; anything else is its value.
# Further arguments are environment settings (NAME=VALUE) for the program.
socket_base=$E2E_SOCKET
runs=0
start_program() {  # printer [NAME=VALUE...]
  local printer=$1 setting
  shift
  setting="unset ZEP_PRINTER"
  [ "$printer" = spooler ] || setting="export ZEP_PRINTER=$(printf %q "$printer")"
  # A tmux server of its own for each run: a server that is still going away would refuse a new
  # session on its socket.
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
  runs=$((runs + 1))
  E2E_SOCKET=$socket_base-$runs
  rm -f "$E2E_DIR/.status" "$work/ZEP.MEM"
  {
    echo "cd $(printf %q "$work")"
    echo "stty -g >\"$E2E_DIR/.stty-before\""
    echo "$setting"
    echo "unset LPDEST PRINTER"
    printf 'export CUPS_SERVER=%q CUPS_SERVERROOT=%q HOME=%q\n' "$socket" "$root/etc" "$root/home"
    for assignment in "$@"; do printf 'export %q\n' "$assignment"; done
    echo "$(printf %q "$program") 2>\"$E2E_DIR/.stderr\""
    echo "echo \$? >\"$E2E_DIR/.status.tmp\""
    echo "stty -g >\"$E2E_DIR/.stty-after\""
    echo "mv \"$E2E_DIR/.status.tmp\" \"$E2E_DIR/.status\""
    echo "exec sleep 600"
  } >"$E2E_DIR/run.sh"
  tmux -L "$E2E_SOCKET" -f /dev/null new-session -d -s e2e -x 80 -y 25 \
    "env TERM=xterm-256color LANG=C.UTF-8 bash --norc --noprofile $E2E_DIR/run.sh"
}

# Opens TABLE (no index) and answers Y to all fields: the report starts.
open_table() {
  e2e_wait_for "Enter File names"
  e2e_type "$1"; e2e_keys Enter
  e2e_keys Enter  # no index
  e2e_type Y
}

# One run that ends with status 0 and nothing on standard error.
expect_success() {
  local status
  status=$(e2e_wait_status)
  [ "$status" = 0 ] || fail "$1: exit status $status, stderr: $(cat "$E2E_DIR/.stderr")"
  [ ! -s "$E2E_DIR/.stderr" ] || fail "$1: standard error: $(cat "$E2E_DIR/.stderr")"
  e2e_check_terminal_restored
}

# Waits (up to 20 s) until the queue holds no unfinished job and exactly one job reached the
# backend; prints its file.
wait_job() {
  local found
  for _ in $(seq 200); do
    found=("$jobs"/job-*)
    if [ -e "${found[0]}" ] && [ -z "$(lpstat -o 2>/dev/null)" ]; then
      [ ${#found[@]} = 1 ] || fail "more than one job: ${found[*]}"
      echo "${found[0]}"
      return 0
    fi
    sleep 0.1
  done
  fail "no finished job; queue: $(lpstat -o 2>&1)"
}

# A run whose lp fails: the program must end with status 1, after the printer prompt (answered
# N) or with the printer-error line, and say so on standard error with what lp said (a line
# matching ACCOUNT); nothing reaches a queue.
expect_printer_failure() {  # what account
  local status=
  for _ in $(seq 300); do
    if [ -f "$E2E_DIR/.status" ]; then status=$(cat "$E2E_DIR/.status"); break; fi
    if e2e_screen | grep -qF "Retry? (Y/N)"; then
      e2e_screen | grep -qF "printer not ready" || fail "$1: a prompt other than printer not ready"
      e2e_keys N
      status=$(e2e_wait_status)
      break
    fi
    sleep 0.1
  done
  [ -n "$status" ] || fail "$1: the program did not end"
  [ "$status" = 1 ] || fail "$1: exit status $status (lp failed), stderr: $(cat "$E2E_DIR/.stderr")"
  grep -qE '^zep: Proc (ZEP|HEADING) line [0-9]+, printer (not ready|error)$' "$E2E_DIR/.stderr" ||
    fail "$1: no printer error line on standard error: $(cat "$E2E_DIR/.stderr")"
  grep -qE "$2" "$E2E_DIR/.stderr" || fail "$1: lp's account is not on standard error: $(cat "$E2E_DIR/.stderr")"
  e2e_check_terminal_restored
  [ -z "$(ls -A "$jobs")" ] || fail "$1: a job reached the backend"
}

# TABLE printed to FILE.
print_to_file() {  # table file
  start_program "$2"
  open_table "$1"
  expect_success "$1 to a file"
}

# TABLE printed through the spooler: the one job holds exactly the bytes of EXPECTED, and its
# title is the table's file name.
print_to_spooler() {  # table expected
  local job title
  start_program spooler
  open_table "$1"
  expect_success "$1 to the spooler"
  job=$(wait_job)
  cmp "$job" "$2" || fail "$1: the job differs from $(basename "$2")"
  title=$(cat "$jobs/title-${job##*/job-}")
  [ "$title" = "$1.DBF" ] || fail "$1: the job's title is \"$title\""
  rm -f "$jobs"/job-* "$jobs"/title-*
}

(cd "$work" && "$tables" shop && "$tables" umlaut && "$tables" long 40000) ||
  fail "could not write the tables"

start_scheduler
lpadmin -p zeptest -v "zepjob:$jobs" -E || fail "lpadmin could not create the queue"
lpadmin -d zeptest || fail "lpadmin could not make the queue the default"
[ "$(lpstat -d)" = "system default destination: zeptest" ] || fail "default: $(lpstat -d)"

# 1. The job is the report as printed to a file, byte for byte.
print_to_file SHOP "$E2E_DIR/shop.txt"
print_to_spooler SHOP "$E2E_DIR/shop.txt"
echo "ok: the job holds the report byte for byte"

# 2. Text in code page 437 reaches the spooler as UTF-8 (iconv converts the file copy).
print_to_file UMLAUT "$E2E_DIR/umlaut.txt"
grep -q $'M\x81ller' "$E2E_DIR/umlaut.txt" || fail "the file copy does not hold the stored bytes"
iconv -f CP437 -t UTF-8 "$E2E_DIR/umlaut.txt" >"$E2E_DIR/umlaut.utf8" || fail "iconv failed"
print_to_spooler UMLAUT "$E2E_DIR/umlaut.utf8"
echo "ok: code page 437 text reaches the spooler as UTF-8"

# 3. Esc and Y during a long report. The scheduler is held (SIGSTOP) before the run, so lp takes
# nothing and the program cannot get far: far less than this report fits in the pipe and the
# program's own queue. Esc goes in while the report is printing; the scheduler goes on once the
# key has been read (the question is shown) or waits on the terminal to be read, and Y cancels.
# The scheduler is held for a moment only: a long printer time-out keeps the printer prompt out.
print_to_file LONG "$E2E_DIR/long.txt"
[ "$(stat -c %s "$E2E_DIR/long.txt")" -gt $((2 * 1024 * 1024)) ] ||
  fail "the long report is not longer than the pipe and the program's queue"
kill -STOP "$cupsd_pid"
start_program spooler ZEP_PRINTER_TIMEOUT=60
open_table LONG
e2e_wait_for "PRINTING..."
e2e_keys Escape
tty=$(tmux -L "$E2E_SOCKET" display -p -t e2e '#{pane_tty}')
queued_input() {
  python3 -c 'import fcntl, os, struct, sys, termios
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
print(struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0])' "$tty"
}
for _ in $(seq 200); do  # up to 10 s
  e2e_screen | grep -qF "CANCEL this report" && break
  [ "$(queued_input)" -gt 0 ] && break
  sleep 0.05
done
kill -CONT "$cupsd_pid"
e2e_wait_for "Are you sure you want to CANCEL this report? (Y/N)"
e2e_keys Y
expect_success "LONG cancelled"
job=$(wait_job)
size=$(stat -c %s "$job")
full=$(stat -c %s "$E2E_DIR/long.txt")
[ "$size" -lt "$full" ] || fail "the report was not cancelled: $size bytes of $full"
# A byte prefix of the whole report that ends with CR LF is the heading and whole record lines
# with the final CR LF: every record line of the report begins with CR LF.
cmp -s -n "$size" "$job" "$E2E_DIR/long.txt" ||
  fail "the job is not the start of the report: $(cmp -n "$size" "$job" "$E2E_DIR/long.txt")"
[ "$(tail -c 2 "$job" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "the job does not end with CR LF"
# The heading ends with the rule under the names; the first record line's CR LF follows it.
rule=$(grep -abo -m 1 $'^-[- ]*' "$E2E_DIR/long.txt" | head -n 1) || fail "no heading rule"
rule_text=${rule#*:}
rule_end=$((${rule%%:*} + ${#rule_text}))
[ "$size" -ge $((rule_end + 2)) ] || fail "the job does not hold the whole heading ($size bytes)"
lines=$(grep -c '^LINE' "$job" || true)
rm -f "$jobs"/job-* "$jobs"/title-*
echo "ok: the cancelled job holds the heading, $lines whole record lines and the final CR LF"

# 4. No default destination: lp fails.
lpadmin -x zeptest || fail "lpadmin could not remove the queue"
[ "$(lpstat -d 2>&1)" = "no system default destination" ] || fail "default: $(lpstat -d 2>&1)"
start_program spooler
open_table SHOP
expect_printer_failure "no default destination" \
  '^zep: printer command "lp" exited with status 1: lp: Error - No default destination\.$'
echo "ok: no default destination ends with status 1: $(cat "$E2E_DIR/.stderr")"

# 5. No scheduler at all: lp fails.
stop_scheduler
[ ! -e "$socket" ] || fail "the scheduler left its socket"
start_program spooler
open_table SHOP
expect_printer_failure "no scheduler" '^zep: printer command "lp" exited with status 1: lp: .+'
echo "ok: no scheduler ends with status 1: $(cat "$E2E_DIR/.stderr")"
echo "ok"
