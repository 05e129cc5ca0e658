#pragma once
// A data folder with clients and day records for the export tests, and the readers that check
// the files as other programs see them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "../data/data_fixture.h"
#include "core/date.h"
#include "views/common/day_record.h"

namespace vt::test {

class ExportTest : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    s.aLocationList = {{1, "Annex", 1, false}, {2, "Main", 2, false}};
    s.aPersonList = {{"Jane Doe", "JANEDOE0", "", 1}, {"Rob Roe", "ROBROE00", "", 2}};
    s.aApptTypeList = {{5, "Exam", 1, 0, 0, ""}};
    apply();
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    setDateFormat({DateFormat::Order::MonthFirst, true, '/'});
  }
  void TearDown() override {
    setDateFormat(DateFormat::american());
    DataFolderTest::TearDown();
  }

  // Installs the settings with the four-digit-year month-first date format of these tests.
  void apply() {
    installSettings(s);
    setDateFormat({DateFormat::Order::MonthFirst, true, '/'});
  }

  tables::WorkArea& clients() { return dataTables().select("Clients"); }
  tables::WorkArea& schedule() { return dataTables().select("Schedule"); }

  struct FullClient {
    std::string id, first, last, spouseFirst, spouseLast, city, state, zip;
    Date dob;
    std::string comments;
    std::string userData;
  };
  void addClient(const FullClient& c) {
    tables::WorkArea& a = clients();
    ASSERT_TRUE(a.appendBlank());
    a.put("ClientID", tables::Value(c.id));
    a.put("FirstName", tables::Value(c.first));
    a.put("LastName", tables::Value(c.last));
    a.put("SpouseFN", tables::Value(c.spouseFirst));
    a.put("SpouseLN", tables::Value(c.spouseLast));
    a.put("City", tables::Value(c.city));
    a.put("State", tables::Value(c.state));
    a.put("ZipCode", tables::Value(c.zip));
    a.put("DOB", tables::Value(c.dob));
    a.put("Comments", tables::Value(c.comments));
    a.put("UserData", tables::Value(c.userData));
    a.unlock();
  }

  void addDay(const std::string& person, Date day, const std::string& record) {
    tables::WorkArea& a = schedule();
    ASSERT_TRUE(a.appendBlank());
    a.put("AcctID", tables::Value(person));
    a.put("ApptDate", tables::Value(DTOS(day)));
    a.put("Schedule", tables::Value(record));
    a.unlock();
  }

  static std::string entry(long start, const std::string& key, long type = 5, const std::string& notes = "",
                           const std::string& status = "") {
    dayrec::DayEntry e;
    e.start = start;
    e.key = key;
    e.typeCode = type;
    e.length = 30;
    e.notes = notes;
    e.bookedBy = "jdoe";
    e.statusCode = status;
    return dayrec::formatEntry(e);
  }
  static std::string day(std::initializer_list<std::string> tokens) {
    std::string text;
    for (const std::string& t : tokens) text += t + '\xAE';
    return text;
  }

  // What Python's csv module reads (JSON rows), or the failure text.
  static std::string pythonCsv(const std::filesystem::path& p) { return checker("csv", p); }
  static std::string pythonDbf(const std::filesystem::path& p) { return checker("dbf", p); }
  static std::string checker(const char* what, const std::filesystem::path& p) {
    const std::string script = (sourceDir() / "tests/export/export_check.py").string();
    return runCommand("/usr/bin/python3 '" + script + "' " + what + " '" + p.string() + "' 2>&1");
  }
  // The file matches the golden file byte for byte (VT_UPDATE_GOLDEN=1 rewrites the golden file).
  static void expectGolden(const std::filesystem::path& written, const std::string& name) {
    const auto path = sourceDir() / "tests/export/golden" / name;
    const std::string bytes = ScratchFolder::read(written);
    if (std::getenv("VT_UPDATE_GOLDEN")) {
      std::ofstream(path, std::ios::binary) << bytes;
      return;
    }
    EXPECT_EQ(bytes, ScratchFolder::read(path)) << name;
  }
};

}  // namespace vt::test
