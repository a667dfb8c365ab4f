#!/usr/bin/env bash
# The report to a FIFO whose reader stops at chosen bytes, on a real terminal: a printer slower
# than the program. The report (40,000 records) is far larger than the pipe and the program's
# queue, so the reader's stops fall while records are queued, while the last of the queue drains
# and while the program waits for the last bytes to be read.
#   percent       at each stop after k records' lines, the screen shows k x 100 / total (rounded
#                 down) within a short wait, and never more; 100 before the program ends
#   esc_drain     Esc and Y while the last of the queue drains: the paper is the heading, whole
#                 record lines and the final CR LF, and much of the report is dropped
#   esc_final     Esc and Y while the last bytes wait in the FIFO: the question is asked, and the
#                 paper is the whole report (every line was begun)
#   timeout_final the reader stops in that last wait: after ZEP_PRINTER_TIMEOUT the printer
#                 prompt; Y once it reads again, and the report ends whole
# Usage: printer_pace.sh CASE PROGRAM ROBUST_FILES
case_name=$1
program=$2
files=$3
E2E_DEMO=/nonexistent
source "$(dirname "$0")/lib.sh"
cd "$E2E_DIR"
"$files" huge
total_records=40000

reader=
trap '[ -n "$reader" ] && kill "$reader" 2>/dev/null; e2e_cleanup' EXIT

# Opens BIG with all fields: the report starts.
start_report() {  # printer
  e2e_start "$1" "$program"
  e2e_wait_for "Enter File names"
  e2e_type BIG
  e2e_keys Enter Enter
  e2e_type Y
}

# The percentage on the screen, or nothing.
shown() { e2e_screen | sed -n 's/^Percent complete: \([0-9]*\).*/\1/p'; }

# The reference report, printed to a file by the same program.
start_report "$E2E_DIR/reference"
[ "$(e2e_wait_status)" = 0 ] || fail "the reference run failed"
tmux -L "$E2E_SOCKET" kill-server
rm -f .status
E2E_SOCKET=$E2E_SOCKET-fifo  # a server of its own: one started at once on the old socket may fail

# Byte offsets in the reference: where the line of each record K given ends (the next line's
# CR LF begins), and the report's size.
record_ends() {  # k...
  python3 - reference "$@" <<'PY'
import sys
ref = open(sys.argv[1], "rb").read()
starts, at = [], ref.find(b"\r\n")
while at >= 0:
    starts.append(at)
    at = ref.find(b"\r\n", at + 1)
print(" ".join(str(starts[int(k) + 2]) for k in sys.argv[2:]))  # lines 0 and 1: the heading
PY
}
size=$(stat -c %s reference)

# The reader: reads the FIFO into paper, stopping after each offset given until the file
# paused (which it writes) is removed; then reads to the end. It has the FIFO open before the
# program starts (the file ready says so), so that the program's first open finds a reader.
mkfifo fifo
start_reader() {  # offsets...
  python3 - fifo paper paused "$@" <<'PY' &
import os, select, sys, time
fifo, out, paused = sys.argv[1:4]
stops = [int(a) for a in sys.argv[4:]] + [None]
fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
open("ready", "w").close()
waiting = select.poll()
waiting.register(fd, select.POLLIN)
got = 0
with open(out, "wb") as paper:
    for stop in stops:
        while stop is None or got < stop:
            waiting.poll()
            try:
                block = os.read(fd, 65536 if stop is None else min(65536, stop - got))
            except BlockingIOError:
                continue
            if not block:  # the program closed the FIFO
                break
            paper.write(block)
            paper.flush()
            got += len(block)
        if stop is None:
            break
        with open(paused, "w") as note:
            note.write(str(got))
        while os.path.exists(paused):
            time.sleep(0.02)
PY
  reader=$!
  for _ in $(seq 300); do [ -f ready ] && return 0; sleep 0.1; done
  fail "the reader did not open the FIFO"
}

# Waits (up to 30 s) for the reader to stop; the program must still be running.
wait_paused() {
  for _ in $(seq 300); do
    [ -f paused ] && break
    sleep 0.1
  done
  [ -f paused ] || fail "the reader did not reach its stop"
  [ ! -f .status ] || fail "the program ended while its last bytes were unread"
}

finish_reading() {
  rm -f paused
  wait "$reader"
  reader=
}

case "$case_name" in
  percent)
    ks=(1000 4000 10000 20000 30000 36000 39000 39999 40000)
    read -r -a stops <<<"$(record_ends "${ks[@]}")"
    start_reader "${stops[@]}"
    start_report "$E2E_DIR/fifo"
    for k in "${ks[@]}"; do
      wait_paused
      expected=$((k * 100 / total_records))
      reached=
      for _ in $(seq 50); do  # up to 5 s
        now=$(shown)
        [ -n "$now" ] && [ "$now" -gt "$expected" ] &&
          fail "after $k records the screen shows $now, more than $expected"
        if [ "$now" = "$expected" ]; then reached=1; break; fi
        sleep 0.1
      done
      [ -n "$reached" ] || fail "after $k records the screen shows ${now:-nothing}, not $expected"
      rm -f paused
    done
    [ "$(e2e_wait_status)" = 0 ] || fail "exit status $(cat .status)"
    wait "$reader"
    reader=
    cmp -s paper reference || fail "the paper is not the report"
    ;;

  esc_drain | esc_final)
    # 300 KB before the end the whole report is queued (the program holds at most its queue and
    # the FIFO's 64 KiB beyond what was read); 20 KB before it, everything is in the FIFO.
    before=300000
    [ "$case_name" = esc_final ] && before=20000
    start_reader $((size - before))
    start_report "$E2E_DIR/fifo"
    wait_paused
    sleep 0.3
    e2e_keys Escape
    e2e_wait_for "Are you sure you want to CANCEL this report? (Y/N)"
    e2e_keys Y
    finish_reading
    [ "$(e2e_wait_status)" = 0 ] || fail "exit status $(cat .status)"
    e2e_check_terminal_restored
    if [ "$case_name" = esc_final ]; then
      cmp -s paper reference || fail "the report lost lines that were begun"
    else
      python3 - reference paper <<'PY' || fail "the cancelled report is not whole lines"
import sys
ref, paper = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
body = paper[:-2]
ok = (paper.endswith(b"\r\n") and len(paper) < len(ref) - 100000 and ref.startswith(body)
      and ref[len(body):len(body) + 2] == b"\r\n" and body.count(b"\r\n") >= 2)
sys.exit(0 if ok else 1)
PY
    fi
    ;;

  timeout_final)
    E2E_ENV=ZEP_PRINTER_TIMEOUT=1
    start_reader $((size - 20000))
    start_report "$E2E_DIR/fifo"
    wait_paused
    e2e_wait_for "printer not ready"
    e2e_wait_for "Retry? (Y/N)"
    rm -f paused
    e2e_keys Y
    [ "$(e2e_wait_status)" = 0 ] || fail "exit status $(cat .status)"
    wait "$reader"
    reader=
    cmp -s paper reference || fail "the paper is not the report"
    ;;

  *) echo "unknown case $case_name" >&2; exit 2 ;;
esac
echo "ok ($case_name)"
