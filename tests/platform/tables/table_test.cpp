// DBF and memo files on disk: every field type written and read back, memo block boundaries,
// exact bytes, the variant field, navigation and the deleted mark.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/xstring.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "platform/tables/workspace.h"
#include "scratch_folder.h"
#include "test_support.h"

using namespace vt;
using namespace vt::tables;

namespace {

// The order and widths are relied on below. After the one-byte deleted mark NAME starts at offset
// 1, AMOUNT at 21, COUNT at 31, BORN at 35, ACTIVE at 43, and the descriptors of NOTES and ITEMS
// are numbers 5 and 6, counted from 0.
std::vector<FieldDef> everyType() {
  return {{"NAME", 'C', 20, 0}, {"AMOUNT", 'N', 10, 2}, {"COUNT", 'N', 4, 0}, {"BORN", 'D', 8, 0},
          {"ACTIVE", 'L', 1, 0}, {"NOTES", 'M', 4, 0},  {"ITEMS", 'V', 10, 0}};
}

// Holds the zero byte, CR, LF and 0x1A among the rest, so a memo path that stops at a terminator
// or translates line ends fails the comparison.
std::string allBytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += char(i);
  return s;
}

std::string bytesOf(const std::filesystem::path& p) { return test::ScratchFolder::read(p); }

}  // namespace

TEST(Table, CreatesVisualFoxProLayout) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("People"), everyType());
  std::string dbf = bytesOf(dir.file("People.DBF"));
  // Guards the indexing below. 32 bytes of header, seven descriptors of 32, the 0x0D terminator,
  // 263 reserved bytes and the end-of-file byte make 521.
  ASSERT_GE(dbf.size(), 32u + 7 * 32 + 1 + 263 + 1);
  EXPECT_EQ(uint8_t(dbf[0]), 0x30);
  EXPECT_EQ(uint8_t(dbf[29]), 0x01);  // code page 437
  EXPECT_EQ(uint8_t(dbf[28]) & 0x02, 0x02);  // has memo
  // The header length is little-endian in bytes 8 and 9: 520 is stored as 0x08, 0x02.
  const size_t header = uint8_t(dbf[8]) | (uint8_t(dbf[9]) << 8);
  EXPECT_EQ(header, 32u + 7 * 32 + 1 + 263);
  EXPECT_EQ(dbf[32 + 7 * 32], 0x0D);
  EXPECT_EQ(dbf.size(), header + 1);  // header and the end-of-file byte
  EXPECT_EQ(dbf.back(), 0x1A);
  // Memo field: width 4; variant: width 10.
  EXPECT_EQ(dbf[32 + 5 * 32 + 11], 'M');
  // A descriptor keeps its type at byte 11 and its width at byte 16; descriptor 5 begins at 32 + 5
  // * 32 = 192.
  EXPECT_EQ(uint8_t(dbf[32 + 5 * 32 + 16]), 4);
  EXPECT_EQ(dbf[32 + 6 * 32 + 11], 'V');
  EXPECT_EQ(uint8_t(dbf[32 + 6 * 32 + 16]), 10);
  std::string fpt = bytesOf(dir.file("People.FPT"));
  ASSERT_EQ(fpt.size(), 512u);
  // Unlike the DBF, the memo header's numbers are big-endian, so the low byte of the next free
  // block is byte 3 and that of the block size is byte 7. The 512-byte header itself takes up
  // blocks 0 to 7.
  EXPECT_EQ(uint8_t(fpt[3]), 8);   // next free block: 512 / 64
  EXPECT_EQ(uint8_t(fpt[7]), 64);  // block size
}

