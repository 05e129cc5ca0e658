// The expression evaluator over a real record: key expressions of the program's tags, the
// operators with xBase's text rules, and clear errors for bad expressions.

#include <gtest/gtest.h>

#include "core/xstring.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/expression.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "scratch_folder.h"
#include "test_support.h"

using namespace vt;
using namespace vt::tables;

namespace {

// Gives each test a table of two records: record 1 with all the fields used in expressions filled,
// record 2 with an empty last name and a blank date, for the branches that handle empty values.
class ExpressionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WorkArea::create(dir_.file("Clients"), {{"CLIENTID", 'C', 8, 0}, {"FIRSTNAME", 'C', 30, 0},
                                            {"LASTNAME", 'C', 25, 0}, {"DOB", 'D', 8, 0},
                                            {"ALERT", 'L', 1, 0}, {"FEE", 'N', 8, 2}, {"COMMENTS", 'M', 4, 0}});
    area_ = WorkArea::open(dir_.file("Clients"));
    add("SMITJOHN", "John", "Smith", Date::fromYmd(1970, 5, 17), true, 12.5);
    add("DOE 0001", "Jane", "", Date(), false, 0);
  }

  // Fields not named here, such as COMMENTS, stay blank. A failed assertion returns from this
  // helper only, not from the test that called it.
  void add(const char* id, const char* first, const char* last, Date dob, bool alert, double fee) {
    ASSERT_TRUE(area_->appendBlank());
    area_->put("CLIENTID", Value(id));
    area_->put("FIRSTNAME", Value(first));
    area_->put("LASTNAME", Value(last));
    area_->put("DOB", Value(dob));
    area_->put("ALERT", Value(alert));
    area_->put("FEE", Value(fee));
  }

  // Moves the table to the record first, because field names, RecNo() and Deleted() are answered
  // from the current record. The table stays on that record afterwards.
  Value eval(const std::string& text, uint32_t recno = 1) {
    area_->goTo(recno);
    return Expression::parse(text).evaluate(*area_);
  }

  test::ScratchFolder dir_;
  // Declared after dir_ and so destroyed before it: the table is closed while its folder object
  // still exists.
  std::unique_ptr<WorkArea> area_;
};

}  // namespace

TEST_F(ExpressionTest, KeyExpressionsOfTheProgram) {
  // Fields come with their padding, so LastName has to be trimmed before the comma is added. PadR
  // also cuts: "Smith, " and the 30 characters of FirstName make 37, of which 24 remain.
  const char* name = R"(Upper(PadR(IIf(Empty(LastName),"",Trim(LastName)+", ")+FirstName,24)))";
  EXPECT_EQ(eval(name, 1), Value("SMITH, JOHN             "));
  EXPECT_EQ(eval(name, 2), Value("JANE                    "));
  EXPECT_EQ(eval("ClientID", 1), Value("SMITJOHN"));
  // Left(FirstName,6) takes "John" and two of its padding spaces, so the key keeps its width of 4
  // + 6 = 10.
  EXPECT_EQ(eval("Left(ClientID,4)+Upper(Left(FirstName,6))", 1), Value("SMITJOHN  "));
  // Str right-aligns 12.5 in 8 characters with two decimals, giving three spaces and "12.50" after
  // the eight digits of the date.
  EXPECT_EQ(eval("DToS(DOB)+Str(Fee,8,2)", 1), Value("19700517   12.50"));
  // A blank date gives eight spaces, not an empty text, so keys built from it keep their width.
  EXPECT_EQ(eval("DToS(DOB)", 2), Value("        "));
  EXPECT_EQ(eval("Deleted()", 1), Value(false));
  EXPECT_EQ(eval("RecNo()", 2), Value(2));
  // The table was opened without an alias, and its file name serves as one. The value keeps the
  // field's full 25 characters.
  EXPECT_EQ(eval("Clients->LastName", 1), Value(std::string("Smith") + std::string(20, ' ')));
}

