// Values at the edge of what a field can hold: number fields wider than a double's digits and
// currency fields are written exactly and copied byte for byte, a datetime no date can hold reads
// empty, and a dBase III memo refuses the byte that ends it.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "platform/tables/expression.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "run_command.h"
#include "scratch_folder.h"

namespace vt::tables {
namespace {

// The bytes of field `name` of record `recno` as they stand in the file.
std::string fieldBytes(WorkArea& a, uint32_t recno, const char* name) {
  const std::string file = test::ScratchFolder::read(a.path());
  const FieldInfo& f = a.field(a.fieldIndex(name));
  const size_t headerLength = size_t(static_cast<unsigned char>(file[8])) | size_t(static_cast<unsigned char>(file[9])) << 8;
  const size_t recordLength = size_t(static_cast<unsigned char>(file[10])) | size_t(static_cast<unsigned char>(file[11])) << 8;
  return file.substr(headerLength + (recno - 1) * recordLength + f.offset, size_t(f.width));
}

}  // namespace

TEST(WideValues, WideNumberFieldsAreWrittenExactlyAndCopiedByteForByte) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("WIDE.DBF"), {{"FRACTION", 'N', 20, 18}, {"WHOLE", 'N', 19, 0}});
  struct Row {
    double value;
    const char* fraction;
    const char* whole;
  };
  const Row rows[] = {{2, "2.000000000000000000", "                  2"},
                      {0.5, "0.500000000000000000", "                  1"},
                      {1.23456789012346, "1.234567890123460000", "                  1"},
                      {1234567890123456768.0, "********************", "1234567890123456768"}};
  {
    auto a = WorkArea::open(dir.file("WIDE"), "W", {false, false});
    for (const Row& r : rows) {
      ASSERT_TRUE(a->appendBlank());
      if (r.value < 1e6) a->put("FRACTION", Value(r.value));
      a->put("WHOLE", Value(r.value));
    }
    for (uint32_t n = 1; n <= 4; ++n) {
      const Row& r = rows[n - 1];
      if (r.value < 1e6) {
        EXPECT_EQ(fieldBytes(*a, n, "FRACTION"), r.fraction) << r.value;
      }
      EXPECT_EQ(fieldBytes(*a, n, "WHOLE"), r.whole) << r.value;
      a->goTo(n);
      if (r.value < 1e6) {
        EXPECT_EQ(a->get("FRACTION").number(), r.value);
      }
    }
    a->goTo(4);
    EXPECT_EQ(a->get("WHOLE").number(), 1234567890123456768.0);
    a->unlock();
  }
  // Values with more digits than a double holds, as another program wrote them.
  {
    std::string bytes = test::ScratchFolder::read(dir.file("WIDE.DBF"));
    const size_t at = bytes.find("1234567890123456768");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 19, "9999999999999999999");
    const size_t frac = bytes.find("2.000000000000000000");
    bytes.replace(frac, 20, "1.234567890123456789");
    std::ofstream(dir.file("WIDE.DBF"), std::ios::binary | std::ios::trunc) << bytes;
  }
  auto a = WorkArea::open(dir.file("WIDE"), "W", {false, false});
  a->copyTo(dir.file("COPY"));
  auto copy = WorkArea::open(dir.file("COPY"), "C", {false, false});
  for (uint32_t n = 1; n <= 4; ++n)
    for (const char* name : {"FRACTION", "WHOLE"})
      EXPECT_EQ(fieldBytes(*copy, n, name), fieldBytes(*a, n, name)) << name << " of record " << n;
  EXPECT_EQ(fieldBytes(*copy, 4, "WHOLE"), "9999999999999999999");
  EXPECT_EQ(fieldBytes(*copy, 1, "FRACTION"), "1.234567890123456789");
  // A save of an unchanged value through a double keeps the bytes of what we wrote.
  a->goTo(2);
  a->put("FRACTION", a->get("FRACTION"));
  a->put("WHOLE", a->get("WHOLE"));
  EXPECT_EQ(fieldBytes(*a, 2, "FRACTION"), "0.500000000000000000");
  EXPECT_EQ(fieldBytes(*a, 2, "WHOLE"), "                  1");
}

