"""Independent dBase reader/writer for the table engine's tests (Debian's python3-dbf).

  dump PATH            prints one line per record: the deleted mark and every field as
                       NAME=TYPE:HEX (text as code page 437 bytes in hex, numbers as repr,
                       dates as yyyymmdd, logicals as T/F)
  write KIND PATH      writes a table of known values; KIND is db3, fp or vfp
"""
import datetime
import sys
import zlib

import dbf


def hexed(text):
    """Short texts in full; long ones as length, head and CRC-32 (readable test failures)."""
    data = text.encode('cp437')
    if len(data) <= 64:
        return data.hex()
    return '%d~%s~%08x' % (len(data), data[:16].hex(), zlib.crc32(data))


def dump(path):
    table = dbf.Table(path)
    table.open(dbf.READ_ONLY)
    try:
        names = table.field_names
        for record in table:
            parts = ['*' if dbf.is_deleted(record) else ' ']
            for name in names:
                value = record[name]
                if isinstance(value, str):
                    parts.append('%s=C:%s' % (name.upper(), hexed(value)))
                elif isinstance(value, bool):
                    parts.append('%s=L:%s' % (name.upper(), 'T' if value else 'F'))
                elif value is None and table.field_info(name).field_type in (ord('N'), ord('F')):
                    parts.append('%s=N:0.0' % name.upper())  # blank number: xBase reads 0
                elif value is None and table.field_info(name).field_type == ord('L'):
                    parts.append('%s=L:F' % name.upper())  # blank logical: xBase reads .F.
                elif value is None:
                    parts.append('%s=U:' % name.upper())
                elif isinstance(value, (datetime.date, dbf.Date)):
                    parts.append('%s=D:%s' % (name.upper(), value.strftime('%Y%m%d') if value else ''))
                elif isinstance(value, (int, float)):
                    parts.append('%s=N:%r' % (name.upper(), float(value)))
                else:
                    parts.append('%s=?:%r' % (name.upper(), value))
            print('|'.join(parts))
    finally:
        table.close()


ROWS = [
    ('Smith', 12.5, datetime.date(1970, 5, 17), True, 'hello\r\nworld'),
    ('M\u00fcller \u00e9t\u00e9', -3.25, None, False, ''),
    ('', 0, datetime.date(2000, 2, 29), False, 'x' * 700 + '\u00c7\u00fc'),
]


def write(kind, path):
    table = dbf.Table(path, 'name C(20); amount N(10,2); born D; active L; notes M',
                      dbf_type=kind, codepage='cp437')
    table.open(dbf.READ_WRITE)
    for row in ROWS:
        table.append(row)
    with table[1] as record:
        dbf.delete(record)
    table.close()


if __name__ == '__main__':
    if sys.argv[1] == 'dump':
        dump(sys.argv[2])
    elif sys.argv[1] == 'write':
        write(sys.argv[2], sys.argv[3])
    else:
        sys.exit('unknown command')
