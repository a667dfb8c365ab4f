# Helpers of the end-to-end tests: one tmux server of its own per test (80 x 25), a scratch
# directory with the demo tables, waiting for screen text, and the program's exit status.
set -euo pipefail

E2E_SOCKET="zep-e2e-$$-${RANDOM}"
E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zep-e2e.XXXXXX")

e2e_cleanup() {
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
  rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

# A printer slower than the program: `python3 $E2E_SLOW_COPY PIECE PAUSE` copies its standard
# input to its standard output byte for byte, at most PIECE bytes at a time, PAUSE seconds after
# each piece.
E2E_SLOW_COPY=$E2E_DIR/slowcopy.py
cat >"$E2E_SLOW_COPY" <<'PY'
import sys, time
piece_bytes, pause = int(sys.argv[1]), float(sys.argv[2])
while True:
    piece = sys.stdin.buffer.read1(piece_bytes)
    if not piece:
        break
    sys.stdout.buffer.write(piece)
    sys.stdout.buffer.flush()
    time.sleep(pause)
PY

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  e2e_screen >&2 || true
  if [ -f "$E2E_DIR/.status" ]; then echo "--- exit status: $(cat "$E2E_DIR/.status")" >&2; fi
  if [ -s "$E2E_DIR/.stderr" ]; then echo "--- standard error:" >&2; cat "$E2E_DIR/.stderr" >&2; fi
  exit 1
}

# Copies the bundled demo tables into the scratch directory.
e2e_copy_demo() {
  cp "$E2E_DEMO"/*.DBF "$E2E_DEMO"/*.DBT "$E2E_DEMO"/*.FPT "$E2E_DEMO"/*.NTX "$E2E_DEMO"/*.NDX \
    "$E2E_DIR"/
}

# Starts PROGRAM on an 80 x 25 terminal, with ZEP_PRINTER set to $1, in WORKDIR (default: the
# scratch directory), with the settings in E2E_ENV ("NAME=value ...") as well. The terminal
# settings before and after the run, the exit status and standard error are kept in the scratch
# directory.
e2e_start() {  # printer program [workdir]
  local printer=$1 program=$2 workdir=${3:-$E2E_DIR}
  cat >"$E2E_DIR/run.sh" <<SCRIPT
cd "$workdir"
stty -g >"$E2E_DIR/.stty-before"
env ${E2E_ENV:-} ZEP_PRINTER='$printer' "$program" 2>"$E2E_DIR/.stderr"
echo \$? >"$E2E_DIR/.status.tmp"
stty -g >"$E2E_DIR/.stty-after"
mv "$E2E_DIR/.status.tmp" "$E2E_DIR/.status"
exec sleep 600
SCRIPT
  tmux -L "$E2E_SOCKET" -f /dev/null new-session -d -s e2e -x 80 -y 25 \
    "env TERM=xterm-256color LANG=C.UTF-8 bash --norc --noprofile $E2E_DIR/run.sh"
}

e2e_screen() { tmux -L "$E2E_SOCKET" capture-pane -p -t e2e; }

e2e_keys() { tmux -L "$E2E_SOCKET" send-keys -t e2e "$@"; }

# Waits (up to 30 s) until the screen shows TEXT.
e2e_wait_for() {
  local text=$1
  for _ in $(seq 300); do
    if e2e_screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  fail "the screen never showed: $text"
}

# Waits (up to 60 s) for the program to end; prints its exit status.
e2e_wait_status() {
  for _ in $(seq 600); do
    if [ -f "$E2E_DIR/.status" ]; then cat "$E2E_DIR/.status"; return 0; fi
    sleep 0.1
  done
  fail "the program did not end"
}

# The terminal settings are as they were before the program started.
e2e_check_terminal_restored() {
  cmp -s "$E2E_DIR/.stty-before" "$E2E_DIR/.stty-after" ||
    fail "terminal settings not restored: $(cat "$E2E_DIR/.stty-before") vs $(cat "$E2E_DIR/.stty-after")"
}

# Types TEXT literally.
e2e_type() { tmux -L "$E2E_SOCKET" send-keys -t e2e -l "$1"; }
