#!/usr/bin/env bash
# Robustness of the real program on a real terminal (tmux, 80 x 25): damaged files, hostile
# names, a printer that fills up or goes away and comes back, a full disk under ZEP.MEM,
# terminating signals and resizes on every screen. Each case ends within seconds, with exit
# status 0 or 1 (or the signal's death), the terminal settings as before and the program's
# screen gone.
# Usage: robust.sh CASE PROGRAM ROBUST_FILES
case_name=$1
program=$2
files=$3
E2E_DEMO=/nonexistent
source "$(dirname "$0")/../e2e/lib.sh"
cd "$E2E_DIR"

# As e2e_start, on a window whose size the tests set themselves. WORKDIR may be a full file
# system, so the run's state files stay in the scratch directory.
robust_start() {  # printer program workdir
  e2e_start "$1" "$2" "$3"
  tmux -L "$E2E_SOCKET" set-option -g window-size manual 2>/dev/null || true
}

# The program's process: the one child of the pane's shell.
program_pid() {
  local shell_pid
  shell_pid=$(tmux -L "$E2E_SOCKET" list-panes -t e2e -F '#{pane_pid}')
  pgrep -P "$shell_pid" | head -n 1
}

# The program ended: its screen is gone (the alternate screen left) and the terminal settings
# are as they were.
check_left_cleanly() {
  e2e_check_terminal_restored
  sleep 0.2
  e2e_screen | grep -qF "VELDROP" && fail "the program's screen is still shown"
  return 0
}

# Waits for the program's end and checks its status is one of the given ones.
expect_status() {
  local status
  status=$(e2e_wait_status)
  for s in "$@"; do [ "$status" = "$s" ] && { check_left_cleanly; return 0; }; done
  fail "exit status $status, expected one of $*"
}

# Waits (up to 10 s) until the screen no longer shows TEXT.
wait_gone() {
  for _ in $(seq 100); do e2e_screen | grep -qF -- "$1" || return 0; sleep 0.1; done
  fail "the screen still shows: $1"
}

# Waits up to 10 s for a file to exist with content.
wait_file() {
  for _ in $(seq 100); do [ -s "$1" ] && return 0; sleep 0.1; done
  fail "no file $1"
}

# Opens the table T (no index, all fields) in the form.
open_table() {  # name [index]
  e2e_wait_for "Enter File names"
  e2e_type "$1"; e2e_keys Enter
  [ -n "${2:-}" ] && e2e_type "$2"
  e2e_keys Enter Enter
}

# The report of the big table, printed whole to the file "reference" by a run of its own.
print_reference() {
  "$files" big
  robust_start "$E2E_DIR/reference" "$program" "$E2E_DIR"
  open_table BIG
  expect_status 0
  tmux -L "$E2E_SOCKET" kill-server
  rm -f .status
}

# A resize to 60 x 20 shows the notice; back at 80 x 25 the screen is exactly as before.
resize_round_trip() {
  local before
  sleep 0.3
  before=$(e2e_screen)
  tmux -L "$E2E_SOCKET" resize-window -t e2e -x 60 -y 20
  e2e_wait_for "ZEP needs a terminal of at least 80 x 25"
  tmux -L "$E2E_SOCKET" resize-window -t e2e -x 80 -y 25
  for _ in $(seq 100); do
    [ "$(e2e_screen)" = "$before" ] && return 0
    sleep 0.1
  done
  echo "--- before:" >&2; echo "$before" >&2
  fail "the screen was not redrawn as it was after the resize"
}

