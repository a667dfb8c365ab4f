#!/usr/bin/python3
# Cross-check of the code-page conversion: tables whose text holds every byte from 0x80 to 0xFF,
# with the language-driver byte (header byte 29) set for code pages 437, 850 and 1252, converted
# into UTF-8 by charset_dump and decoded by python3-dbfread and python3-dbf from the same file.
# A byte that a code page leaves undefined is '?' for us and an error (or U+FFFD) for a peer.
#   charset_check.py CHARSET_DUMP WORKDIR
# Exit 77 when neither peer library is installed.
import os
import re
import struct
import subprocess
import sys

SKIP = 77

# Code page, language-driver byte, table name.
TABLES = [(437, 0x01, 'T437'), (850, 0x02, 'T850'), (1252, 0x03, 'T1252')]
# Every code page ZEP converts from; each is also read from the 437 table by the setting.
CODE_PAGES = [437, 737, 850, 852, 857, 860, 861, 863, 865, 866, 874,
              1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257]

FIELDS = [('TEXT', 70), ('WORD', 12)]
RECORDS = [
    (bytes(range(0x80, 0xC0)) + b'|end', b'\x81\x84\x8e\x99'),
    (bytes(range(0xC0, 0x100)) + b'|end', b'\xe1\xa4\x9a\x9b'),
    (bytes(range(0x00, 0x20)) + b'\x7f|end', b'plain'),
    (b'M\x81ller Stra\xe1e \x84\x94\x81 \x8e\x99\x9a \x9b\x9c\x9d \x80\x8d\x9e|end', b'\x9d\x90\x8f'),
    (b'Plain ASCII 0123456789 !"#$%&\'()*+,-./:;<=>?@[\\]^_`{|}~', b'x'),
]


def write_table(path, driver):
    record_length = 1 + sum(length for _, length in FIELDS)
    header_length = 32 + 32 * len(FIELDS) + 1
    head = struct.pack('<B3BIHH', 0x03, 124, 1, 1, len(RECORDS), header_length, record_length)
    head = head.ljust(29, b'\0') + bytes([driver]) + b'\0\0'
    out = bytearray(head)
    for name, length in FIELDS:
        out += name.encode().ljust(11, b'\0') + b'C' + b'\0' * 4 + bytes([length, 0])
        out += b'\0' * 14
    out += b'\r'
    for values in RECORDS:
        out += b' '
        for (_, length), value in zip(FIELDS, values):
            out += value.ljust(length, b' ')
    out += b'\x1a'
    with open(path, 'wb') as f:
        f.write(out)


def unescape(text):
    return re.sub(r'\\x([0-9A-F]{2})', lambda m: chr(int(m.group(1), 16)), text)


def dump(tool, work, name, code_page=None):
    args = [tool] + (['--codepage', str(code_page)] if code_page else []) + [name]
    lines = subprocess.run(args, cwd=work, check=True, capture_output=True,
                           encoding='utf-8').stdout.split('\n')[:-1]
    records = [[unescape(p).rstrip(' ') for p in line.split('\t')[1:]] for line in lines[1:]]
    return lines[0], records


def peer_text(value):
    """A peer's decoded text as we print it: a byte it could not decode is '?'."""
    return value.replace('\ufffd', '?').rstrip(' ')


def dbfread_records(path, encoding):
    import dbfread
    table = dbfread.DBF(path, encoding=encoding, char_decode_errors='replace')
    return [[peer_text(record[name]) for name, _ in FIELDS] for record in table]


def python_dbf_records(path):
    """python3-dbf reads the code page from byte 29; None for a field it cannot decode."""
    import dbf
    table = dbf.Table(path)
    table.open(dbf.READ_ONLY)
    rows = []
    try:
        for record in table:
            row = []
            for name, _ in FIELDS:
                try:
                    row.append(peer_text(record[name.lower()]))
                except UnicodeDecodeError:
                    row.append(None)
            rows.append(row)
        return table.codepage.name, rows
    finally:
        table.close()


def differences(label, ours, theirs):
    problems = []
    for number, (a, b) in enumerate(zip(ours, theirs), start=1):
        for field, (x, y) in enumerate(zip(a, b)):
            if y is not None and x != y:
                at = next(i for i in range(min(len(x), len(y)) + 1) if x[i:i + 1] != y[i:i + 1])
                problems.append('%s: record %d field %s: ours %r, peer %r' % (
                    label, number, FIELDS[field][0], x[at:at + 6], y[at:at + 6]))
    if len(ours) != len(theirs):
        problems.append('%s: %d records, peer %d' % (label, len(ours), len(theirs)))
    return problems


def main():
    tool, work = sys.argv[1], sys.argv[2]
    peers = []
    for module in ('dbfread', 'dbf'):
        try:
            __import__(module)
            peers.append(module)
        except ImportError:
            pass
    if not peers:
        return SKIP
    problems = []
    checks = 0
    for code_page, driver, name in TABLES:
        path = os.path.join(work, name + '.DBF')
        write_table(path, driver)
        first, ours = dump(tool, work, name)
        if first != 'codepage %d' % code_page:
            problems.append('%s: %r from byte 29 = 0x%02X' % (name, first, driver))
        if 'dbfread' in peers:
            # No encoding given: dbfread takes it from byte 29 as well.
            problems += differences(name + ' dbfread', ours, dbfread_records(path, None))
            checks += 1
        if 'dbf' in peers:
            peer_code_page, rows = python_dbf_records(path)
            if peer_code_page != 'cp%d' % code_page:
                problems.append('%s: python3-dbf reads it as %s' % (name, peer_code_page))
            # Strict decoding fails on undefined bytes: those fields must hold '?' for us.
            for a, b in zip(ours, rows):
                for x, y in zip(a, b):
                    if y is None and '?' not in x:
                        problems.append('%s: python3-dbf cannot decode %r' % (name, x))
            problems += differences(name + ' python3-dbf', ours, rows)
            checks += 1
    if 'dbfread' in peers:
        path = os.path.join(work, 'T437.DBF')
        for code_page in CODE_PAGES:
            first, ours = dump(tool, work, 'T437', code_page)
            if first != 'codepage %d' % code_page:
                problems.append('--codepage %d: %r' % (code_page, first))
            problems += differences('T437 as cp%d' % code_page, ours,
                                    dbfread_records(path, 'cp%d' % code_page))
            checks += 1
    for p in problems:
        print(p)
    print('%d comparisons with %s, %d differences' % (checks, ' and '.join(peers), len(problems)))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
