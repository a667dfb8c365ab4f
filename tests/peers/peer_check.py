#!/usr/bin/python3
# Cross-checks of the table engine against independent Debian readers and writers.
#   peer_check.py python-dbf TABLE_DUMP WORKDIR   tables written by python3-dbf, read by us
#   peer_check.py dbfread TABLE_DUMP FIXTURE_GEN WORKDIR   our fixtures, read by python3-dbfread
# Exit 77 when the peer library is not installed.
import datetime
import os
import re
import subprocess
import sys

SKIP = 77


def unescape(text):
    return re.sub(r'\\x([0-9A-F]{2})', lambda m: chr(int(m.group(1), 16)), text)


def dump(tool, args, cwd):
    out = subprocess.run([tool] + args, cwd=cwd, check=True, capture_output=True,
                         encoding='latin-1').stdout
    lines = out.split('\n')[:-1]
    fields = [f.split(':') for f in lines[0].split('\t')]
    records = []
    for line in lines[1:]:
        parts = [unescape(p) for p in line.split('\t')]
        records.append((int(parts[0]), parts[1:]))
    return fields, records


def normal(field_type, text):
    """Our stored text as the value a peer library gives."""
    if field_type == 'C':
        return text.rstrip(' ')
    if field_type == 'N':
        return None if text.strip() == '' else float(text)
    if field_type == 'D':
        return None if text.strip() == '' else datetime.date(int(text[:4]), int(text[4:6]),
                                                               int(text[6:]))
    if field_type == 'L':
        return {'T': True, 't': True, 'Y': True, 'y': True,
                'F': False, 'f': False, 'N': False, 'n': False}.get(text)
    return text


def peer_normal(field_type, value):
    if isinstance(value, bytes):
        value = value.decode('latin-1')
    if isinstance(value, str):
        return value.rstrip(' ') if field_type == 'C' else value
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        return float(value)
    if isinstance(value, datetime.datetime):
        return value.date()
    return value


def compare(fields, records, expected):
    """`expected`: list of (record number, [peer values])."""
    ours = [(r, [normal(f[1], t) for f, t in zip(fields, texts)]) for r, texts in records]
    theirs = [(r, [peer_normal(f[1], v) for f, v in zip(fields, values)]) for r, values in expected]
    if ours != theirs:
        for a, b in zip(ours, theirs):
            if a != b:
                print('first difference:\n ours  ', a, '\n peer  ', b)
                break
        print('record counts: ours', len(ours), 'peer', len(theirs))
        return 1
    print('agree on', len(ours), 'records')
    return 0


def python_dbf(tool, work):
    try:
        import dbf
    except ImportError:
        return SKIP
    path = os.path.join(work, 'FROMPY.DBF')
    table = dbf.Table(path, 'NAME C(12); AMOUNT N(9,2); COUNT N(5,0); WHEN D; PAID L; NOTE M',
                      dbf_type='db3')
    table.open(dbf.READ_WRITE)
    rows = []
    for i in range(1, 41):
        memo = '' if i % 3 else 'note %d\r\nline two of %d' % (i, i)
        if i == 7:
            memo = 'long ' * 600
        when = None if i % 10 == 0 else datetime.date(1980 + i, 1 + i % 12, 1 + i % 28)
        row = ('name %d' % i, (-1) ** i * i * 10.25, i * 3, when, i % 2 == 0, memo)
        table.append(row)
        rows.append(row)
    deleted = {4, 9, 40}
    for i, record in enumerate(table, start=1):
        if i in deleted:
            dbf.delete(record)
    table.close()
    expected = []
    for i, row in enumerate(rows, start=1):
        if i in deleted:
            continue
        expected.append((i, [row[0], float(row[1]), float(row[2]), row[3], row[4], row[5]]))
    fields, records = dump(tool, ['FROMPY'], work)
    types = [f[1] for f in fields]
    if types != ['C', 'N', 'N', 'D', 'L', 'M']:
        print('unexpected field types', types)
        return 1
    return compare(fields, records, expected)


def dbfread_check(tool, gen, work):
    try:
        import dbfread
    except ImportError:
        return SKIP
    subprocess.run([gen], cwd=work, check=True)
    table = dbfread.DBF(os.path.join(work, 'PEER.DBF'), load=True, encoding='latin-1',
                        char_decode_errors='strict')
    deleted_count = len(table.deleted)
    if deleted_count == 0:
        print('fixture has no deleted records')
        return 1
    # dbfread does not give record numbers; the live records come in file order.
    fields, records = dump(tool, ['PEER'], work)
    expected = [(r, [rec[f[0]] if rec[f[0]] is not None or f[1] != 'M' else ''
                     for f in fields]) for (r, _), rec in zip(records, table.records)]
    if len(table.records) != len(records):
        print('live records: ours', len(records), 'peer', len(table.records))
        return 1
    all_fields, all_records = dump(tool, ['--all', 'PEER'], work)
    if len(all_records) != len(table.records) + deleted_count:
        print('all records: ours', len(all_records), 'peer', len(table.records) + deleted_count)
        return 1
    return compare(fields, records, expected)


def main():
    mode = sys.argv[1]
    if mode == 'python-dbf':
        return python_dbf(sys.argv[2], sys.argv[3])
    if mode == 'dbfread':
        return dbfread_check(sys.argv[2], sys.argv[3], sys.argv[4])
    print('unknown mode', mode)
    return 2


if __name__ == '__main__':
    sys.exit(main())
