#!/usr/bin/python3
"""A data folder as another dBase program leaves it, made with python3-dbf, and what that program
reads in it.

  other_layouts.py make FOLDER KIND   KIND: db3 (dBase III tables, .dbt memo files), fp (FoxPro 2),
                                      vfp (Visual FoxPro); tables under lower-case names, memos
                                      long enough to take several blocks, day texts with the day
                                      record's control bytes
  other_layouts.py dump FOLDER        for each table: its version byte, the memo files beside it,
                                      and every value of every live record, one line each
"""
import os
import sys

import dbf

CLIENTS = ("ClientID C(8); FirstName C(30); LastName C(25); DayPhone C(14); BusPhone C(14); "
           "Address1 C(40); Address2 C(40); City C(40); State C(3); ZipCode C(10); CellPhone C(14); "
           "Fax C(14); PREFPHONE C(1); EMail C(61); DOB D; SpouseFN C(41); SpouseLN C(41); "
           "SpouseDOB D; Alert L; Comments M; UserData M")
SCHEDULE = "AcctID C(8); ApptDate C(8); Schedule M"
# The separators of the program's texts, bytes of code page 437: custom values (219), the fields of
# a day entry (179) and its end (174).
VALUES, FIELD, END = (bytes([b]).decode("cp437") for b in (219, 179, 174))


def make(folder, kind):
    clients = dbf.Table(os.path.join(folder, "clients.dbf"), CLIENTS, dbf_type=kind, codepage="cp437")
    clients.open(dbf.READ_WRITE)
    for n, (code, first, last) in enumerate([("SMTH0001", "John", "Smith"), ("ADAM0001", "Zed", "Adams"),
                                             ("TAYL0001", "Tom", "Taylor"), ("BAKR0001", "Ann", "Baker")]):
        clients.append({"clientid": code, "firstname": first, "lastname": last, "city": "Albany",
                        "alert": n % 2 == 0,
                        "comments": ("notes of %s, line %d. " % (first, n)) * (20 + 30 * n),
                        "userdata": VALUES.join(["referred by %s" % last, "", str(n)])})
    clients.close()
    schedule = dbf.Table(os.path.join(folder, "vtldata.dbf"), SCHEDULE, dbf_type=kind, codepage="cp437")
    schedule.open(dbf.READ_WRITE)
    for n in range(12):
        # A day record: a stamp, then entries whose fields the control bytes 179 and 174 end.
        day = "    %d.25" % n + END + "".join(FIELD.join([str(480 + 20 * e), "SMTH0001", str(e), "note %d" % e]) + END
                                           for e in range(1 + n * 7))
        schedule.append(("JANEDOE0" if n % 2 else "ROBROE00", "201001%02d" % (n + 1), day))
    schedule.close()


def dump(folder):
    names = sorted(os.listdir(folder))
    for table in ("clients", "vtldata"):
        path = os.path.join(folder, table + ".dbf")
        with open(path, "rb") as f:
            version = f.read(1)[0]
        memos = [n for n in names if n.lower() in (table + ".dbt", table + ".fpt")]
        print("%s version %02x memo %s" % (table, version, " ".join(memos)))
        t = dbf.Table(path)
        t.open(dbf.READ_ONLY)
        try:
            for r in t:
                if not dbf.is_deleted(r):
                    print("  " + "|".join(repr(r[f]).replace("\\'", "'") for f in t.field_names))
        finally:
            t.close()


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
    else:
        dump(sys.argv[2])