// Currency fields hold a count of ten-thousandths in 8 bytes: a value is stored rounded from its
// own digits, and one read and put back, or copied, keeps the stored count even where a double
// does not hold all of its digits.
TEST(WideValues, CurrencyValuesAreStoredFromTheirDigitsAndKeptByteForByte) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("MONEY.DBF"), {{"AMOUNT", 'Y', 8, 4}});
  const auto units = [](WorkArea& a, uint32_t n) {
    int64_t v = 0;
    std::memcpy(&v, fieldBytes(a, n, "AMOUNT").data(), 8);
    return v;
  };
  {
    auto a = WorkArea::open(dir.file("MONEY"), "M", {false, false});
    for (double d : {442168114499.1691, -12345.6789, 0.0001}) {
      ASSERT_TRUE(a->appendBlank());
      a->put("AMOUNT", Value(d));
    }
    EXPECT_EQ(units(*a, 1), 4421681144991691);
    EXPECT_EQ(units(*a, 2), -123456789);
    EXPECT_EQ(units(*a, 3), 1);
  }
  // A count no double holds exactly, as another program wrote it.
  {
    std::string bytes = test::ScratchFolder::read(dir.file("MONEY.DBF"));
    const int64_t wide = 7854138572100987;
    int64_t one = 1;
    const size_t at = bytes.find(std::string(reinterpret_cast<const char*>(&one), 8));
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 8, std::string(reinterpret_cast<const char*>(&wide), 8));
    std::ofstream(dir.file("MONEY.DBF"), std::ios::binary | std::ios::trunc) << bytes;
  }
  auto a = WorkArea::open(dir.file("MONEY"), "M", {false, false});
  a->goTo(3);
  a->put("AMOUNT", a->get("AMOUNT"));
  EXPECT_EQ(units(*a, 3), 7854138572100987);
  a->copyTo(dir.file("COPY"));
  auto copy = WorkArea::open(dir.file("COPY"), "C", {false, false});
  for (uint32_t n = 1; n <= 3; ++n) EXPECT_EQ(units(*copy, n), units(*a, n)) << n;
  const std::string read = test::runCommand("/usr/bin/python3 -c 'import dbf\nt=dbf.Table(\"" +
                                            dir.file("COPY.DBF").string() + "\")\nt.open()\nprint([str(r.amount) for r in t])'");
  EXPECT_EQ(read, "[\'442168114499.1691\', \'-12345.6789\', \'785413857210.0987\']\n");
}

// Another program's currency field whose decimals byte is not 4 holds the same count of
// ten-thousandths: a copy and an append take its eight bytes, also where a double does not hold
// the count (5.5e11 and up) or the count does not fit back through one (9.2e14).
TEST(WideValues, ACurrencyFieldWithAnotherDecimalsByteIsCopiedByItsBytes) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("MONEY.DBF"), {{"AMOUNT", 'Y', 8, 4}});
  WorkArea::create(dir.file("INTO.DBF"), {{"AMOUNT", 'Y', 8, 4}});
  const int64_t counts[] = {5500000000000001, 9200000000000000123, -9200000000000000123, 1};
  {
    auto a = WorkArea::open(dir.file("MONEY"), "M", {false, false});
    for (size_t n = 0; n < std::size(counts); ++n) ASSERT_TRUE(a->appendBlank());
  }
  {
    std::string bytes = test::ScratchFolder::read(dir.file("MONEY.DBF"));
    bytes[32 + 17] = 0;  // the field's decimals byte
    const size_t first = size_t(static_cast<unsigned char>(bytes[8])) | size_t(static_cast<unsigned char>(bytes[9])) << 8;
    for (size_t n = 0; n < std::size(counts); ++n) std::memcpy(&bytes[first + n * 9 + 1], &counts[n], 8);
    std::ofstream(dir.file("MONEY.DBF"), std::ios::binary | std::ios::trunc) << bytes;
  }
  auto a = WorkArea::open(dir.file("MONEY"), "M", {true, true});
  ASSERT_EQ(a->field(0).decimals, 0);
  a->copyTo(dir.file("COPY"));
  auto into = WorkArea::open(dir.file("INTO"), "I", {false, false});
  EXPECT_EQ(into->appendFrom(dir.file("MONEY")), std::size(counts));
  auto copy = WorkArea::open(dir.file("COPY"), "C", {false, false});
  for (uint32_t n = 1; n <= std::size(counts); ++n) {
    EXPECT_EQ(fieldBytes(*copy, n, "AMOUNT"), fieldBytes(*a, n, "AMOUNT")) << "copy of record " << n;
    EXPECT_EQ(fieldBytes(*into, n, "AMOUNT"), fieldBytes(*a, n, "AMOUNT")) << "append of record " << n;
  }
}

