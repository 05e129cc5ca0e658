#!/usr/bin/python3
"""A data folder as another dBase program leaves it, made with python3-dbf: FoxPro tables under
lower-case names with FoxPro memo files, no index files, and the header's structural-index mark
clear.

  make_folder.py FOLDER DAYS [db3]
                                DAYS: a file of lines "person<TAB>yyyymmdd<TAB>day text (hex)";
                                db3: dBase III tables with dBase III memo files (.dbt) instead
  make_folder.py read FOLDER    prints the clients by name and the day records as the reader sees them
"""
import os
import sys

import dbf

CLIENTS = ("ClientID C(8); FirstName C(30); LastName C(25); DayPhone C(14); BusPhone C(14); "
           "Address1 C(40); Address2 C(40); City C(40); State C(3); ZipCode C(10); CellPhone C(14); "
           "Fax C(14); PREFPHONE C(1); EMail C(61); DOB D; SpouseFN C(41); SpouseLN C(41); "
           "SpouseDOB D; Alert L; Comments M; UserData M")
SCHEDULE = "AcctID C(8); ApptDate C(8); Schedule M"

PEOPLE = [("SMTH0001", "John", "Smith", "Albany", "12207"), ("ADAM0001", "Zed", "Adams", "Troy", "12180"),
          ("TAYL0001", "Tom", "Taylor", "Delmar", "12054"), ("BAKR0001", "Ann", "Baker", "Albany", "12203")]


def make(folder, days, kind="fp"):
    clients = dbf.Table(os.path.join(folder, "clients.dbf"), CLIENTS, dbf_type=kind, codepage="cp437")
    clients.open(dbf.READ_WRITE)
    for code, first, last, city, zipcode in PEOPLE:
        clients.append({"clientid": code, "firstname": first, "lastname": last, "city": city,
                        "zipcode": zipcode, "comments": "notes of " + first})
    clients.close()
    schedule = dbf.Table(os.path.join(folder, "vtldata.dbf"), SCHEDULE, dbf_type=kind, codepage="cp437")
    schedule.open(dbf.READ_WRITE)
    for line in open(days, encoding="ascii"):
        person, date, text = line.rstrip("\n").split("\t")
        schedule.append((person, date, bytes.fromhex(text).decode("cp437")))
    schedule.close()


def read(folder):
    clients = dbf.Table(os.path.join(folder, "clients.dbf"))
    clients.open()
    names = sorted((r.lastname.strip(), r.firstname.strip()) for r in clients if not dbf.is_deleted(r))
    print(len(clients), " ".join("%s/%s" % n for n in names))
    clients.close()
    schedule = dbf.Table(os.path.join(folder, "vtldata.dbf"))
    schedule.open()
    print(len(schedule), " ".join(sorted(r.acctid.strip() + "@" + r.apptdate for r in schedule
                                         if not dbf.is_deleted(r))))
    schedule.close()


if __name__ == "__main__":
    if sys.argv[1] == "read":
        read(sys.argv[2])
    else:
        make(sys.argv[1], sys.argv[2], *sys.argv[3:4])