# As robust_start, from the prompt of an interactive shell with job control, so that Ctrl-Z
# stops the program as a job. The shell is dash, which leaves the terminal's modes as a stopped
# job left them: what the shell sees is what the program put back. The exit status and the
# terminal settings before and after go where e2e_start puts them.
shell_start() {  # printer program workdir
  tmux -L "$E2E_SOCKET" -f /dev/null new-session -d -s e2e -x 80 -y 25 \
    "env TERM=xterm-256color LANG=C.UTF-8 PS1='$ ' ENV= dash -i"
  e2e_wait_for '$'
  shell_type "cd '$3' && stty -g > '$E2E_DIR/.stty-before'"
  shell_type "env ${E2E_ENV:-} ZEP_PRINTER='$1' '$2' 2> '$E2E_DIR/.stderr'"
}
shell_type() { e2e_type "$1"; e2e_keys Enter; }
# The pane's screen and modes: alternate screen, cursor shown, cursor keys and keypad in
# application mode.
pane_modes() {
  tmux -L "$E2E_SOCKET" display -p -t e2e '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}'
}
# After the program ended as a job of the shell: its status and the terminal settings.
shell_wait_end() {
  local shell_pid
  shell_pid=$(tmux -L "$E2E_SOCKET" list-panes -t e2e -F '#{pane_pid}')
  for _ in $(seq 400); do
    pgrep -P "$shell_pid" >/dev/null || break
    e2e_screen | grep -qF "printer not ready" && fail "a printer prompt"
    sleep 0.1
  done
  shell_type "echo \$? > .status.tmp; stty -g > '$E2E_DIR/.stty-after'; mv .status.tmp '$E2E_DIR/.status'"
}

# ZEP_PRINTER value of a printer that takes a pipe's worth and then nothing for a long time.
slow_printer='|sleep 20; cat >/dev/null'