TEST_F(ExpressionTest, OperatorsAndFunctions) {
  struct Case {
    const char* text;
    Value expected;
  };
  // With = the right side sets the length compared: 'abc' = 'ab' holds, 'ab' = 'abc' does not, and
  // an empty right side matches. == compares the whole text. Minus on texts moves the trailing
  // spaces of the left one to the end, so 'a ' - 'b' gives "ab ". Division by zero gives 0, Val
  // stops at the first character that cannot belong to a number, and Int cuts towards zero.
  const Case cases[] = {
      {"'abc' = 'ab'", Value(true)},      {"'ab' = 'abc'", Value(false)},      {"'abc' == 'ab'", Value(false)},
      {"'abc' = ''", Value(true)},        {"'ab' != 'ab'", Value(false)},      {"'ab' <> 'ac'", Value(true)},
      {"'ab' # 'ab'", Value(false)},      {"'b' $ 'abc'", Value(true)},        {"'abd' > 'abc'", Value(true)},
      {"'ab' < 'abc'", Value(true)},      {"'abc' <= 'ab'", Value(true)},      {"1 + 2 * 3", Value(7)},
      {"(1 + 2) * 3", Value(9)},          {"7 / 2", Value(3.5)},               {"7 % 4", Value(3)},
      {"5 / 0", Value(0)},                {"-3 + 1", Value(-2)},               {"'a ' - 'b'", Value("ab ")},
      {".T. .AND. .F.", Value(false)},    {".t. .or. .f.", Value(true)},       {".NOT. .F.", Value(true)},
      {"!.T.", Value(false)},             {"!(1 = 2)", Value(true)},           {"Alert .AND. Fee > 10", Value(true)},
      {"{^2024-03-01} - 1", Value(Date::fromYmd(2024, 2, 29))},                {"Empty({})", Value(true)},
      {"SubStr('abcdef', 2, 3)", Value("bcd")}, {"SubStr('abcdef', 4)", Value("def")},
      {"Right('abcdef', 2)", Value("ef")}, {"PadL('7', 3, '0')", Value("007")}, {"PadR(12, 4)", Value("12  ")},
      {"AllTrim('  x  ')", Value("x")},  {"LTrim('  x ')", Value("x ")},      {"RTrim(' x  ')", Value(" x")},
      {"Lower('AbC')", Value("abc")},     {"Val(' 12.5xyz')", Value(12.5)}, {"Val('12,5')", Value(12)}, {"Val('-.5')", Value(-0.5)},
      {".5 + 1", Value(1.5)},    {"Str(3.14159, 6, 2)", Value("  3.14")},
      {"Str(42)", Value("        42")},   {"StrZero(42, 5)", Value("00042")},  {"Len('abc')", Value(3)},
      {"At('c', 'abcabc')", Value(3)},    {"Empty('  ')", Value(true)},        {"Empty(0)", Value(true)},
      {"Empty(.F.)", Value(true)},        {"IIf(1 > 2, 'y', 'n')", Value("n")}, {"DToS(SToD('20240229'))", Value("20240229")},
      {"Year({^1999-12-31})", Value(1999)}, {"SUBS('abc', 2)", Value("bc")},    {"upper('x') + [y] + \"z\"", Value("Xyz")},
      {"ValType(DOB)", Value("D")},       {"Round(2.345, 2)", Value(2.35)},    {"Int(-2.7)", Value(-2)},
  };
  // Evaluated on record 1, where ALERT is true and FEE is 12.5; the cases that name fields rely on
  // this.
  for (const Case& c : cases) EXPECT_EQ(eval(c.text), c.expected) << c.text;
}

TEST_F(ExpressionTest, ParsedOnceEvaluatedOnEveryRecord) {
  // Parsed while no particular record matters: the same object must give JOHN and then JANE as the
  // table moves, so it may not hold on to values from an earlier record.
  Expression e = Expression::parse("Upper(FirstName)");
  area_->goTo(1);
  EXPECT_EQ(e.evaluate(*area_), Value(std::string("JOHN") + std::string(26, ' ')));
  area_->goTo(2);
  EXPECT_EQ(e.evaluate(*area_), Value(std::string("JANE") + std::string(26, ' ')));
  Expression copy = e;
  EXPECT_EQ(copy.text(), "Upper(FirstName)");
  EXPECT_EQ(copy.evaluate(*area_), e.evaluate(*area_));
  // An expression with no text counts as a condition that holds, so it can stand for "no filter".
  EXPECT_TRUE(Expression().test(*area_));
  EXPECT_TRUE(Expression::parse("").empty());
}