TEST(Table, EveryValueKindRoundTrips) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("People"), everyType());
  // Items with a line break, an empty item and one of all 256 byte values: none of them may be
  // taken for a boundary between items. The length 8 counts four high bytes and " sep".
  const ValueList list{Value("first\r\nline"), Value(std::string("\xAE\xB3\xF7\xDB sep", 8)), Value(""),
                       Value(allBytes())};
  {
    auto t = WorkArea::open(dir.file("People"));
    ASSERT_TRUE(t->appendBlank());
    t->put("NAME", Value("Zo\x94 M\x81ller"));
    // The field is named in lower case here and in upper case when read back, so both spellings
    // must reach the same field.
    t->put("amount", Value(-1234.5));
    t->put("COUNT", Value(42));
    t->put("BORN", Value(Date::fromYmd(1961, 2, 28)));
    t->put("ACTIVE", Value(true));
    t->put("NOTES", Value(allBytes()));
    t->put("ITEMS", Value(list));
    ASSERT_TRUE(t->appendBlank());  // a blank record reads as empty values
  }
  auto t = WorkArea::open(dir.file("PEOPLE"));  // another letter case finds the same file
  EXPECT_EQ(t->recCount(), 2u);
  // A character field comes back at its full width, padded with blanks, while the memo below keeps
  // its exact length.
  EXPECT_EQ(t->get("NAME"), Value(PadR("Zo\x94 M\x81ller", 20)));
  EXPECT_EQ(t->get("AMOUNT"), Value(-1234.5));
  EXPECT_EQ(t->get("COUNT"), Value(42));
  EXPECT_EQ(t->get("BORN"), Value(Date::fromYmd(1961, 2, 28)));
  EXPECT_EQ(t->get("ACTIVE"), Value(true));
  EXPECT_EQ(t->get("NOTES"), Value(allBytes()));
  EXPECT_EQ(t->get("ITEMS"), Value(list));
  t->skip();
  EXPECT_EQ(t->get("NAME"), Value(std::string(20, ' ')));
  EXPECT_EQ(t->get("AMOUNT"), Value(0.0));
  EXPECT_EQ(t->get("BORN"), Value(Date()));
  EXPECT_EQ(t->get("ACTIVE"), Value(false));
  EXPECT_EQ(t->get("NOTES"), Value(""));
  // A variant never written reads as nil, not as an empty text like the blank memo above.
  EXPECT_TRUE(t->get("ITEMS").isNil());
  // The stored bytes are the xBase text forms.
  std::string dbf = bytesOf(dir.file("People.DBF"));
  const size_t header = uint8_t(dbf[8]) | (uint8_t(dbf[9]) << 8);
  // Offset 21 is the deleted mark plus the 20 bytes of NAME. The number is right-aligned in its
  // width of 10 with both decimals written out, so -1234.5 gets two leading blanks.
  EXPECT_EQ(dbf.substr(header + 21, 10), "  -1234.50");
  EXPECT_EQ(dbf.substr(header + 35, 8), "19610228");
  EXPECT_EQ(dbf[header + 43], 'T');
}

TEST(Table, VariantValuesOfEveryKind) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("ToDo"), {{"USERNAME", 'C', 16, 0}, {"ITEMLIST", 'V', 10, 0}});
  auto t = WorkArea::open(dir.file("ToDo"));
  // Includes the values easily confused with nothing stored: an empty list, a blank date, false,
  // and a nil inside a nested list.
  const std::vector<Value> values{Value(ValueList{}), Value("text"), Value(3.25), Value(Date::fromYmd(2024, 2, 29)),
                                  Value(Date()), Value(false),
                                  Value(ValueList{Value(1), Value(ValueList{Value("nested"), Value()})})};
  for (const Value& v : values) {
    ASSERT_TRUE(t->appendBlank());
    t->put("ITEMLIST", v);
  }
  t->goTop();
  for (const Value& v : values) {
    EXPECT_EQ(t->get("ITEMLIST"), v) << describe(v);
    t->skip();
  }
  // One skip per value has moved past the last record, so exactly as many records exist as values
  // were put.
  EXPECT_TRUE(t->eof());
}

