// The reminder list of an office: two weeks of appointments among 100,000 day records (twelve
// persons) and 50,000 clients, each looked up by code for its address. Beside it the same work on
// SQLite: the days of the period by a (date, person) index, each entry's client by its key.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/run_context.h"
#include "app/settings.h"
#include "data/data_files.h"
#include "mail/reminder_list.h"
#include "platform/tables/work_area.h"
#include "views/common/day_record.h"
#include "../support/ratio_reporter.h"

namespace {

namespace fs = std::filesystem;
using vt::tables::Value;
using vt::tables::WorkArea;

constexpr int kClients = 50000;
constexpr int kDays = 100000;
constexpr int kPersons = 12;
constexpr int kEntries = 10;
const vt::Date kStart = vt::Date::fromYmd(2001, 1, 1);
const vt::Date kFrom = kStart + 4000;
// The last day counts as part of the period, so it spans 14 dates. With one record per person and
// date, that is 14 * 12 = 168 day records of ten entries each.
const vt::Date kTo = kFrom + 13;

// For client numbers 0 to 49,999 the codes are all different, because 7919 shares no factor with
// 50,000. They are also scattered: client 1 gets R0007919 and client 7 gets R0005433 (55,433
// modulo 50,000), so clients aren't added in key order.
std::string code(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "R%07d", (i * 7919) % kClients);
  return text;
}

// Every third client, starting with 0, has no address, which gives the address test in both
// benchmarks something to drop.
std::string email(int i) { return i % 3 == 0 ? std::string() : "client" + std::to_string(i) + "@example.org"; }

std::string person(int i) { return "PERS" + std::to_string(1000 + i % kPersons); }

// Builds one schedule text: a stamp, a location that alternates between 1 and 2, then ten entries,
// each part followed by the byte 0xAE. The entries' first field runs from 480 to 840 in steps of
// 40.
std::string day(int n) {
  std::string text = vt::dayrec::stampToken("   36000") + '\xAE' + vt::dayrec::locationToken(1 + n % 2) + '\xAE';
  for (int k = 0; k < kEntries; ++k) {
    vt::dayrec::DayEntry e{480 + 40 * k, code(n * kEntries + k), 1, 40, "", "jdoe", "", "", ""};
    text += vt::dayrec::formatEntry(e) + '\xAE';
  }
  return text;
}

// Fills the DBF tables and the SQLite database from the same loops, so both sides hold the same
// rows. The process id in the folder name keeps simultaneous runs apart.
struct Office {
  fs::path folder = fs::temp_directory_path() / ("vt-reminder-bench-" + std::to_string(::getpid()));
  sqlite3* db = nullptr;

