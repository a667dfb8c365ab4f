#!/usr/bin/python3
# Tables of later dialects (FoxPro 2 and Visual FoxPro, with .FPT memo files) written by Debian's
# python3-dbf, and the text the report prints for them, computed here from python3-dbfread's
# reading of the same files by the rules for value text, independently of the C++ code.
#
#   dialect_peers.py write DIR             writes the tables into DIR (emptied first)
#   dialect_peers.py expect DIR [TABLE..]  prints, for every table in DIR (or those named), a line
#                                          "== FILE", then what `table_dump --printed FILE` is to
#                                          print: the listed fields as NAME:TYPE:LENGTH:DECIMALS,
#                                          then per live record its number and the printed text
#                                          of each listed field, tab-separated, escaped as \xHH
#   dialect_peers.py selftest DIR          write, expect, and check the facts about both peers
#                                          and a few printed values worked out by hand
#   dialect_peers.py check TABLE_DUMP DIR  write, then compare `TABLE_DUMP --printed` with expect
#
# ctest runs `selftest` and `check` (dialect_peers.cmake). Exit status 77 when a peer is not
# installed.
import datetime
import decimal
import math
import os
import re
import struct
import subprocess
import sys

SKIP = 77
VISUAL_FOXPRO = (0x30, 0x31, 0x32)
NUMBER = re.compile(rb' *([-+]?)([0-9]*)(?:\.([0-9]*))?')
EMPTY_DATE_TIME = '  /  /     :  :  '


# ---------------------------------------------------------------------------------------------
# Writing with python3-dbf

def long_memo(n):
    return ''.join('line %04d of a long memo\r\n' % i for i in range(n))


def fill(table, rows, deleted=()):
    import dbf
    table.open(dbf.READ_WRITE)
    for row in rows:
        table.append(row)
    for number, record in enumerate(table, start=1):
        if number in deleted:
            dbf.delete(record)
    table.close()


def write_foxpro(work):
    """FoxPro 2 (0xF5): C, N, F, D, L, M (10-character block numbers) and G, FPT blocks of 64."""
    import dbf
    table = dbf.Table(os.path.join(work, 'FOXPRO.DBF'),
                      'NAME C(12); AMOUNT N(10,2); RATE F(9,3); COUNT N(5,0); WHEN D; PAID L; '
                      'NOTE M; PIC G', dbf_type='fp', codepage='cp437', memo_size=64)
    rows = [
        ('first', 12.5, 3.25, 1, datetime.date(2000, 2, 29), True, 'a short memo', b'\x01\x02'),
        ('negative', -12.5, -0.125, -42, datetime.date(1999, 12, 31), False, 'line one\r\nline two',
         b''),
        ('zero', 0, 0, 0, datetime.date(1900, 3, 1), True, '', None),
        ('empty', None, None, None, None, None, None, None),
        ('long memo', 99999.99, 99999.999, 99999, datetime.date(2024, 1, 15), True,
         long_memo(120), b'\x00' * 300),
        ('eof inside', 1.05, 2.675, 7, datetime.date(1970, 1, 1), False,
         'before\x1aafter the end mark', b'\x1a'),
        ('deleted', 5, 5, 5, datetime.date(2001, 1, 1), True, 'not printed', None),
        ('M\u00fcller', -0.01, -0.001, -1, datetime.date(1, 1, 1), None, 'gr\u00fc\u00dfe', None),
        ('   blanks', 1234567.89, 12345.678, 12, datetime.date(9999, 12, 31), True, ' ' * 70, None),
    ]
    fill(table, rows, deleted={7})


