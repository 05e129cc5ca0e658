#pragma once
// The SQLite side of a benchmark pair: statements that end the run with SQLite's message when they
// fail (a twin that silently did nothing would flatter neither side), and a table's records loaded
// into a twin table of text columns.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/date.h"
#include "platform/tables/work_area.h"

namespace vt::bench {

inline void sqliteExec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err ? err : "failed");
    std::abort();
  }
}

inline sqlite3_stmt* sqlitePrepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
  return st;
}

// Every record of `area` from its top in its current order into the new table `table`, one text
// column per (field, column) pair: a text field as stored, a date as YYYYMMDD (empty when blank),
// a memo as its text. In one transaction.
inline void loadIntoSqlite(sqlite3* db, tables::WorkArea& area, const std::string& table,
                           const std::vector<std::pair<std::string, std::string>>& columns) {
  std::string create = "create table " + table + "(", insert = "insert into " + table + " values(";
  std::vector<int> fields;
  for (const auto& [field, column] : columns) {
    create += (fields.empty() ? "" : ", ") + column + " text";
    insert += fields.empty() ? "?" : ",?";
    fields.push_back(area.fieldIndex(field));
    if (fields.back() < 0) {
      std::fprintf(stderr, "%s has no field %s\n", area.alias().c_str(), field.c_str());
      std::abort();
    }
  }
  sqliteExec(db, create + "); begin");
  sqlite3_stmt* add = sqlitePrepare(db, insert + ")");
  for (area.goTop(); !area.eof(); area.skip()) {
    for (size_t c = 0; c < fields.size(); ++c) {
      const tables::Value v = area.get(fields[c]);
      const std::string text = v.isText() ? v.text() : v.isDate() && !v.date().isEmpty() ? DTOS(v.date()) : "";
      sqlite3_bind_text(add, int(c) + 1, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
    }
    sqlite3_step(add);
    sqlite3_reset(add);
  }
  sqlite3_finalize(add);
  sqliteExec(db, "commit");
}

}  // namespace vt::bench
