#!/bin/bash
# Runs the console probe in a detached tmux session (80 x 25 unless the case says otherwise)
# and checks what the real terminal shows and how it is left.
# Usage: console_test.sh CASE PROBE
set -u
case_name=$1
probe=$2
work=$(mktemp -d)
sock="zep-console-$case_name-$$"

T() { tmux -L "$sock" -f /dev/null "$@"; }
cleanup() { T kill-server 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

fail() {
  echo "FAIL ($case_name): $*"
  echo "--- pane:"
  T capture-pane -p -t zep 2>/dev/null
  exit 1
}
pane() { T capture-pane -p -t zep; }
# Polls until the pane shows the text; a generous limit, not a timing check.
wait_for() {
  for _ in $(seq 200); do
    pane | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "the pane never showed: $1"
}
wait_file() {
  for _ in $(seq 200); do
    [ -s "$1" ] && return 0
    sleep 0.05
  done
  fail "no file $1"
}

# The pane runs the probe between two markers, then records how the terminal was left.
cat > "$work/run.sh" <<SCRIPT
[ -n "\${PROBE_TERM:-}" ] && export TERM=\$PROBE_TERM
echo BEFORE-PROBE
"$probe" "$work/pid" 2> "$work/stderr"
echo "\$?" > "$work/status.tmp"
stty -a > "$work/stty"
grep flags /proc/self/fdinfo/0 > "$work/flags"
mv "$work/status.tmp" "$work/status"
echo AFTER-PROBE
sleep 600
SCRIPT

start() {  # width height [TERM [locale]]
  local locale=${4:-C.UTF-8}
  T new-session -d -s zep -x "$1" -y "$2" -e LANG="$locale" -e LC_ALL="$locale" \
    -e PROBE_TERM="${3:-}" "bash $work/run.sh" || fail "tmux did not start"
}

# For job control: an interactive shell in the pane (dash, which leaves the terminal's modes as
# a stopped job left them, so that what the probe put back is what the shell sees), with the
# probe started from its prompt.
start_shell() {
  T new-session -d -s zep -x 80 -y 25 -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 \
    "env PS1='$ ' ENV= dash -i" || fail "tmux did not start"
  wait_for '$'
}
shell() {  # command line, typed at the prompt
  T send-keys -t zep -l "$1"
  T send-keys -t zep Enter
}
# The pane's screen and modes: alternate screen, cursor shown, cursor keys and keypad in
# application mode.
pane_modes() { T display -p -t zep '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}'; }
# The terminal as the shell had it: its modes (stty -a), the normal screen with the shell's
# lines, the cursor shown, no application keypad.
check_shells_terminal() {  # name of the stty record to compare
  rm -f "$work/$1"
  shell "stty -a > $work/$1.tmp && mv $work/$1.tmp $work/$1"
  wait_file "$work/$1"
  cmp -s "$work/stty-before" "$work/$1" ||
    fail "stty -a differs from before the probe: $(diff "$work/stty-before" "$work/$1" | tr '\n' ' ')"
  [ "$(pane_modes)" = "0 1 0 0" ] || fail "screen, cursor or keypad not as before: $(pane_modes)"
  pane | grep -qF "PROBE TITLE" && fail "the probe's screen is still shown"
  return 0
}

# After the probe ended: its status, the terminal back in cooked mode with echo, O_ASYNC off,
# the probe's screen gone (the alternate screen left).
check_restored() {  # expected-status
  wait_file "$work/status"
  [ "$(cat "$work/status")" = "$1" ] || fail "exit status $(cat "$work/status"), expected $1"
  grep -qw -- '-icanon' "$work/stty" && fail "icanon still off"
  grep -qw -- '-echo' "$work/stty" && fail "echo still off"
  grep -qw -- 'icanon' "$work/stty" || fail "no icanon in stty -a"
  local flags
  flags=$(awk '{print $2}' "$work/flags")
  (( (8#$flags & 8#20000) == 0 )) || fail "O_ASYNC left on standard input ($flags)"
  wait_for AFTER-PROBE
  pane | grep -qF "PROBE TITLE" && fail "the probe's screen is still shown"
  pane | grep -qF BEFORE-PROBE || fail "the shell's screen was not put back"
}

case "$case_name" in
  keys)
    start 80 25 "${ZEP_TEST_TERM:-}"
    wait_for READY
    n=0
    # tmux key name, then the program's key code.
    while read -r name code; do
      n=$((n + 1))
      T send-keys -t zep "$name"
      wait_for "N=$n KEY=$code."
    done <<KEYS
F1 28
F2 -1
F3 -2
F5 -4
F8 -7
F10 -9
Up 5
Down 24
Left 19
Right 4
Home 1
End 6
IC 22
DC 7
PPage 18
NPage 3
C-PPage 31
C-NPage 30
C-Home 29
C-End 23
Escape 27
Enter 13
BSpace 8
Tab 9
C-a 1
C-c 3
C-s 19
x 120
KEYS
    # Bytes as other terminals send them (the Linux console's function keys, rxvt's Home and its
    # Ctrl forms, vt100's keypad Enter), each followed by a key of its own: no byte of a sequence
    # may arrive as a key (the count would be one ahead).
    while read -r code bytes; do
      n=$((n + 1))
      # shellcheck disable=SC2086
      T send-keys -t zep -H $bytes
      wait_for "N=$n KEY=$code."
      n=$((n + 1))
      T send-keys -t zep x
      wait_for "N=$n KEY=120."
    done <<'BYTES'
28 1b 5b 5b 41
-1 1b 5b 5b 42
-2 1b 5b 5b 43
-3 1b 5b 5b 44
-4 1b 5b 5b 45
1 1b 5b 37 7e
23 1b 5b 38 5e
13 1b 4f 4d
BYTES
    T send-keys -t zep q
    check_restored 0
    ;;
  glyphs)
    start 80 25
    wait_for READY
    screen=$(pane)
    for glyph in "╔════" "╗" "╚" "╝" "║" "┌────" "┐" "└" "┘" "│" "█▒─═☺⌂"; do
      grep -qF -- "$glyph" <<<"$screen" || fail "glyph $glyph not shown"
    done
    T send-keys -t zep q
    check_restored 0
    ;;
  colours)
    for term in screen tmux-256color; do
      T kill-server 2>/dev/null
      sock="zep-console-$case_name-$term-$$"
      rm -f "$work/status"
      start 80 25 "$term"
      wait_for READY
      rows=$(T capture-pane -p -e -t zep)
      # Row 0 black on light grey, row 8 bright white on blue, row 9 yellow on red.
      sed -n 1p <<<"$rows" | grep -qE $'\e\\[[0-9;]*(30|40)[;m].*PROBE|\e\\[[0-9;]*47[;m]' ||
        fail "$term: title not black on light grey: $(sed -n 1p <<<"$rows" | cat -v)"
      sed -n 9p <<<"$rows" | grep -qE $'\e\\[[0-9;]*44[;m]' || fail "$term: no blue background: $(sed -n 9p <<<"$rows" | cat -v)"
      sed -n 9p <<<"$rows" | grep -qE $'\e\\[[0-9;]*(1|97)[;m]' || fail "$term: white not bright: $(sed -n 9p <<<"$rows" | cat -v)"
      sed -n 10p <<<"$rows" | grep -qE $'\e\\[[0-9;]*41[;m]' || fail "$term: no red background"
      sed -n 10p <<<"$rows" | grep -qE $'\e\\[[0-9;]*(33|93)[;m]' || fail "$term: no yellow"
      T send-keys -t zep q
      check_restored 0
    done
    ;;
  poll)
    # Keys that mean nothing to the program, typed together with Esc: the raw take still
    # finds the Esc behind them without another key arriving.
    start 80 25
    wait_for READY
    T send-keys -t zep p
    wait_for POLLING
    T send-keys -t zep x
    wait_for "N=2 RAW=120."
    T send-keys -t zep F12 Escape
    wait_for "N=3 RAW=27."
    T send-keys -t zep q
    wait_for "N=4 RAW=113."
    T send-keys -t zep q
    check_restored 0
    ;;
  plain)
    # A locale without UTF-8 on a terminal without colours: line characters from the terminal's
    # line-drawing set, other glyphs as '?', no byte above 127, the N/W title in reverse video.
    start 80 25 xterm-mono C
    wait_for READY
    screen=$(pane)
    LC_ALL=C grep -q $'[\x80-\xff]' <<<"$screen" && fail "a non-ASCII byte reached the terminal"
    sed -n 5p <<<"$screen" | grep -qF "qq??" || fail "glyphs without a fallback: $(sed -n 5p <<<"$screen")"
    T capture-pane -p -e -t zep | sed -n 1p | grep -qF $'\e[7mPROBE TITLE' ||
      fail "title not in reverse video"
    T send-keys -t zep q
    check_restored 0
    ;;
  normal_end)
    start 80 25
    wait_for READY
    T send-keys -t zep q
    check_restored 0
    ;;
  error_stop)
    start 80 25
    wait_for READY
    T send-keys -t zep e
    check_restored 1
    grep -qF "Proc PROBE line 7, test error" "$work/stderr" || fail "no message on standard error"
    ;;
  sigterm)
    start 80 25
    wait_for READY
    wait_file "$work/pid"
    kill -TERM "$(cat "$work/pid")"
    check_restored 143
    ;;
  small)
    # Keys typed under the notice (Ctrl-C too, which ends a form) wait for the screen, and arrive
    # in order once it is big enough.
    start 60 20
    wait_for "ZEP needs a terminal of at least 80 x 25"
    wait_for "Esc or F3 leaves"
    pane | grep -qF "PROBE TITLE" && fail "the screen is drawn on a small terminal"
    T send-keys -t zep x C-c
    T resize-window -t zep -x 70 -y 25
    wait_for "Esc or F3 leaves"
    T send-keys -t zep y
    T resize-window -t zep -x 80 -y 25
    wait_for "PROBE TITLE"
    wait_for "N=3 KEY=121."
    T send-keys -t zep q
    check_restored 0
    ;;
  small_leave)
    # Esc and F3 under the notice end the probe as they end the form: status 0, all put back.
    for leave in Escape F3; do
      T kill-server 2>/dev/null
      sock="zep-console-$case_name-$leave-$$"
      rm -f "$work/status"
      start 60 20
      wait_for "Esc or F3 leaves"
      T send-keys -t zep "$leave"
      check_restored 0
    done
    ;;
  suspend)
    # Ctrl-Z from the shell's job control: the terminal as the shell had it while stopped, the
    # probe's screen again on fg, and the probe goes on where it was.
    start_shell
    shell "stty -a > $work/stty-before"
    wait_file "$work/stty-before"
    shell "$probe $work/pid 2> $work/stderr"
    wait_for READY
    T send-keys -t zep x
    wait_for "N=1 KEY=120."
    [ "$(pane_modes)" = "1 0 1 1" ] || fail "the probe's screen and keypad not taken: $(pane_modes)"
    T send-keys -t zep C-z
    wait_for Stopped
    check_shells_terminal stty-stopped
    shell fg
    wait_for "PROBE TITLE"
    wait_for "N=1 KEY=120."
    [ "$(pane_modes)" = "1 0 1 1" ] || fail "the probe's screen and keypad not taken again: $(pane_modes)"
    T send-keys -t zep y
    wait_for "N=2 KEY=121."
    # A stop from outside (SIGSTOP) puts nothing back, but the return from it draws the screen
    # again over what the shell wrote meanwhile.
    kill -STOP "$(cat "$work/pid")"
    wait_for Stopped
    T send-keys -t zep -l fg
    T send-keys -t zep C-j  # the modes are still the probe's: no CR to NL
    for _ in $(seq 100); do pane | grep -qF Stopped || break; sleep 0.05; done
    pane | grep -qF Stopped && fail "the screen was not drawn again after SIGSTOP and fg"
    wait_for "N=2 KEY=121."
    T send-keys -t zep z
    wait_for "N=3 KEY=122."
    T send-keys -t zep q
    wait_for '$'
    shell "echo \$? > $work/status"
    wait_file "$work/status"
    [ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status"), expected 0"
    check_shells_terminal stty-after
    ;;
  quit)
    # Ctrl-\ quits (SIGQUIT), with the terminal put back first.
    start_shell
    shell "stty -a > $work/stty-before"
    wait_file "$work/stty-before"
    shell "$probe $work/pid 2> $work/stderr"
    wait_for READY
    T send-keys -t zep 'C-\'
    shell "echo \$? > $work/status"
    wait_file "$work/status"
    [ "$(cat "$work/status")" = 131 ] || fail "exit status $(cat "$work/status"), expected 131"
    check_shells_terminal stty-after
    ;;
  *)
    fail "unknown case"
    ;;
esac
echo "ok ($case_name)"