  Office() {
    fs::create_directories(folder);
    vt::runState().cDataPathName = folder.string();
    vt::Settings s;
    s.IsSystemAdmin = true;
    // The ids 1 and 2 are the ones day() writes, and the person codes below are the ones stored in
    // AcctID.
    s.aLocationList = {{1, "Main Office", 1, false}, {2, "Downtown", 2, false}};
    for (int p = 0; p < kPersons; ++p) s.aPersonList.push_back({"Person " + std::to_string(p), person(p), "", 1});
    vt::installSettings(s);
    vt::CREATECLIENTFILE();
    vt::CREATESCHEDULEFILE();
    sqlite3_open((folder / "reference.sqlite").c_str(), &db);
    // The closing "begin" puts all 150,000 inserts into one transaction, ended by the commit
    // below.
    sqlite3_exec(db,
                 "create table clients(id text primary key, first text, last text, email text);"
                 "create table days(acct text, date text, schedule text);"
                 "create index bydate on days(date, acct); begin",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* addClient = nullptr;
    sqlite3_stmt* addDay = nullptr;
    sqlite3_prepare_v2(db, "insert into clients values(?,?,?,?)", -1, &addClient, nullptr);
    sqlite3_prepare_v2(db, "insert into days values(?,?,?)", -1, &addDay, nullptr);
    {
      // Both work areas live only in this block, so they are closed before the indexes are built
      // and the tables reopened.
      auto clients = WorkArea::open(folder / "Clients.DBF", "Clients", {false, false});
      for (int i = 0; i < kClients; ++i) {
        const std::string id = code(i), first = "First" + std::to_string(i % 211), last = "Last" + std::to_string(i);
        clients->appendBlank();
        clients->put("ClientID", Value(id));
        clients->put("FirstName", Value(first));
        clients->put("LastName", Value(last));
        clients->put("EMail", Value(email(i)));
        for (int c = 0; c < 4; ++c) {
          // The mixed conditional makes v a temporary copy that dies at the end of each turn,
          // before the insert is stepped. SQLite must therefore take its own copy, hence
          // SQLITE_TRANSIENT.
          const std::string& v = c == 0 ? id : c == 1 ? first : c == 2 ? last : email(i);
          sqlite3_bind_text(addClient, c + 1, v.c_str(), -1, SQLITE_TRANSIENT);
        }
        sqlite3_step(addClient);
        sqlite3_reset(addClient);
      }
      auto days = WorkArea::open(folder / "VTLData.DBF", "Schedule", {false, false});
      for (int i = 0; i < kDays; ++i) {
        // Twelve records in a row share a date, one per person: record 48,005 is PERS1005 on
        // kStart + 4000, the first day of the period.
        const std::string acct = person(i), date = vt::DTOS(kStart + i / kPersons), text = day(i);
        days->appendBlank();
        days->put("AcctID", Value(acct));
        days->put("ApptDate", Value(date));
        days->put("Schedule", Value(text));
        sqlite3_bind_text(addDay, 1, acct.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(addDay, 2, date.c_str(), -1, SQLITE_TRANSIENT);
        // Bound as a blob with its length, since the 0xAE separators are raw bytes and not valid
        // UTF-8.
        sqlite3_bind_blob(addDay, 3, text.data(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_step(addDay);
        sqlite3_reset(addDay);
      }
    }
    sqlite3_finalize(addClient);
    sqlite3_finalize(addDay);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    vt::CREATECLIENTINDEX();
    vt::CREATESCHEDULEINDEX();
    vt::resetDataFilesState();
    vt::OPENSYSTEMDATAFILES(true);
  }
  // Destroyed at the program's exit, after the main thread's own objects: its data tables are
  // closed already, and asking for them again would touch a destroyed workspace.
  ~Office() {
    // The database file lies in the folder, so it is closed first. The close succeeds only if each
    // benchmark has finalized its statements.
    sqlite3_close(db);
    fs::remove_all(folder);
  }
};

// Built on the first call and shared by both benchmarks, which call it before their timed loops so
// that the loading isn't measured.
Office& office() {
  static Office o;
  return o;
}

void BM_ReminderListTwoWeeks_Ours(benchmark::State& state) {
  office();
  size_t n = 0;
  for (auto _ : state) n = vt::GETREMINDERARRAY(kFrom, kTo, vt::kEMailRun).size();
  state.counters["reminders"] = double(n);
}
BENCHMARK(BM_ReminderListTwoWeeks_Ours)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same reading on SQLite: the period's days in (date, person) order, each entry's client by
// its key, the entries of clients with an address kept.
void BM_ReminderListTwoWeeks_Sqlite(benchmark::State& state) {
  sqlite3* db = office().db;
  sqlite3_stmt* days = nullptr;
  sqlite3_stmt* client = nullptr;
  // DTOS text sorts in date order, so "between" on strings selects the period, both ends included.
  sqlite3_prepare_v2(db, "select acct, date, schedule from days where date between ? and ? order by date, acct", -1,
                     &days, nullptr);
  sqlite3_prepare_v2(db, "select first, last, email from clients where id = ?", -1, &client, nullptr);
  const std::string from = vt::DTOS(kFrom), to = vt::DTOS(kTo);
  size_t n = 0;
  for (auto _ : state) {
    n = 0;
    sqlite3_bind_text(days, 1, from.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(days, 2, to.c_str(), -1, SQLITE_STATIC);
    while (sqlite3_step(days) == SQLITE_ROW) {
      // The view points into SQLite's own memory and holds only until days is stepped or reset, so
      // it is parsed within the same turn.
      const std::string_view text(static_cast<const char*>(sqlite3_column_blob(days, 2)),
                                  size_t(sqlite3_column_bytes(days, 2)));
      const vt::dayrec::DayRecord record = vt::dayrec::parseDayRecord(text);
      for (const vt::dayrec::DayEntry& e : record.entries) {
        sqlite3_bind_text(client, 1, e.key.c_str(), -1, SQLITE_STATIC);
        // The address is looked at only when a client was found; an empty one has zero bytes and
        // isn't counted.
        if (sqlite3_step(client) == SQLITE_ROW && sqlite3_column_bytes(client, 2) > 0) ++n;
        // Without the reset, the next entry's bind would be refused.
        sqlite3_reset(client);
      }
    }
    sqlite3_reset(days);
  }
  sqlite3_finalize(days);
  sqlite3_finalize(client);
  state.counters["reminders"] = double(n);
}
BENCHMARK(BM_ReminderListTwoWeeks_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  vt::bench::runPaired(argc, argv);
  return 0;
}