TEST(Table, MemoSizesAtBlockBoundaries) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("Memos"), {{"ID", 'N', 6, 0}, {"TEXT", 'M', 4, 0}});
  // Each pair straddles a block limit: 56 + 8 is exactly 64 and 120 + 8 exactly 128, so one byte
  // more takes another block.
  const std::vector<size_t> sizes{0, 1, 56, 57, 120, 121, 100000};
  {
    auto t = WorkArea::open(dir.file("Memos"));
    for (size_t n : sizes) {
      ASSERT_TRUE(t->appendBlank());
      t->put("ID", Value(long(n)));
      std::string s(n, '\0');
      // The pattern depends on the position and on the length, so a memo read from another
      // record's blocks or from a shifted start does not match. The memo of 56 bytes starts 56,
      // 63, 70.
      for (size_t i = 0; i < n; ++i) s[i] = char((i * 7 + n) & 0xFF);
      t->put("TEXT", Value(s));
    }
  }
  // 8-byte header + data in 64-byte blocks: 56 bytes fill one block, 57 need two.
  std::string fpt = bytesOf(dir.file("Memos.FPT"));
  // The empty memo takes no block and so is missing from the sum. For 100000 bytes, 100008 / 64 is
  // 1562.6, rounded up to 1563.
  const size_t blocks = 1 + 1 + 2 + 2 + 3 + 1563;  // sizes 1, 56, 57, 120, 121, 100000
  EXPECT_EQ(fpt.size(), 512 + blocks * 64);
  auto t = WorkArea::open(dir.file("Memos"));
  for (size_t n : sizes) {
    std::string expect(n, '\0');
    for (size_t i = 0; i < n; ++i) expect[i] = char((i * 7 + n) & 0xFF);
    EXPECT_EQ(t->get("TEXT").text(), expect) << n;
    t->skip();
  }
}

// Shared or held alone: another station may be reading the record or keep it, and a write over
// the old blocks cut by a kill would leave the memo half old, half new. Only the blocks a change
// wrote itself, which no stored record refers to yet, are written again by that change.
TEST(Table, AReplacedMemoGoesToNewBlocksAndAChangeWritesOverOnlyItsOwn) {
  test::ScratchFolder dir;
  // Created once for both passes. The second pass appends another record to the same files, which
  // is why the sizes are compared as growth and not as absolute numbers.
  WorkArea::create(dir.file("Memos"), {{"TEXT", 'M', 4, 0}});
  for (const bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "shared" : "held alone");
    auto t = WorkArea::open(dir.file("Memos"), "Memos", {shared, false});
    ASSERT_TRUE(t->appendBlank());
    t->put("TEXT", Value(std::string(100, 'a')));  // two blocks
    const auto sizeAfterFirst = std::filesystem::file_size(dir.file("Memos.FPT"));
    // With its header this is exactly 128 bytes and would fit over the old two blocks; the growth
    // of the file shows that they were left alone.
    t->put("TEXT", Value(std::string(120, 'b')));  // two blocks, new ones
    EXPECT_EQ(std::filesystem::file_size(dir.file("Memos.FPT")), sizeAfterFirst + 2 * 64);
    EXPECT_EQ(t->get("TEXT").text(), std::string(120, 'b'));
    {
      // Puts made while this object lives count as one change. The inner braces end it before the
      // file size is checked.
      const WorkArea::PutScope once(*t);
      t->put("TEXT", Value(std::string(100, 'c')));  // new blocks
      t->put("TEXT", Value(std::string(110, 'd')));  // over the change's own
    }
    // Two blocks for the 'b' memo and two for the 'c' memo; the 'd' memo, 118 bytes with its
    // header, reused those of 'c' and added nothing.
    EXPECT_EQ(std::filesystem::file_size(dir.file("Memos.FPT")), sizeAfterFirst + 4 * 64);
    EXPECT_EQ(t->get("TEXT").text(), std::string(110, 'd'));
    t->put("TEXT", Value("short"));
    EXPECT_EQ(t->get("TEXT").text(), "short");
  }
}