case "$case_name" in
  damaged_truncated | damaged_ntxloop)
    "$files" "${case_name#damaged_}"
    robust_start "$E2E_DIR/paper" "$program" "$E2E_DIR"
    if [ "$case_name" = damaged_ntxloop ]; then open_table T T; else open_table T; fi
    expect_status 1
    file=T.DBF; [ "$case_name" = damaged_ntxloop ] && file=T.NTX
    grep -qE "^zepi?: Proc ZEPI? line [0-9]+, corrupt file $file\$" .stderr ||
      fail "no corrupt-file line: $(cat .stderr)"
    if [ "$case_name" = damaged_truncated ]; then
      # The records before the cut are printed; the account names the one passed over.
      grep -qF "R029" paper || fail "the readable records were not printed"
      grep -qF "R030" paper && fail "the cut record was printed"
      grep -qF "passed over: record 30 (1 record)" .stderr ||
        fail "no account of the record passed over: $(cat .stderr)"
    fi
    ;;

  damaged_unsupported)
    # A dBASE 7 table is not damaged: it says so, and what the program cannot read.
    "$files" dbase7
    robust_start "$E2E_DIR/paper" "$program" "$E2E_DIR"
    open_table T
    expect_status 1
    grep -qE "^zepi?: Proc ZEPI? line 9, unsupported file T.DBF\$" .stderr ||
      fail "no unsupported-file line: $(cat .stderr)"
    [ "$(wc -l <.stderr)" -ge 2 ] || fail "no account of the layout on standard error"
    [ -e paper ] && fail "something was printed"
    ;;

  damaged_controls)
    # Control bytes and an escape sequence in a file name are listed as '?', which types them:
    # the terminal does not act on them (no cleared screen, no new title); the printer gets the
    # bytes.
    "$files" controls
    robust_start "$E2E_DIR/paper" "$program" "$E2E_DIR"
    e2e_wait_for "Enter File names"
    e2e_wait_for "?]0;pwned??[»"
    e2e_screen | grep -qF "DBF Name" || fail "the form was cleared"
    [ "$(tmux -L "$E2E_SOCKET" display -p -t e2e '#{pane_title}')" = pwned ] &&
      fail "the file name set the terminal title"
    e2e_type C; e2e_keys Enter Enter Enter
    expect_status 0
    grep -qF "$(cat C.EXPECT)" paper || fail "the data did not reach the printer unchanged"
    grep -qF $'A\e[2J' paper || fail "the field name did not reach the printer unchanged"
    ;;

  hostile_names)
    # Names that are terminal commands reach standard error only as \xNN: in the open-error line,
    # the error line of a corrupt file, and the account of what is wrong with it.
    "$files" hostile
    check_stderr() {  # label text...
      local label=$1
      shift
      if LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$E2E_DIR/.stderr"; then
        fail "$label: a control byte reached standard error: $(od -c "$E2E_DIR/.stderr" | head)"
      fi
      if grep -vqE '^zepi?: ' "$E2E_DIR/.stderr"; then
        fail "$label: a line without the program's name: $(cat "$E2E_DIR/.stderr")"
      fi
      for text in "$@"; do
        grep -qF -- "$text" "$E2E_DIR/.stderr" || fail "$label: no \"$text\" in: $(cat "$E2E_DIR/.stderr")"
      done
    }
    rerun() { rm -f "$E2E_DIR/.status"; tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true; }

    robust_start "$E2E_DIR/paper" "$program" "$E2E_DIR/open"
    e2e_wait_for "Enter File names"
    e2e_keys Enter Enter Enter
    e2e_wait_for "Retry? (Y/N)"
    e2e_keys n
    expect_status 1
    check_stderr "open error" 'line 9, open error \x1B[41m.DBT (2)'

    rerun
    robust_start "$E2E_DIR/paper" "$program" "$E2E_DIR/corrupt"
    e2e_wait_for "Enter File names"
    e2e_keys Enter Enter Enter
    expect_status 1
    check_stderr "corrupt file" 'corrupt file \x1B]0;PW\x07.DBF' '\x1B]0;PW\x07.DBF: version byte'

    rerun
    robust_start "$E2E_DIR/paper" "$program" "$E2E_DIR/field"
    e2e_wait_for "Enter File names"
    e2e_type F; e2e_keys Enter Enter Enter
    expect_status 1
    check_stderr "damage account" 'F.DBF: character field \x1B]0;PW\x07\x1B[H has a length of 0'
    [ -e "$E2E_DIR/paper" ] && fail "something was printed"
    [ "$(tmux -L "$E2E_SOCKET" display -p -t e2e '#{pane_title}')" = PW ] &&
      fail "a name set the terminal title"
    ;;

  damaged_outside)
    # A remembered ../T is refused like a typed one, though ../T.DBF exists.
    "$files" outside
    cd work
    saved=$(od -c ZEP.MEM)
    robust_start "$E2E_DIR/paper" "$program" "$E2E_DIR/work"
    e2e_wait_for "../T"
    e2e_keys F8
    e2e_wait_for "File not found."
    e2e_keys Space
    wait_gone "File not found."
    e2e_type "../T"; e2e_keys Enter
    e2e_wait_for "File not found."
    e2e_keys Space
    wait_gone "File not found."
    e2e_keys Escape
    expect_status 0
    [ "$(od -c ZEP.MEM)" = "$saved" ] || fail "ZEP.MEM changed"
    [ -e ../paper ] && fail "something was printed"
    ;;

  fifo_resume)
    # The printer's reader goes away mid-report and a new one comes; Y resumes. All readers'
    # bytes together are exactly the report: nothing lost, nothing twice.
    print_reference
    [ "$(stat -c %s reference)" -gt 200000 ] || fail "the report is not larger than a pipe"
    mkfifo fifo
    dd if=fifo of=part1 bs=4096 count=10 status=none &
    robust_start "$E2E_DIR/fifo" "$program" "$E2E_DIR"
    open_table BIG
    e2e_wait_for "printer not ready"
    e2e_wait_for "Retry? (Y/N)"
    cat <fifo >part2 &
    reader=$!
    for _ in $(seq 100); do
      [ "$(readlink /proc/$reader/fd/0 2>/dev/null)" = "$E2E_DIR/fifo" ] && break
      sleep 0.1
    done
    for _ in $(seq 20); do
      [ -f .status ] && break
      e2e_screen | grep -qF "Retry? (Y/N)" && e2e_keys Y
      sleep 0.3
    done
    expect_status 0
    wait "$reader"
    cat part1 part2 >paper
    cmp -s paper reference ||
      fail "paper differs: $(stat -c %s part1) + $(stat -c %s part2) bytes, report $(stat -c %s reference); $(cmp paper reference)"
    ;;

  disk_full)
    # ZEP.MEM on a full file system: the report prints all the same, with nothing extra on the
    # screen; standard error says why the answers were not remembered, the old file survives
    # byte for byte and no temporary file is left behind.
    if [ "$(id -u)" != 0 ]; then echo "SKIP: needs root to mount a small tmpfs"; exit 0; fi
    mkdir disk
    if ! mount -t tmpfs -o size=256k tmpfs disk 2>/dev/null; then
      echo "SKIP: mounting a tmpfs is not permitted here"; exit 0
    fi
    trap 'tmux -L "$E2E_SOCKET" kill-server 2>/dev/null; sleep 0.2; umount "$E2E_DIR/disk" 2>/dev/null || umount -l "$E2E_DIR/disk" 2>/dev/null || true; e2e_cleanup' EXIT
    (cd disk && "$files" outside && rm -r work)
    printf 'old settings of another run\032MS_' >disk/ZEP.MEM  # not a memory file: kept exactly
    cp disk/ZEP.MEM old.mem
    dd if=/dev/zero of=disk/fill bs=4096 status=none 2>/dev/null || true
    cd disk
    robust_start "$E2E_DIR/paper" "$program" "$E2E_DIR/disk"
    open_table T
    expect_status 0
    [ -s "$E2E_DIR/paper" ] || fail "the report was not printed"
    grep -qxE "zepi?: ZEP.MEM not saved: No space left on device" "$E2E_DIR/.stderr" ||
      fail "no line on standard error: $(cat "$E2E_DIR/.stderr")"
    [ "$(wc -l <"$E2E_DIR/.stderr")" = 1 ] || fail "more on standard error: $(cat "$E2E_DIR/.stderr")"
    cmp -s ZEP.MEM ../old.mem || fail "the old ZEP.MEM did not survive"
    leftovers=$(find . -name '.ZEP.MEM*' | wc -l)
    [ "$leftovers" = 0 ] || fail "temporary files left: $leftovers"
    ;;

  paper_disk_full)
    # The printer is a file on a file system that fills up mid-report: the printer prompt
    # appears; room is made and Y goes on. The file then holds exactly the report, as a run on a
    # roomy disk prints it: the bytes the disk refused are sent again, none twice.
    if [ "$(id -u)" != 0 ]; then echo "SKIP: needs root to mount a small tmpfs"; exit 0; fi
    print_reference
    size=$(stat -c %s reference)
    mkdir disk
    if ! mount -t tmpfs -o size=$(( size / 1024 + 256 ))k tmpfs disk 2>/dev/null; then
      echo "SKIP: mounting a tmpfs is not permitted here"; exit 0
    fi
    trap 'tmux -L "$E2E_SOCKET" kill-server 2>/dev/null; sleep 0.2; umount "$E2E_DIR/disk" 2>/dev/null || umount -l "$E2E_DIR/disk" 2>/dev/null || true; e2e_cleanup' EXIT
    # Room for half the report.
    dd if=/dev/zero of=disk/fill bs=1024 count=$(( size / 2048 + 256 )) status=none
    robust_start "$E2E_DIR/disk/paper" "$program" "$E2E_DIR"
    open_table BIG
    e2e_wait_for "printer not ready"
    e2e_wait_for "Retry? (Y/N)"
    [ "$(stat -c %s disk/paper)" -lt "$size" ] || fail "the disk did not fill before the end"
    rm disk/fill
    e2e_keys Y
    expect_status 0
    cmp -s disk/paper reference ||
      fail "paper differs: $(stat -c %s disk/paper) bytes, report $size; $(cmp disk/paper reference)"
    ;;

  signal_*)
    # SIGTERM or SIGHUP on a screen: the terminal is restored and the program ends at once.
    sig=${case_name#signal_}; sig=${sig%%_*}
    screen=${case_name##*_}
    "$files" big
    printer=$E2E_DIR/paper
    if [ "$screen" = print ]; then
      # A spooler that reads slowly and queues its job (job) once its input has ended.
      printer="|python3 $E2E_SLOW_COPY 256 0.002 >$E2E_DIR/part && mv $E2E_DIR/part $E2E_DIR/job"
    fi
    robust_start "$printer" "$program" "$E2E_DIR"
    e2e_wait_for "Enter File names"
    case "$screen" in
      form) ;;
      fields) e2e_type BIG; e2e_keys Enter Enter; e2e_type N; e2e_wait_for "Report width" ;;
      print) open_table BIG; e2e_wait_for "PRINTING..." ;;
    esac
    sleep 0.3
    pid=$(program_pid)
    [ -n "$pid" ] || fail "no program process"
    kill -s "$sig" "$pid"
    code=$(( 128 + $(kill -l "$sig") ))
    expect_status "$code"
    if [ "$screen" = print ]; then
      # The printer command (a spooler that queues its job once its input ends) is ended with
      # the program: a report cut short by the signal is never queued as a job.
      sleep 1
      [ -e job ] && fail "the printer command queued the report cut short by $sig"
    fi
    ;;

  resize_*)
    screen=${case_name#resize_}
    "$files" big
    printer=$E2E_DIR/paper
    [ "$screen" = prompt ] && printer=/dev/full
    case "$screen" in
      print) printer='|while read -r line; do sleep 0.002; done' ;;
      leave_print)
        # A printer that reads slowly and keeps what it read.
        printer="|python3 $E2E_SLOW_COPY 256 0.002 >$E2E_DIR/paper" ;;
    esac
    robust_start "$printer" "$program" "$E2E_DIR"
    e2e_wait_for "Enter File names"
    case "$screen" in
      form)
        resize_round_trip
        e2e_keys Escape; expect_status 0 ;;
      fields)
        e2e_type BIG; e2e_keys Enter Enter; e2e_type N; e2e_wait_for "Report width"
        resize_round_trip
        e2e_keys Escape; expect_status 0 ;;
      print)
        # A printer that reads slowly: the run is at its percentage updates for a while.
        open_table BIG
        e2e_wait_for "PRINTING..."
        tmux -L "$E2E_SOCKET" resize-window -t e2e -x 60 -y 20
        e2e_wait_for "ZEP needs a terminal of at least 80 x 25"
        tmux -L "$E2E_SOCKET" resize-window -t e2e -x 80 -y 25
        e2e_wait_for "PRINTING..."
        e2e_wait_for "Percent complete:"
        e2e_wait_for "ZEP: VELDROP v1.01"
        e2e_keys Escape
        e2e_wait_for "Are you sure you want to CANCEL this report?"
        e2e_keys Y
        expect_status 0 ;;
      prompt)
        open_table BIG
        e2e_wait_for "Retry? (Y/N)"
        resize_round_trip
        e2e_keys N; expect_status 1 ;;
      leave_form | leave_print)
        # Under the notice Esc (in the form) and F3 (while printing) end the program as Esc ends
        # the form: status 0, nothing on standard error, ZEP.MEM as it was.
        saved=$(od -c ZEP.MEM 2>/dev/null || true)
        [ "$screen" = leave_print ] && { open_table BIG; e2e_wait_for "PRINTING..."; saved=$(od -c ZEP.MEM); }
        tmux -L "$E2E_SOCKET" resize-window -t e2e -x 60 -y 20
        e2e_wait_for "Esc or F3 leaves"
        if [ "$screen" = leave_form ]; then e2e_keys Escape; else e2e_keys F3; fi
        expect_status 0
        [ ! -s .stderr ] || fail "unexpected standard error: $(cat .stderr)"
        [ "$(od -c ZEP.MEM 2>/dev/null || true)" = "$saved" ] || fail "ZEP.MEM changed"
        if [ "$screen" = leave_print ]; then
          # Leaving while printing cancels as Esc and Y would: whole lines, then the final CR LF.
          "$program" --print BIG -o reference
          for _ in $(seq 100); do pgrep -f slowcopy.py >/dev/null || break; sleep 0.1; done
          [ "$(tail -c 2 paper | od -An -c | tr -d ' ')" = '\r\n' ] || fail "no final CR LF: $(tail -c 40 paper | od -c)"
          head -c -2 paper >begun
          [ "$(stat -c %s begun)" -lt "$(stat -c %s reference)" ] || fail "the whole report"
          cmp -s begun <(head -c "$(stat -c %s begun)" reference) || fail "not the report's start"
          [ "$(tail -c +"$(($(stat -c %s begun) + 1))" reference | head -c 2 | od -An -c |
            tr -d ' ')" = '\r\n' ] || fail "a line left unfinished"
        fi ;;
    esac
    ;;

  stall_*)
    # A FIFO printer whose reader pauses mid-report (SIGSTOP) and later resumes (SIGCONT).
    "$files" huge
    robust_start "$E2E_DIR/reference" "$program" "$E2E_DIR"
    open_table BIG
    expect_status 0
    tmux -L "$E2E_SOCKET" kill-server
    E2E_SOCKET="$E2E_SOCKET-fifo"  # a server of its own: one started at once on the old socket may fail
    rm -f .status
    mkfifo fifo
    # A reader of about 1 MB/s, so that the report is still printing when the reader stops.
    python3 "$E2E_SLOW_COPY" 4096 0.004 <fifo >paper &
    reader=$!
    trap 'kill -CONT "$reader" 2>/dev/null || true; kill "$reader" 2>/dev/null || true; e2e_cleanup' EXIT
    E2E_ENV="ZEP_PRINTER_TIMEOUT=$([ "$case_name" = stall_timeout ] && echo 1 || echo 3600)"
    robust_start "$E2E_DIR/fifo" "$program" "$E2E_DIR"
    open_table BIG
    e2e_wait_for "PRINTING..."
    # Stop the reader once the program is well into the report, then let the pipe fill up.
    for _ in $(seq 100); do [ "$(stat -c %s paper 2>/dev/null || echo 0)" -gt 300000 ] && break; sleep 0.05; done
    kill -STOP "$reader"
    sleep 0.5
    shown=$(e2e_screen | sed -n 's/^Percent complete: \([0-9]*\).*/\1/p')
    # The percentage never runs ahead of the records whose whole line the printer took: the
    # bytes on paper, in the pipe and in the reader's one block.
    python3 - "$E2E_DIR/reference" paper "/proc/$reader/fd/0" "$shown" 40000 <<'PY' ||