TEST_F(ExpressionTest, BadExpressionsGiveTypedErrorsNamingThem) {
  // These must fail in parse, before a record is involved. That includes a wrong number of
  // arguments, as in Upper(), an unknown function, and a date literal with month 13.
  const char* syntax[] = {"Upper(FirstName", "1 +", "'abc", "Frobnicate(1)", "Upper()", "1 2", "{^2024-13-01}",
                          "a ? b", "PadR('x')", ".AND."};
  for (const char* text : syntax) {
    try {
      Expression::parse(text);
      ADD_FAILURE() << "accepted " << text;
    } catch (const TableError& e) {
      EXPECT_EQ(e.code(), TableErrc::BadExpression);
      EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
    }
  }
  // These parse without error, because whether a field exists and what type it has is settled only
  // when a table is at hand.
  const char* runtime[] = {"NoSuchField", "Upper(Fee)", "1 + 'a'", "FirstName .AND. .T.", "DOB = 1"};
  for (const char* text : runtime) {
    // Parsing stays outside the try block: an error already raised here would escape and fail the
    // test instead of passing for a runtime error.
    Expression e = Expression::parse(text);
    try {
      area_->goTo(1);
      e.evaluate(*area_);
      ADD_FAILURE() << "evaluated " << text;
    } catch (const TableError& err) {
      EXPECT_EQ(err.code(), TableErrc::BadExpression) << text;
      EXPECT_NE(std::string(err.what()).find(text), std::string::npos) << err.what();
    }
  }
  EXPECT_THROW(Expression::parse("Fee").test(*area_), TableError);  // a condition must be logical
}

TEST_F(ExpressionTest, TheProgramsOwnFunctionsServeIndexKeysStoredAsText) {
  // A name key of the program's own, read from the record the key is made for.
  ASSERT_TRUE(registerExpressionFunction("NameKeyForTest", 1, 1, [](const RecordContext& r, const std::vector<Value>& args) {
    // The values arrive padded to the field width. Without RTrim the comma would follow 20 spaces,
    // and an empty last name would not be seen as empty.
    const std::string last = RTrim(r.fieldValue(r.fieldIndex("LASTNAME")).text());
    const std::string first = RTrim(r.fieldValue(r.fieldIndex("FIRSTNAME")).text());
    // The argument is the key's width: 12 gives "SMITH,JOHN" and two spaces. Record 2 has no last
    // name, so width 3 cuts "JANE" to "JAN". Taking args.at(0) relies on the registered limits of
    // 1 and 1, which make parse refuse a call without arguments.
    return Value(PadR(Upper(last.empty() ? first : last + "," + first), size_t(args.at(0).number())));
  }));
  // Function names are matched without regard to case.
  EXPECT_EQ(eval("namekeyfortest(12)", 1), Value("SMITH,JOHN  "));
  EXPECT_EQ(eval("NameKeyForTest(3) + 'x'", 2), Value("JANx"));
  // Registered once: neither a second function of that name nor a built-in's name is taken.
  EXPECT_FALSE(registerExpressionFunction("NAMEKEYFORTEST", 0, 0, [](const RecordContext&, const std::vector<Value>&) { return Value(); }));
  EXPECT_FALSE(registerExpressionFunction("Upper", 1, 1, [](const RecordContext&, const std::vector<Value>&) { return Value(); }));
  EXPECT_EQ(eval("NameKeyForTest(4)", 1), Value("SMIT"));
  EXPECT_THROW(Expression::parse("NameKeyForTest()"), TableError);
  EXPECT_THROW(Expression::parse("NameKeyFor(3)"), TableError);  // whole names only

  // An index over it, opened again from its file, keeps its order.
  add("BROWAL01", "Alan", "Brown", Date(), false, 0);
  indexOn(*area_, "NameKeyForTest(20)", "NAMEKEY", {}, false, dir_.file("Keys.CDX"));
  // Closes the table so that the index below is read back from its file and not taken from memory.
  area_.reset();
  area_ = WorkArea::open(dir_.file("Clients"));
  area_->addIndex(CdxIndex::open(dir_.file("Keys.CDX"), *area_));
  area_->setOrder("NAMEKEY");
  std::vector<uint32_t> order;
  for (area_->goTop(); !area_->eof(); area_->skip()) order.push_back(area_->recNo());
  // Record order would be 1, 2, 3, so this reversed list can only come from the tag.
  EXPECT_EQ(order, (std::vector<uint32_t>{3, 2, 1}));  // BROWN,ALAN  JANE  SMITH,JOHN
}
