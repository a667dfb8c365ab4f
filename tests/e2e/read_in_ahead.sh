#!/usr/bin/env bash
# While the operator answers the form, the table, its memo file and the index are read into
# memory once the index is named (the open in index order reads them whole), and not before: a
# table printed without an index is read as it prints.
# Usage: read_in_ahead.sh PROGRAM DEMO_DIR
E2E_DEMO=$2
source "$(dirname "$0")/lib.sh"
program=$1

e2e_copy_demo
files=("$E2E_DIR/CUSTOMER.DBF" "$E2E_DIR/CUSTOMER.DBT" "$E2E_DIR/CUSTNAME.NTX")
# `page_cache.py drop FILE...` drops the files from the page cache; `page_cache.py held FILE...`
# prints how many of their pages are in it, then how many they have.
cat >"$E2E_DIR/page_cache.py" <<'PY'
import ctypes, mmap, os, sys
libc = ctypes.CDLL(None, use_errno=True)
libc.mmap.restype = ctypes.c_void_p
libc.mmap.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                      ctypes.c_long]
held = total = 0
for path in sys.argv[2:]:
    fd = os.open(path, os.O_RDONLY)
    if sys.argv[1] == "drop":
        os.fsync(fd)
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    else:
        size = os.fstat(fd).st_size
        pages = (size + mmap.PAGESIZE - 1) // mmap.PAGESIZE
        at = libc.mmap(None, size, mmap.PROT_READ, mmap.MAP_SHARED, fd, 0)
        vector = (ctypes.c_ubyte * pages)()
        if libc.mincore(ctypes.c_void_p(at), ctypes.c_size_t(size), vector) != 0:
            sys.exit("mincore failed")
        libc.munmap(ctypes.c_void_p(at), ctypes.c_size_t(size))
        held += sum(v & 1 for v in vector)
        total += pages
    os.close(fd)
print(held, total)
PY
held() { python3 "$E2E_DIR/page_cache.py" held "${files[@]}"; }

python3 "$E2E_DIR/page_cache.py" drop "${files[@]}" >/dev/null
read -r in _ < <(held)
[ "$in" = 0 ] || { echo "SKIP: this file system keeps its files in memory"; exit 0; }

e2e_start "$E2E_DIR/report.txt" "$program"
e2e_wait_for "Enter File names"
e2e_type CUSTOMER
e2e_keys Enter
sleep 1
read -r in _ < <(held)
[ "$in" = 0 ] || fail "$in pages read in before an index was named"
e2e_type CUSTNAME
e2e_keys Enter
for _ in $(seq 100); do
  read -r in all < <(held)
  [ "$in" = "$all" ] && break
  sleep 0.1
done
[ "$in" = "$all" ] || fail "only $in of the $all pages read in once the index was named"
e2e_keys Escape
status=$(e2e_wait_status)
[ "$status" = 0 ] || fail "exit status $status"
[ ! -s "$E2E_DIR/.stderr" ] || fail "unexpected standard error: $(cat "$E2E_DIR/.stderr")"
echo "ok"