import fcntl, os, struct, sys, termios
ref = open(sys.argv[1], "rb").read()
fd = os.open(sys.argv[3], os.O_RDONLY | os.O_NONBLOCK)
in_pipe = struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0]
taken = os.path.getsize(sys.argv[2]) + in_pipe + 4096
shown, total = int(sys.argv[4]), int(sys.argv[5])
ends = []  # where each record's line ends: at the next line start
at = -1
while True:
    at = ref.find(b"\r\n", at + 1)
    if at < 0: break
    ends.append(at)
whole = sum(1 for end in ends[3:] if end <= taken)  # lines 1 and 2 are the heading's
if shown * total > whole * 100:
    sys.exit(f"{shown} percent shown, {whole} records taken of {total} ({taken} bytes)")
PY
      fail "the percentage ran ahead"
    case "$case_name" in
      stall_cancel_yes | stall_cancel_no)
        # Esc is answered while the printer takes nothing.
        e2e_keys Escape
        e2e_wait_for "Are you sure you want to CANCEL this report?"
        if [ "$case_name" = stall_cancel_yes ]; then e2e_keys Y; else e2e_keys N; fi
        ;;
      stall_timeout)
        e2e_wait_for "printer not ready"
        e2e_wait_for "Retry? (Y/N)"
        ;;
    esac
    kill -CONT "$reader"
    [ "$case_name" = stall_timeout ] && e2e_keys Y
    expect_status 0
    wait "$reader"
    if [ "$case_name" = stall_cancel_yes ]; then
      # The heading, whole record lines from the first, and the final CR LF: nothing else.
      python3 - "$E2E_DIR/reference" paper <<'PY' || fail "the cancelled report is not whole lines"