TEST(Table, AMemoReferenceIntoAnotherMemoIsNotWrittenInPlace) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("Memos"), {{"TEXT", 'M', 4, 0}});
  auto t = WorkArea::open(dir.file("Memos"));
  ASSERT_TRUE(t->appendBlank());
  ASSERT_TRUE(t->appendBlank());
  const std::string other(300, 'x');
  t->put("TEXT", Value(other));  // record 2's memo: blocks 8 to 12
  {
    // Record 1 damaged: its reference points at block 9, inside record 2's memo.
    std::fstream dbf(dir.file("Memos.DBF"), std::ios::in | std::ios::out | std::ios::binary);
    // Record 1 starts right after the header, so the field's offset within a record leads to its
    // memo reference, four little-endian bytes. The stream closes at the brace, which puts the
    // bytes in the file before the record is read.
    dbf.seekp(std::streamoff(t->table().headerSize() + t->table().fields()[0].offset));
    const char ref[4] = {9, 0, 0, 0};
    dbf.write(ref, 4);
  }
  t->goTo(1);
  // Five bytes would fit in the one block the reference names. Written there, they would overwrite
  // part of record 2's text, from its byte 56 on.
  t->put("TEXT", Value("short"));
  EXPECT_EQ(t->get("TEXT").text(), "short");
  t->goTo(2);
  EXPECT_EQ(t->get("TEXT").text(), other);
}

TEST(Table, BadValuesAreRefusedAndLeaveTheRecord) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("T"), everyType());
  auto t = WorkArea::open(dir.file("T"));
  ASSERT_TRUE(t->appendBlank());
  t->put("COUNT", Value(12));
  struct Case {
    const char* field;
    Value value;
    TableErrc code;
  };
  // COUNT is four wide, so 12345 does not fit. The other bad values have the wrong type for their
  // field: a text of digits is not converted to a number or date, nor 1 to a logical.
  const Case cases[] = {{"COUNT", Value(12345), TableErrc::BadValue}, {"COUNT", Value("12"), TableErrc::BadValue},
                        {"BORN", Value("20240101"), TableErrc::BadValue}, {"ACTIVE", Value(1), TableErrc::BadValue},
                        {"NOTES", Value(3), TableErrc::BadValue}, {"MISSING", Value(1), TableErrc::NoSuchField}};
  for (const Case& c : cases) {
    try {
      t->put(c.field, c.value);
      ADD_FAILURE() << c.field << " accepted " << describe(c.value);
    } catch (const TableError& e) {
      EXPECT_EQ(e.code(), c.code) << c.field << ": " << e.what();
    }
  }
  t->refresh();
  // 12 is the only value COUNT accepted; neither refused put to it left a trace.
  EXPECT_EQ(t->get("COUNT"), Value(12));
  // Asking for the index of an unknown field gives -1, where a put to one throws. Indexes count
  // from 0, so BORN, the fourth field, is 3.
  EXPECT_EQ(t->fieldIndex("missing"), -1);
  EXPECT_EQ(t->fieldIndex("born"), 3);
}

TEST(Table, NavigationAndDeletedRecords) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("N"), {{"ID", 'N', 4, 0}});
  auto t = WorkArea::open(dir.file("N"));
  // An empty table is at both ends at once.
  EXPECT_TRUE(t->eof());
  EXPECT_TRUE(t->bof());
  for (int i = 1; i <= 5; ++i) {
    ASSERT_TRUE(t->appendBlank());
    t->put("ID", Value(i));
  }
  t->goTo(2);
  t->deleteRecord();
  t->goTo(5);
  t->deleteRecord();
  // Walks the table under whatever deleted setting is in force and leaves it at end of file, so a
  // position needed afterwards has to be set again.
  auto ids = [&] {
    std::vector<int> out;
    for (t->goTop(); !t->eof(); t->skip()) out.push_back(int(t->get("ID").number()));
    return out;
  };
  EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3, 4, 5}));
  t->setDeletedHidden(true);
  EXPECT_EQ(ids(), (std::vector<int>{1, 3, 4}));
  // Record 5 is hidden, so the last visible one is 4. Going back, the step from 3 passes over
  // hidden record 2 and lands on 1.
  t->goBottom();
  EXPECT_EQ(t->recNo(), 4u);
  t->skip(-1);
  EXPECT_EQ(t->recNo(), 3u);
  t->skip(-1);
  EXPECT_EQ(t->recNo(), 1u);
  // With no visible record before it, the step sets the beginning-of-file state but stays on
  // record 1.
  t->skip(-1);
  EXPECT_TRUE(t->bof());
  EXPECT_EQ(t->recNo(), 1u);
  t->goTo(5);  // go to reaches a hidden record
  EXPECT_TRUE(t->deleted());
  t->recall();
  EXPECT_EQ(ids(), (std::vector<int>{1, 3, 4, 5}));
  t->goTo(99);
  EXPECT_TRUE(t->eof());
  // Past the end the record number is one more than the count of five, whatever number was asked
  // for. No record is there to write to, so the put throws.
  EXPECT_EQ(t->recNo(), 6u);
  EXPECT_THROW(t->put("ID", Value(1)), TableError);
}

