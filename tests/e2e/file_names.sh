#!/usr/bin/env bash
# Users' file names on a real terminal: long names, UTF-8 names, a name that is not UTF-8, names
# the screen cannot show, names differing only in case and names wider than the list's column are
# listed as the screen shows them, typed as listed, found, printed with their own memo file,
# remembered in ZEP.MEM and offered again.
# Usage: file_names.sh PROGRAM NAME_TABLES
source "$(dirname "$0")/lib.sh"
program=$1
cd "$E2E_DIR"
"$2"

# The program on a fresh terminal, at its form.
start() {
  rm -f .status report.txt
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
  E2E_SOCKET="$E2E_SOCKET-x"
  e2e_start "$E2E_DIR/report.txt" "$program"
  e2e_wait_for "Enter File names"
}

# One run; KEYS are send-keys words, "=text" typed literally.
run() {  # keys...
  start
  for key in "$@"; do
    case "$key" in
      =*) e2e_type "${key#=}" ;;
      *) e2e_keys "$key" ;;
    esac
  done
  local status
  status=$(e2e_wait_status)
  [ "$status" = 0 ] || fail "exit status $status for $*"
  e2e_check_terminal_restored
  [ ! -s .stderr ] || fail "standard error for $*: $(cat .stderr)"
}

# The paper holds the record of TABLE and its own memo, and no other memo.
printed() {  # table
  grep -aqF "$1  " report.txt || fail "the record of $1 is not on the paper"
  grep -aqF "memo of $1" report.txt || fail "the memo of $1 is not on the paper"
  [ "$(grep -ac 'memo of ' report.txt)" = 1 ] || fail "another memo on the paper of $1"
}

# ZEP.MEM remembers the table name TEXT (code page 437 bytes, given as printf escapes) whole,
# padded to eight when shorter: a value stands between the zeros that end its record's header
# and its own final NUL.
remembered() {  # text
  local text
  text=$(LC_ALL=C printf '%-8s' "$(printf "$1")")
  LC_ALL=C grep -aqF "MS_DBF" ZEP.MEM || fail "no ZEP.MEM"
  LC_ALL=C tr '\0' '\n' <ZEP.MEM | LC_ALL=C grep -aqxF "$text" ||
    fail "ZEP.MEM does not remember \"$1\": $(od -c ZEP.MEM)"
}

# The list, as the screen shows it: sorted, cut at the column with a final '»' (no index list
# beside it, and the pane without trailing blanks).
start
screen=$(e2e_screen)
row=4
for shown in "CUST.dbf" "Cust.DBF" "LLLLLLLLLLLL»" "café.dbf" "caf?.dbf" "custom.dbf" \
             "customers.dbf" "verylongtabl»" "??.dbf"; do
  line=$(sed -n "$((row + 1))p" <<<"$screen")
  [ "${line:50}" = "$shown" ] || fail "row $row of the list shows \"${line:50}\", not \"$shown\""
  row=$((row + 1))
done
e2e_keys Escape
e2e_wait_status >/dev/null

# Typed as shown (a full field of 64 moves on by itself), found, printed, remembered.
long=$(printf 'L%.0s' $(seq 60))ONG6
while IFS='|' read -r typed table memory; do
  keys=("=$typed")
  [ ${#typed} -lt 64 ] && keys+=(Enter)
  rm -f ZEP.MEM  # a blank field to type into
  run "${keys[@]}" Enter Enter
  printed "$table"
  remembered "$memory"
done <<CASES
customers|customers.dbf|customers
café|café.dbf|caf\x82
caf?|caf$(printf '\xe9').dbf|caf?
??|日本.dbf|??
CUST.dbf|CUST.dbf|CUST.dbf
Cust|Cust.DBF|Cust
verylongtablename|verylongtablename.dbf|verylongtablename
$long|$long.DBF|$long
CASES

# Read back: the remembered name is offered and F8 prints the same table again.
rm -f ZEP.MEM
run "=café" Enter Enter Enter
run F8
printed "café.dbf"
echo "ok"
