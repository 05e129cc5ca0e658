#!/usr/bin/python3
"""Fills the program's empty client and day tables of an office as another dBase program would,
with python3-dbf: CLIENTS clients and DAYS day records (ten persons, each with a day for every day
back from TODAY, three appointments a day), the same records as the start-up benchmark's office.

  write_office.py FOLDER CLIENTS DAYS TODAY      TODAY: yyyymmdd
"""
import datetime
import os
import sys

import dbf

PERSONS = ["BERG0000", "DIAZ0000", "FISCHER0", "GRANT000", "HALL0000",
           "IVES0000", "JONES000", "KING0000", "LEE00000", "MOORE000"]


def day_text(i):
    text = b"\xE7 1234.50\xAE\x9C" b"1\xAE"
    for k in range(3):
        code = b"C%07d" % (((i + k) * 7919) % 10000000)
        text += (b"%d\xB3" % (540 + 120 * k)) + code + b"\xB3" b"1\xB3" b"40\xB3\xB3\xB3\xB3\xB3 \xB3\xAE"
    return text


def table(folder, name):
    t = dbf.Table(os.path.join(folder, name))
    t.open(dbf.READ_WRITE)
    return t


def main(folder, clients, days, today):
    clients_table = table(folder, "Clients.DBF")
    for i in range(clients):
        clients_table.append({"clientid": "C%07d" % ((i * 7919) % 10000000),
                              "firstname": "First%d" % (i % 313), "lastname": "Lastname%d" % (i % 9973)})
    clients_table.close()
    days_table = table(folder, "VTLData.DBF")
    code_page = days_table.codepage.name
    first = datetime.datetime.strptime(today, "%Y%m%d").date()
    for i in range(days):
        date = first - datetime.timedelta(days=i // len(PERSONS))
        days_table.append((PERSONS[i % len(PERSONS)], date.strftime("%Y%m%d"), day_text(i).decode(code_page)))
    days_table.close()


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4])