TEST(Table, ReadOnlyWorkAreaRefusesWrites) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("R"), {{"ID", 'N', 4, 0}});
  // The temporary work area is gone at the end of the statement, so the record is in place before
  // the table is opened read-only.
  WorkArea::open(dir.file("R"))->appendBlank();
  auto t = WorkArea::open(dir.file("R"), "R", {true, true});
  try {
    t->put("ID", Value(1));
    FAIL();
  } catch (const TableError& e) {
    EXPECT_EQ(e.code(), TableErrc::ReadOnly);
  }
  EXPECT_THROW(t->appendBlank(), TableError);
}

TEST(Workspace, AliasesAreCaseInsensitiveAndUnique) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("Clients"), {{"ID", 'C', 8, 0}});
  Workspace ws;
  ws.open(dir.file("Clients"));
  // The same table may be open twice as long as the aliases differ; without an alias given, the
  // first open takes the file's name.
  ws.open(dir.file("Clients"), "Second");
  EXPECT_EQ(&ws.select("clients"), ws.find("CLIENTS"));
  EXPECT_THROW(ws.open(dir.file("Clients"), "SECOND"), TableError);
  ws.close("second");
  EXPECT_FALSE(ws.used("Second"));
  // Also shows that the refused open above left no work area behind.
  EXPECT_EQ(ws.size(), 1u);
  EXPECT_THROW(ws.select("nothing"), TableError);
}

TEST(Table, OtherCodePagesAreConvertedOnReadAndBackOnWrite) {
  test::ScratchFolder dir;
  struct Case {
    uint8_t mark;
    std::string stored;   // bytes in the table's code page
    std::string program;  // the same text in code page 437
  };
  const Case cases[] = {
      {0x03, "Caf\xE9 \xFC\xDF", "Caf\x82 \x81\xE1"},  // Windows 1252
      {0x02, "Caf\x82 \x81\xE1", "Caf\x82 \x81\xE1"},  // 850 agrees with 437 here
      {0x01, "\xAE\xB3\xF7", "\xAE\xB3\xF7"},          // 437 itself: untouched
      {0x00, "\xAE\xB3\xF7", "\xAE\xB3\xF7"},          // no mark: taken as 437
  };
  for (const Case& c : cases) {
    // Made through DbfFile because this call takes the code page mark. Each pass replaces the
    // files of the one before, whose work area has closed by then.
    DbfFile::create(dir.file("CP.DBF"), {{"NAME", 'C', 8, 0}, {"NOTES", 'M', 4, 0}}, c.mark);
    {
      auto t = WorkArea::open(dir.file("CP"));
      ASSERT_TRUE(t->appendBlank());
      t->put("NAME", Value(c.program));
      t->put("NOTES", Value(c.program));
      // The program's text is seven bytes, so the field of eight adds one blank; the memo adds
      // none.
      EXPECT_EQ(t->get("NAME"), Value(PadR(c.program, 8))) << int(c.mark);
      EXPECT_EQ(t->get("NOTES"), Value(c.program)) << int(c.mark);
    }
    std::string dbf = test::ScratchFolder::read(dir.file("CP.DBF"));
    EXPECT_EQ(uint8_t(dbf[29]), c.mark);
    // Reading back cannot prove a conversion, since bytes stored unchanged would come back equal
    // too. Only the file shows that 0x82 became 0xE9 in the table marked 0x03.
    EXPECT_NE(dbf.find(PadR(c.stored, 8)), std::string::npos) << int(c.mark);
    EXPECT_NE(test::ScratchFolder::read(dir.file("CP.FPT")).find(c.stored), std::string::npos) << int(c.mark);
  }
}