def write_visual(work):
    """Visual FoxPro (0x30): C, I, Y, B, T, D, L, M, P, G, nullable fields with _NullFlags,
    FPT blocks of 128 (python3-dbf's default). python3-dbf writes every B with 0 decimals;
    the descriptor of RATIO2 is set to 2 decimals afterwards so that B rounding is exercised."""
    import dbf
    path = os.path.join(work, 'VISUAL.DBF')
    table = dbf.Table(path,
                      'NAME C(10); COUNT I null; PRICE Y; RATIO B; RATIO2 B; STAMP T null; '
                      'WHEN D; PAID L; NOTE M null; PIC P; OBJ G',
                      dbf_type='vfp', codepage='cp1252')
    D = decimal.Decimal
    rows = [
        ('first', 1, D('1.2345'), 0.1, 0.1, datetime.datetime(2000, 1, 1),
         datetime.date(2000, 1, 1), True, 'a memo', b'\x89PNG\r\n\x1a\n', b'ole'),
        ('negative', -1, D('-1.2345'), -2.675, 2.675,
         datetime.datetime(1999, 12, 31, 23, 59, 59, 999000), datetime.date(1999, 12, 31), False,
         'line one\r\nline two', None, None),
        ('zero', 0, D(0), 0.0, -0.0, datetime.datetime(2000, 2, 29, 12, 34, 56, 789000), None,
         None, '', b'', b''),
        ('none', None, None, None, None, None, None, None, None, None, None),
        ('null', dbf.Null, D('0.0001'), 5e-324, 5e-324, dbf.Null, None, True, dbf.Null, None, None),
        ('extremes', 2147483646, D('922337203685477.5807'), 1e19, 1e300,
         datetime.datetime(9999, 12, 31, 23, 59, 59), datetime.date(9999, 12, 31), True,
         long_memo(200), b'\xff' * 1000, None),
        ('minimum', -2147483647, D('-922337203685477.5807'), -1e19, -1e300,
         datetime.datetime(1, 1, 1), datetime.date(1, 1, 1), False, 'x', None, None),
        ('not finite', 7, 1.005, float('nan'), float('inf'), datetime.datetime(1970, 1, 1, 0, 0, 1),
         None, None, 'eof\x1ainside', None, None),
        ('deleted', 8, D(8), 8.0, 8.0, None, None, None, 'not printed', None, None),
        ('halves', -7, D('-0.5'), 2.5, -2.5, datetime.datetime(2024, 2, 29), None, None,
         'caf\u00e9', None, None),
        ('shortest', 123456, D('12.5'), 0.1 + 0.2, 1.005, None, None, None, None, None, None),
    ]
    fill(table, rows, deleted={9})
    with open(path, 'r+b') as f:
        header = f.read(32)
        start = struct.unpack('<H', header[8:10])[0]
        descriptors = f.read(start - 32)
        for at in range(0, len(descriptors) - 32, 32):
            if descriptors[at:at + 11].rstrip(b'\0').upper() == b'RATIO2':
                f.seek(32 + at + 17)
                f.write(b'\x02')


def write_fox_block1(work):
    """FoxPro 2 with an FPT of block size 1 (python3-dbf stores 1 when asked for 0)."""
    import dbf
    table = dbf.Table(os.path.join(work, 'FOXBLK1.DBF'), 'NAME C(6); NOTE M', dbf_type='fp',
                      codepage='cp850', memo_size=0)
    fill(table, [('one', 'first memo'), ('two', ''), ('three', long_memo(30)), ('four', 'z')])


def write_visual_512(work):
    """Visual FoxPro with an FPT of 512-byte blocks."""
    import dbf
    table = dbf.Table(os.path.join(work, 'VIS512.DBF'), 'ID I; NOTE M', dbf_type='vfp',
                      codepage='cp437', memo_size=512)
    fill(table, [(1, 'x' * 504), (2, 'y' * 505), (3, ''), (4, long_memo(3))])


def write(work):
    try:
        import dbf  # noqa: F401
    except ImportError:
        return SKIP
    os.makedirs(work, exist_ok=True)
    for name in os.listdir(work):
        os.remove(os.path.join(work, name))
    write_foxpro(work)
    write_visual(work)
    write_fox_block1(work)
    write_visual_512(work)
    return 0


# ---------------------------------------------------------------------------------------------
# Value text by the report's rules

def escape(data):
    return ''.join('\\x%02X' % b if b < 0x20 or b > 0x7E or b == 0x5C else chr(b) for b in data)


def lay_out(value, length, decimals):
    """A decimal.Decimal rounded half away from zero to `decimals`, right-aligned in `length`;
    asterisks when it does not fit. A value that rounds to zero carries no sign."""
    with decimal.localcontext() as context:
        context.prec = 1000
        rounded = value.quantize(decimal.Decimal(1).scaleb(-decimals),
                                 rounding=decimal.ROUND_HALF_UP)
        if rounded == 0:
            rounded = abs(rounded)
        text = '{:f}'.format(rounded)
    return '*' * length if len(text) > length else text.rjust(length)


