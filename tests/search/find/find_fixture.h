#pragma once
// The export tests' data folder (clients, day records) with the persons and types of the
// appointment search tests.

#include <gtest/gtest.h>

#include <string>

#include "../../export/export_fixture.h"

namespace vt::test {

class FindTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    s.aLocationList = {{1, "Main", 1, false}};
    s.aPersonList = {{"Jane Doe", "JANEDOE0", "", 1}, {"Rob Roe", "ROBROE00", "", 1}, {"John Smith", "JSMITH00", "", 1}};
    s.aApptTypeList = {{5, "Exam", 1, 0, 0, ""}, {7, "Consult", 1, 0, 0, ""}};
    apply();
  }

  // Appends a day record; returns its record number.
  uint32_t addDay(const std::string& person, Date date, const std::string& record) {
    ExportTest::addDay(person, date, record);
    return schedule().recNo();
  }
  // A day with its stamp and location and the given entries.
  static std::string day(std::initializer_list<std::string> entries) {
    std::string text = dayrec::stampToken("    5.25") + '\xAE' + dayrec::locationToken(1) + '\xAE';
    for (const std::string& t : entries) text += t + '\xAE';
    return text;
  }
};

}  // namespace vt::test