TEST(Table, VisualFoxProVarcharIsReadAsText) {
  // A table with a _NullFlags system field: there V is the other system's varchar, not ours.
  test::ScratchFolder dir;
  WorkArea::create(dir.file("VC"), {{"NAME", 'V', 10, 0}, {"FLAGS", 'C', 1, 0}});
  std::string dbf = test::ScratchFolder::read(dir.file("VC.DBF"));
  // The second descriptor starts at 64 and its type byte is at 75. This type is what makes the V
  // field beside it a varchar.
  dbf[32 + 32 + 11] = '0';  // FLAGS becomes the _NullFlags field
  const size_t header = uint8_t(dbf[8]) | (uint8_t(dbf[9]) << 8);
  dbf[4] = 1;
  // Cuts off the end-of-file byte so that the record can follow the header directly; the count in
  // byte 4 already says one record.
  dbf.resize(header);
  // Twelve bytes: the deleted mark, ten of NAME and one of flags. The explicit length keeps the
  // zero flags byte, which would otherwise end the string.
  dbf += std::string(" 1234567890\x00", 12) + "\x1A";
  std::ofstream(dir.file("VC.DBF"), std::ios::binary | std::ios::trunc) << dbf;
  auto t = WorkArea::open(dir.file("VC"));
  EXPECT_EQ(t->get("NAME"), Value("1234567890"));
}

TEST(Table, NumberFieldsAsOtherToolsLeaveThem) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("N"), {{"AMOUNT", 'N', 8, 2}});
  {
    auto t = WorkArea::open(dir.file("N"));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(t->appendBlank());
  }
  std::string dbf = test::ScratchFolder::read(dir.file("N.DBF"));
  const size_t header = uint8_t(dbf[8]) | (uint8_t(dbf[9]) << 8);
  // A decimal comma, the asterisks of an overflowed number, a plus sign with a trailing blank,
  // leading zeros, and a blank field. The asterisks and the blanks read as 0.
  const char* raw[] = {"   12,50", "********", "  +3.25 ", "-0000.50", "        "};
  const double expected[] = {12.5, 0, 3.25, -0.5, 0};
  // A record is nine bytes, the deleted mark and the field, so the third number starts at header +
  // 19. Each replacement is exactly eight bytes and moves nothing.
  for (size_t i = 0; i < 5; ++i) dbf.replace(header + i * 9 + 1, 8, raw[i]);
  std::ofstream(dir.file("N.DBF"), std::ios::binary | std::ios::trunc) << dbf;
  auto t = WorkArea::open(dir.file("N"));
  for (size_t i = 0; i < 5; ++i, t->skip()) EXPECT_EQ(t->get("AMOUNT"), Value(expected[i])) << raw[i];
}

TEST(Table, FileNamesMatchInAnyLetterCase) {
  test::ScratchFolder dir;
  // A folder copied from another system: upper-case names.
  WorkArea::create(dir.file("VTLDATA.DBF"), {{"ACCTID", 'C', 8, 0}, {"SCHEDULE", 'M', 4, 0}});
  {
    auto t = WorkArea::open(dir.file("VTLData"));
    ASSERT_TRUE(t->appendBlank());
    t->put("SCHEDULE", Value("day"));
    // The path keeps the spelling found on disk, not the one asked for.
    EXPECT_EQ(t->path().filename(), "VTLDATA.DBF");
  }
  EXPECT_TRUE(std::filesystem::exists(dir.file("VTLDATA.FPT")));
  // Creating it again under the program's spelling replaces the old files instead of doubling them.
  WorkArea::create(dir.file("VTLData"), {{"ACCTID", 'C', 8, 0}, {"SCHEDULE", 'M', 4, 0}});
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"VTLData.DBF", "VTLData.FPT"}));
  EXPECT_EQ(WorkArea::open(dir.file("vtldata"))->recCount(), 0u);
}
