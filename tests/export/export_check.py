"""Reads an export file the way other programs do and prints what they see, as JSON.

  csv PATH   the rows as Python's csv module reads the UTF-8 file (strict); fails when the file
             has a byte-order mark or a row whose column count differs from the header's
  dbf PATH   the table's version byte, its fields (name, type, width, decimals) and its records
             as Debian's python3-dbf reads them (texts stripped, dates as yyyymmdd or null)
"""
import csv
import datetime
import io
import json
import sys

import dbf


def read_csv(path):
    with open(path, 'rb') as f:
        data = f.read()
    if data.startswith(b'\xef\xbb\xbf'):
        sys.exit('byte-order mark')
    text = data.decode('utf-8')
    rows = list(csv.reader(io.StringIO(text, newline=''), strict=True))
    widths = {len(r) for r in rows}
    if len(widths) > 1:
        sys.exit('column counts differ: %s' % sorted(widths))
    print(json.dumps(rows))


def value(v):
    if isinstance(v, (datetime.date, dbf.Date)):
        return v.strftime('%Y%m%d') if v else None
    if isinstance(v, str):
        return v.rstrip()
    if v is None:
        return None
    if isinstance(v, bool):
        return v
    return float(v)


def read_dbf(path):
    with open(path, 'rb') as f:
        version = f.read(1)[0]
    table = dbf.Table(path)
    table.open(dbf.READ_ONLY)
    try:
        fields = []
        for name in table.field_names:
            info = table.field_info(name)
            fields.append([name.upper(), chr(info.field_type), info.length, info.decimal])
        records = [[value(r[n]) for n in table.field_names] for r in table]
    finally:
        table.close()
    print(json.dumps({'version': version, 'fields': fields, 'records': records}))


if __name__ == '__main__':
    {'csv': read_csv, 'dbf': read_dbf}[sys.argv[1]](sys.argv[2])
