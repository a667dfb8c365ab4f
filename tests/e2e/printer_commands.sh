#!/usr/bin/env bash
# Printer commands that do not take the report, on a real terminal: none may make the report pass
# for printed, keep the program waiting once it gave the command up, or fail without saying why.
#   true     reads nothing and exits: not ready; Y starts it again, N ends with status 1
#   sleep    reads nothing and runs on: Esc is answered meanwhile; after the timeout not ready;
#            N ends within seconds and the command's process group is ended
#   head     reads a little of a report larger than a pipe and exits: not ready, Y resends from
#            the first byte it did not read
#   exit3    reads everything, complains and exits 3: "printer error", with its words
#   cancel   reads slowly, and the report is cancelled: the command gets to read the lines it
#            holds, then the final line end, and is not cut off (exit 0, nothing on standard
#            error, the paper whole lines and the final CR LF)
# Each ending's standard error holds the program's line and the command's account.
# Usage: printer_commands.sh CASE PROGRAM DEMO_DIR
case_name=$1
E2E_DEMO=$3
source "$(dirname "$0")/lib.sh"
program=$2
e2e_copy_demo

# Answers every "printer not ready" prompt with Y, COUNT times, then with N.
answer_prompts() {  # count
  local left=$1
  for _ in $(seq 600); do
    [ -f "$E2E_DIR/.status" ] && return 0
    if e2e_screen | grep -qF "Retry? (Y/N)"; then
      e2e_screen | grep -qF "printer not ready" || fail "a prompt other than printer not ready"
      if [ "$left" -gt 0 ]; then
        e2e_keys Y
        left=$((left - 1))
        # The prompt goes away with Y, until the command fails again.
        for _ in $(seq 10); do e2e_screen | grep -qF "Retry? (Y/N)" || break; sleep 0.1; done
      else
        e2e_keys N
        return 0
      fi
    fi
    sleep 0.1
  done
  fail "no printer prompt"
}

# The program ends within SECONDS (a few: it never waits long for a command it gave up).
expect_end_within() {  # seconds status
  for _ in $(seq $(($1 * 10))); do
    if [ -f "$E2E_DIR/.status" ]; then
      [ "$(cat "$E2E_DIR/.status")" = "$2" ] || fail "exit status $(cat "$E2E_DIR/.status"), expected $2"
      e2e_check_terminal_restored
      return 0
    fi
    sleep 0.1
  done
  fail "the program did not end within $1 seconds"
}

expect_stderr() {  # extended regular expression
  grep -qE -- "$1" "$E2E_DIR/.stderr" || fail "standard error lacks /$1/"
}

start_report() {  # printer table
  e2e_start "$1" "$program"
  e2e_wait_for "Enter File names"
  e2e_type "$2"
  e2e_keys Enter Enter
  e2e_type Y
}

case "$case_name" in
  true)
    start_report '|true' CUSTOMER
    answer_prompts 1
    expect_end_within 10 1
    expect_stderr '^zep: Proc (ZEP|HEADING) line [0-9]+, printer not ready$'
    expect_stderr '^zep: printer command "true" stopped reading before the end of the report and exited with status 0$'
    ;;

  sleep)
    E2E_ENV=ZEP_PRINTER_TIMEOUT=2
    start_report "|echo \$\$ >$E2E_DIR/command.pid; exec sleep 30" CUSTOMER
    e2e_wait_for "PRINTING..."
    # Esc is answered while the command reads nothing; N goes on waiting for it.
    e2e_keys Escape
    e2e_wait_for "Are you sure you want to CANCEL this report? (Y/N)"
    e2e_keys N
    e2e_wait_for "printer not ready"
    e2e_screen | grep -qE '^Percent complete: 0 *$' || fail "the percentage counts bytes nobody read"
    answer_prompts 0
    expect_end_within 8 1
    command=$(cat "$E2E_DIR/command.pid")
    if [ -r "/proc/$command/status" ] && ! grep -q '^State:[[:space:]]*Z' "/proc/$command/status"; then
      fail "the command still runs"
    fi
    expect_stderr '^zep: Proc (ZEP|HEADING) line [0-9]+, printer not ready$'
    expect_stderr '^zep: printer command ".*exec sleep 30" read nothing for 2 seconds and was ended by signal 15 \(Terminated\)$'
    ;;

  head)
    reference=$E2E_DIR/reference
    start_report "$reference" ORDERS
    expect_end_within 30 0
    rm -f "$E2E_DIR/.status"
    tmux -L "$E2E_SOCKET" kill-server
    E2E_SOCKET=$E2E_SOCKET-head
    [ "$(stat -c %s "$reference")" -gt 131072 ] || fail "the report is not larger than a pipe"
    start_report "|head -c 100 >>$E2E_DIR/paper" ORDERS
    answer_prompts 1
    expect_end_within 10 1
    expect_stderr '^zep: printer command "head -c 100 >>.*paper" stopped reading before the end of the report and exited with status 0$'
    # head reads the 100 bytes it prints and no more: the second command got the report from the
    # first byte the first one did not read, so the paper is the report's first 200 bytes.
    head -c 200 "$reference" | cmp -s - "$E2E_DIR/paper" ||
      fail "the paper is not the report's first 200 bytes: $(od -c "$E2E_DIR/paper" | head -n 4)"
    ;;

  exit3)
    start_report '|cat >/dev/null; echo filter: out of paper >&2; exit 3' CUSTOMER
    expect_end_within 20 1
    expect_stderr '^zep: Proc ZEP line [0-9]+, printer error$'
    expect_stderr '^zep: printer command "cat >/dev/null; echo filter: out of paper >&2; exit 3" exited with status 3: filter: out of paper$'
    ;;

  cancel)
    reference=$E2E_DIR/reference
    start_report "$reference" ORDERS
    expect_end_within 30 0
    rm -f "$E2E_DIR/.status"
    tmux -L "$E2E_SOCKET" kill-server
    E2E_SOCKET=$E2E_SOCKET-cancel
    start_report "|python3 $E2E_SLOW_COPY 2048 0.1 >$E2E_DIR/paper" ORDERS
    e2e_wait_for "PRINTING..."
    sleep 1
    e2e_keys Escape
    e2e_wait_for "Are you sure you want to CANCEL this report? (Y/N)"
    e2e_keys Y
    expect_end_within 60 0
    [ ! -s "$E2E_DIR/.stderr" ] || fail "standard error: $(cat "$E2E_DIR/.stderr")"
    paper=$E2E_DIR/paper
    [ "$(tail -c 2 "$paper" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "no final CR LF"
    head -c -2 "$paper" >"$E2E_DIR/begun"
    size=$(stat -c %s "$E2E_DIR/begun")
    [ "$size" -lt "$(stat -c %s "$reference")" ] || fail "the whole report printed"
    cmp -s "$E2E_DIR/begun" <(head -c "$size" "$reference") || fail "not the report's beginning"
    [ "$(tail -c +"$((size + 1))" "$reference" | head -c 2 | od -An -c | tr -d ' ')" = '\r\n' ] ||
      fail "a line left unfinished"
    ;;

  *) echo "unknown case $case_name" >&2; exit 2 ;;
esac
echo "ok ($case_name)"