def number_text(stored, length, decimals):
    """N and F: as much of a decimal number as the stored text starts with (0 when none)."""
    stored = stored.replace(b'\0', b' ')
    if stored.strip() and stored.strip().strip(b'*') == b'':
        return '*' * length  # a value too wide for the field when it was written
    sign, whole, fraction = NUMBER.match(stored).groups()
    value = decimal.Decimal('%s%s.%s' % ('-' if sign == b'-' else '', (whole or b'0').decode(),
                                         (fraction or b'0').decode()))
    return lay_out(value, length, decimals)


def is_leap(year):
    return year % 4 == 0 and (year % 100 != 0 or year % 400 == 0)


def date_text(stored):
    stored = stored.replace(b'\0', b' ')
    if len(stored) == 8 and stored.isdigit():
        year, month, day = int(stored[:4]), int(stored[4:6]), int(stored[6:])
        days = [31, 29 if is_leap(year) else 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
        if 1 <= month <= 12 and 1 <= day <= days[month - 1]:
            return '%02d/%02d/%02d' % (month, day, year % 100)
    return '  /  /  '


def logical_text(stored):
    return '.T.' if stored.replace(b'\0', b' ')[:1] in (b'T', b't', b'Y', b'y') else '.F.'


def double_text(value, decimals):
    if not math.isfinite(value):
        return '*' * 20
    return lay_out(decimal.Decimal(repr(value)), 20, decimals)  # repr: the shortest round trip


def currency_text(value):
    return lay_out(value, 21, 4)


def date_time_text(value, stored):
    day, milliseconds = struct.unpack('<LL', stored)
    if value is None or day == 0 or milliseconds >= 86400000:
        return EMPTY_DATE_TIME
    return '%02d/%02d/%02d %02d:%02d:%02d' % (value.month, value.day, value.year % 100, value.hour,
                                              value.minute, value.second)


def listed(field, version):
    """The fields the operator sees: not the binary and system ones."""
    if field.type in 'GPWQ0':
        return False
    return field.type != 'B' or version in VISUAL_FOXPRO


def printed(field, version, value, stored):
    t = field.type
    if t in 'NF':
        return number_text(stored, field.length, field.decimal_count).encode('latin-1')
    if t == 'D':
        return date_text(stored).encode('latin-1')
    if t == 'L':
        return logical_text(stored).encode('latin-1')
    if t == 'M':
        return b'' if value is None else value.encode('latin-1')
    if t == 'I':
        assert value == struct.unpack('<i', stored)[0]
        return str(value).rjust(11).encode('latin-1')
    if t == 'Y':
        return currency_text(value).encode('latin-1')
    if t == 'B':
        return double_text(value, field.decimal_count).encode('latin-1')
    if t == 'T':
        return date_time_text(value, stored).encode('latin-1')
    if t == 'V':
        return stored.split(b'\0')[0].ljust(field.length)
    return stored  # C, and type letters read as their stored bytes


def live_numbers(path, header):
    """Record numbers of the live records (deletion flag not '*'), read from the file itself;
    python3-dbfread gives no record numbers."""
    numbers = []
    with open(path, 'rb') as f:
        for n in range(header.numrecords):
            f.seek(header.headerlen + n * header.recordlen)
            flag = f.read(1)
            if flag not in (b' ', b'*'):
                raise ValueError('%s: record %d has deletion flag %r' % (path, n + 1, flag))
            if flag == b' ':
                numbers.append(n + 1)
    return numbers


def expect_table(path):
    import dbfread
    parsed = dbfread.DBF(path, encoding='latin-1', char_decode_errors='strict')
    raw = dbfread.DBF(path, encoding='latin-1', raw=True)
    version = parsed.header.dbversion
    fields = [f for f in parsed.fields if listed(f, version)]
    lines = ['\t'.join('%s:%s:%d:%d' % (f.name.upper(), 'N' if f.type == 'F' else f.type,
                                         f.length, f.decimal_count) for f in fields)]
    records = list(zip(parsed, raw))
    numbers = live_numbers(path, parsed.header)
    if len(numbers) != len(records):
        raise ValueError('%s: %d live records, python3-dbfread read %d'
                         % (path, len(numbers), len(records)))
    for number, (values, stored) in zip(numbers, records):
        texts = [escape(printed(f, version, values[f.name], stored[f.name])) for f in fields]
        lines.append('\t'.join([str(number)] + texts))
    return lines


def tables(work):
    return sorted(n for n in os.listdir(work) if n.upper().endswith('.DBF'))


def expect(work, names=None):
    try:
        import dbfread  # noqa: F401
    except ImportError:
        return SKIP
    for name in names or tables(work):
        print('==', name)
        for line in expect_table(os.path.join(work, name)):
            print(line)
    return 0


# ---------------------------------------------------------------------------------------------
# Self test: what the peers write and read, and values worked out by hand

def header_facts(path):
    with open(path, 'rb') as f:
        data = f.read()
    header_len = struct.unpack('<H', data[8:10])[0]
    n = 0
    while data[32 + 32 * n] != 0x0D:
        n += 1
    memo = path[:-4] + '.FPT'
    block_size = None
    if os.path.exists(memo):
        with open(memo, 'rb') as f:
            block_size = struct.unpack('>H', f.read(8)[6:8])[0]
    return {'version': data[0], 'code page': data[29], 'extra header': header_len - 33 - 32 * n,
            'fpt block size': block_size, 'ends with 1A': data[-1] == 0x1A}


FACTS = {
    'FOXPRO.DBF': {'version': 0xF5, 'code page': 0x01, 'extra header': 263, 'fpt block size': 64,
                   'ends with 1A': False},
    'VISUAL.DBF': {'version': 0x30, 'code page': 0x03, 'extra header': 263,
                   'fpt block size': 128, 'ends with 1A': False},
    'FOXBLK1.DBF': {'version': 0xF5, 'code page': 0x02, 'extra header': 263, 'fpt block size': 1,
                    'ends with 1A': False},
    'VIS512.DBF': {'version': 0x30, 'code page': 0x01, 'extra header': 263,
                   'fpt block size': 512, 'ends with 1A': False},
}

# (table, record number, field name, printed text), each worked out by hand from the values
# written above.
BY_HAND = [
    ('FOXPRO.DBF', 1, 'AMOUNT', '     12.50'),
    ('FOXPRO.DBF', 2, 'RATE', '   -0.125'),
    ('FOXPRO.DBF', 4, 'AMOUNT', '      0.00'),  # None is stored as blanks: 0
    ('FOXPRO.DBF', 4, 'WHEN', '  /  /  '),
    ('FOXPRO.DBF', 4, 'PAID', '.F.'),  # None is stored as '?'
    ('FOXPRO.DBF', 6, 'AMOUNT', '      1.05'),
    ('FOXPRO.DBF', 6, 'RATE', '    2.675'),
    ('FOXPRO.DBF', 6, 'NOTE', 'before\\x1Aafter the end mark'),  # an FPT memo has no end mark
    ('FOXPRO.DBF', 8, 'NAME', 'M\\x81ller      '),  # code page 437 bytes, as stored
    ('FOXPRO.DBF', 8, 'WHEN', '01/01/01'),
    ('VISUAL.DBF', 1, 'RATIO', '                   0'),  # B with 0 decimals
    ('VISUAL.DBF', 1, 'RATIO2', '                0.10'),
    ('VISUAL.DBF', 1, 'STAMP', '01/01/00 00:00:00'),
    ('VISUAL.DBF', 2, 'PRICE', '              -1.2345'),
    ('VISUAL.DBF', 2, 'RATIO', '                  -3'),  # -2.675 to 0 decimals
    ('VISUAL.DBF', 2, 'RATIO2', '                2.68'),  # shortest text 2.675, half up
    ('VISUAL.DBF', 2, 'STAMP', '12/31/99 23:59:59'),
    ('VISUAL.DBF', 3, 'RATIO2', '                0.00'),  # -0.0
    ('VISUAL.DBF', 3, 'STAMP', '02/29/00 12:34:56'),
    ('VISUAL.DBF', 4, 'COUNT', '          0'),  # None is stored as 0
    ('VISUAL.DBF', 4, 'STAMP', EMPTY_DATE_TIME),
    ('VISUAL.DBF', 5, 'COUNT', '          0'),  # a null prints as stored
    ('VISUAL.DBF', 5, 'RATIO2', '                0.00'),  # 5e-324
    ('VISUAL.DBF', 6, 'COUNT', ' 2147483646'),
    ('VISUAL.DBF', 6, 'PRICE', ' 922337203685477.5807'),
    ('VISUAL.DBF', 6, 'RATIO', '10000000000000000000'),
    ('VISUAL.DBF', 6, 'RATIO2', '*' * 20),  # 1e300
    ('VISUAL.DBF', 7, 'PRICE', '-922337203685477.5807'),
    ('VISUAL.DBF', 7, 'RATIO', '*' * 20),  # -1e19 needs 21 characters
    ('VISUAL.DBF', 7, 'STAMP', '01/01/01 00:00:00'),
    ('VISUAL.DBF', 8, 'PRICE', '               1.0049'),  # python3-dbf cuts 1.005 * 10000
    ('VISUAL.DBF', 8, 'RATIO', '*' * 20),  # NaN
    ('VISUAL.DBF', 8, 'NOTE', 'eof\\x1Ainside'),
    ('VISUAL.DBF', 10, 'PRICE', '              -0.5000'),
    ('VISUAL.DBF', 10, 'RATIO', '                   3'),
    ('VISUAL.DBF', 10, 'RATIO2', '               -2.50'),
    ('VISUAL.DBF', 10, 'NOTE', 'caf\\xE9'),
    ('VISUAL.DBF', 11, 'RATIO', '                   0'),
    ('VISUAL.DBF', 11, 'RATIO2', '                1.01'),  # 1.005: shortest text, half up
    ('VIS512.DBF', 3, 'NOTE', ''),
]


def write_for_reading(work):
    """Writes the tables; 0 when python3-dbfread is there to read them, else SKIP."""
    status = write(work)
    if status:
        return status
    try:
        import dbfread  # noqa: F401
    except ImportError:
        return SKIP
    return 0


def selftest(work):
    status = write_for_reading(work)
    if status:
        return status
    failures = []
    blocks = {}
    for name in tables(work):
        facts = header_facts(os.path.join(work, name))
        for key, want in FACTS.get(name, {}).items():
            if facts[key] != want:
                failures.append('%s: %s is %r, not %r' % (name, key, facts[key], want))
        blocks[name] = expect_table(os.path.join(work, name))
    if sorted(blocks) != sorted(FACTS):
        failures.append('tables written: %s' % sorted(blocks))
    for name, number, field, want in BY_HAND:
        lines = blocks.get(name, [''])
        columns = [c.split(':')[0] for c in lines[0].split('\t')]
        rows = {int(line.split('\t')[0]): line.split('\t')[1:] for line in lines[1:]}
        got = rows.get(number, [None] * len(columns))[columns.index(field)]
        if got != want:
            failures.append('%s record %d %s: %r, not %r' % (name, number, field, got, want))
    if 'PIC' in blocks.get('VISUAL.DBF', [''])[0] or '_NULLFLAGS' in blocks['VISUAL.DBF'][0]:
        failures.append('binary or system fields listed: %s' % blocks['VISUAL.DBF'][0])
    for failure in failures:
        print(failure)
    print('%d tables, %d values checked by hand, %d failures'
          % (len(blocks), len(BY_HAND), len(failures)))
    return 1 if failures else 0


def check(tool, work):
    status = write_for_reading(work)
    if status:
        return status
    differences = 0
    for name in tables(work):
        want = expect_table(os.path.join(work, name))
        out = subprocess.run([tool, '--printed', name], cwd=work, capture_output=True,
                             encoding='latin-1')
        got = out.stdout.split('\n')[:-1]
        if out.returncode != 0 or got != want:
            differences += 1
            print('%s: table_dump exit %d %s' % (name, out.returncode, out.stderr.strip()))
            for g, w in zip(got + [''] * len(want), want + [''] * len(got)):
                if g != w:
                    print(' engine', g, '\n peer  ', w)
                    break
        else:
            print('%s: agree on %d records' % (name, len(want) - 1))
    return 1 if differences else 0


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else ''
    if mode == 'write' and len(sys.argv) == 3:
        return write(sys.argv[2])
    if mode == 'expect' and len(sys.argv) >= 3:
        return expect(sys.argv[2], sys.argv[3:])
    if mode == 'selftest' and len(sys.argv) == 3:
        return selftest(sys.argv[2])
    if mode == 'check' and len(sys.argv) == 4:
        return check(sys.argv[2], sys.argv[3])
    print('usage: dialect_peers.py write DIR | expect DIR [TABLE...] | selftest DIR |'
          ' check TABLE_DUMP DIR', file=sys.stderr)
    return 2


if __name__ == '__main__':
    sys.exit(main())