import sys
ref, paper = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
body = paper[:-2]
ok = (paper.endswith(b"\r\n") and len(paper) < len(ref) and ref.startswith(body)
      and ref[len(body):len(body) + 2] == b"\r\n" and body.count(b"\r\n") >= 2)
sys.exit(0 if ok else 1)
PY
    else
      cmp -s paper reference || fail "the report is not the reference report"
    fi
    ;;

  suspend_form | suspend_print)
    # Ctrl-Z stops the program as a job: meanwhile the terminal is as the shell had it; fg draws
    # the screen again and the program goes on where it was. While printing, the queue waits and
    # the time stopped is no time the printer took nothing: the printer pauses just before the
    # stop and goes on once the program is back, and a stop longer than the printer timeout (3 s) brings no
    # printer prompt; the paper is the report byte for byte.
    "$files" huge
    printer=$E2E_DIR/paper
    if [ "$case_name" = suspend_print ]; then
      robust_start "$E2E_DIR/reference" "$program" "$E2E_DIR"
      open_table BIG
      expect_status 0
      tmux -L "$E2E_SOCKET" kill-server
      E2E_SOCKET="$E2E_SOCKET-fifo"
      rm -f .status
      mkfifo fifo
      printer=$E2E_DIR/fifo
      # A reader of about 1 MB/s, so that the report is still printing at the stop.
      python3 "$E2E_SLOW_COPY" 4096 0.004 <fifo >paper &
      reader=$!
      trap 'kill -CONT "$reader" 2>/dev/null || true; kill "$reader" 2>/dev/null || true; e2e_cleanup' EXIT
    fi
    E2E_ENV="ZEP_PRINTER_TIMEOUT=3"
    shell_start "$printer" "$program" "$E2E_DIR"
    e2e_wait_for "Enter File names"
    if [ "$case_name" = suspend_form ]; then
      e2e_type BI
      e2e_wait_for "BI"
    else
      open_table BIG
      e2e_wait_for "PRINTING..."
      for _ in $(seq 100); do [ "$(stat -c %s paper 2>/dev/null || echo 0)" -gt 300000 ] && break; sleep 0.05; done
      kill -STOP "$reader"
      sleep 0.3  # the pipe fills, and the program waits for the printer
    fi
    modes=$(pane_modes)
    [ "${modes% * * *} ${modes#* * }" = "1 1 1" ] || fail "the program's screen and keypad not taken: $modes"
    before=$(e2e_screen)
    e2e_keys C-z
    e2e_wait_for Stopped
    shell_type "stty -g > '$E2E_DIR/.stty-stopped'"
    wait_file "$E2E_DIR/.stty-stopped"
    cmp -s .stty-before .stty-stopped ||
      fail "terminal settings while stopped: $(cat .stty-before) vs $(cat .stty-stopped)"
    [ "$(pane_modes)" = "0 1 0 0" ] || fail "screen, cursor or keypad not put back: $(pane_modes)"
    e2e_screen | grep -qF "VELDROP" && fail "the program's screen is still shown while stopped"
    [ "$case_name" = suspend_print ] && sleep 4
    shell_type fg
    if [ "$case_name" = suspend_form ]; then
      # The screen as it was, and the form takes the next key where it was.
      for _ in $(seq 100); do [ "$(e2e_screen)" = "$before" ] && break; sleep 0.1; done
      [ "$(e2e_screen)" = "$before" ] || { echo "--- before:" >&2; echo "$before" >&2; fail "not redrawn as it was"; }
      [ "$(pane_modes)" = "$modes" ] || fail "screen, cursor or keypad not taken again: $(pane_modes)"
      e2e_type G
      e2e_wait_for "BIG"
      e2e_keys Escape
    else
      e2e_wait_for "Percent complete:"
      sleep 0.3  # the program is back at its wait for the printer
      e2e_screen | grep -qF "printer not ready" && fail "the time stopped counted as printer silence"
      kill -CONT "$reader"
    fi
    shell_wait_end
    expect_status 0
    [ ! -s .stderr ] || fail "unexpected standard error: $(cat .stderr)"
    if [ "$case_name" = suspend_print ]; then
      wait "$reader"
      cmp -s paper reference || fail "the paper is not the report: $(cmp paper reference)"
    fi
    ;;

  *) echo "unknown case $case_name" >&2; exit 2 ;;
esac
echo "ok ($case_name)"