// A datetime field whose day is none a date can hold (eight blanks another program left there, a
// day past 9999-12-31) reads as the empty date, as a D field does, and DTOS() of it is eight blanks.
TEST(WideValues, ADatetimeFieldOfBlanksOrPastTheLastDateReadsEmpty) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("STAMPS.DBF"), {{"AT", 'T', 8, 0}});
  const long last = Date::fromYmd(9999, 12, 31).dayNumber();
  struct Row {
    std::string bytes;
    const char* dtos;
  };
  const auto day = [](long number, uint32_t ms) {
    std::string b(8, '\0');
    const uint32_t n = uint32_t(number);
    std::memcpy(&b[0], &n, 4);
    std::memcpy(&b[4], &ms, 4);
    return b;
  };
  const Row rows[] = {{std::string(8, ' '), "        "},
                      {day(last + 1, 0), "        "},
                      {day(0x7FFFFFFF, 0), "        "},
                      {day(Date::fromYmd(1, 1, 1).dayNumber() - 1, 0), "        "},
                      {day(last, 86399999), "99991231"},
                      {day(Date::fromYmd(1, 1, 1).dayNumber(), 0), "00010101"}};
  {
    auto a = WorkArea::open(dir.file("STAMPS"), "S", {false, false});
    for (size_t n = 0; n < std::size(rows); ++n) ASSERT_TRUE(a->appendBlank());
  }
  {
    std::string bytes = test::ScratchFolder::read(dir.file("STAMPS.DBF"));
    const size_t first = size_t(static_cast<unsigned char>(bytes[8])) | size_t(static_cast<unsigned char>(bytes[9])) << 8;
    for (size_t n = 0; n < std::size(rows); ++n) bytes.replace(first + n * 9 + 1, 8, rows[n].bytes);
    std::ofstream(dir.file("STAMPS.DBF"), std::ios::binary | std::ios::trunc) << bytes;
  }
  auto a = WorkArea::open(dir.file("STAMPS"), "S", {true, true});
  const Expression dtos = Expression::parse("DTOS(AT)");
  for (uint32_t n = 1; n <= std::size(rows); ++n) {
    a->goTo(n);
    const bool empty = std::string(rows[n - 1].dtos) == "        ";
    EXPECT_EQ(a->get("AT").date().isEmpty(), empty) << "record " << n;
    EXPECT_EQ(dtos.evaluate(*a), Value(std::string(rows[n - 1].dtos))) << "record " << n;
  }
}

TEST(WideValues, ADbaseThreeMemoRefusesItsEndByteAndWritesNothing) {
  test::ScratchFolder dir;
  int status = -1;
  const std::string out = test::runCommand("/usr/bin/python3 " +
                                               (test::sourceDir() / "tests/platform/tables_index/fixtures/foreign_files.py").string() +
                                               " memos " + dir.path().string() + " 2>&1",
                                           &status);
  ASSERT_EQ(status, 0) << out;
  const std::string table = test::ScratchFolder::read(dir.file("MEMO3.DBF"));
  const std::string memo = test::ScratchFolder::read(dir.file("MEMO3.DBT"));
  auto a = WorkArea::open(dir.file("MEMO3"), "M", {false, false});
  a->goTo(1);
  try {
    a->put("NOTES", Value(std::string("before\x1A" "after")));
    FAIL() << "a memo with its end byte inside was written";
  } catch (const TableError& e) {
    EXPECT_EQ(e.code(), TableErrc::BadValue);
  }
  EXPECT_EQ(test::ScratchFolder::read(dir.file("MEMO3.DBF")), table);
  EXPECT_EQ(test::ScratchFolder::read(dir.file("MEMO3.DBT")), memo);
  EXPECT_EQ(a->get("NOTES").text(), "first memo");
  a->put("NOTES", Value(std::string("plain text")));
  a->goTo(1);
  EXPECT_EQ(a->get("NOTES").text(), "plain text");
  // A dBase IV memo holds any byte.
  auto b = WorkArea::open(dir.file("MEMO4"), "M4", {false, false});
  b->put("NOTES", Value(std::string("with\x1A" "inside")));
  b->goTo(1);
  EXPECT_EQ(b->get("NOTES").text(), std::string("with\x1A" "inside"));
}

}  // namespace vt::tables
