// The office's own client fields: the stored string, formatting a stored value, the page layout
// as rectangles, the limits, and the page in the open editor saving and loading real records.

#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>

#include "clients/client_fields.h"
#include "core/qt_text.h"
#include "clients/editor/client_editor_p.h"
#include "clients/editor/custom_fields_page.h"
#include "core/xstring.h"
#include "editor_fixture.h"
#include "platform/gui/colors.h"
#include "platform/gui/keys.h"
#include "ui/fields/picture_format.h"
#include "ui/common/window_helpers.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;
using Control = CustomFieldControl;

// Follows custom field values from their definitions to the stored string and back. The pure
// functions are checked first, on strings and rectangles without a window; the last case then
// types values into the open editor, saves, and reads the record. Two numbers must be kept apart:
// a field's position is its slot in the stored string, while its definition is its place in the
// list, separators included, and names its control. In the editor's list Balance is definition 2
// but position 3.
const std::string S(1, kClientFieldSeparator);

// What the last four texts mean depends on the type. For "N" they are the picture, the lower and
// the upper limit; for "D" the first is the earliest date; for "M" they are the options, starting
// with the picture, so field(2, "Plan", "M", "Basic", "!Full") makes "Full" option 2.
CustomField field(int position, const char* caption, const char* type, const char* picture = "",
                  const char* f5 = "", const char* f6 = "", const char* f7 = "") {
  CustomField f;
  f.position = position;
  f.caption = caption;
  f.type = type;
  f.picture = picture;
  f.field5 = f5;
  f.field6 = f6;
  f.field7 = f7;
  return f;
}

TEST(ClientFieldValues, StoredString) {
  std::array<std::string, kClientFieldPositions> pieces;
  // With nothing filled in, the string is 15 bare separators. Once a piece has a value the string
  // ends with the separator after the last filled one, as the next check shows.
  EXPECT_EQ(joinUserData(pieces), std::string(15, kClientFieldSeparator));
  pieces[2] = "abc";
  EXPECT_EQ(joinUserData(pieces), S + S + "abc" + S);
  EXPECT_EQ(userDataNumber(1234.5), "1234.500");
  EXPECT_EQ(userDataNumber(-2), "-2.000");
  // Zero is stored as an empty piece, so a stored 0 and an empty number read back alike.
  EXPECT_EQ(userDataNumber(0), "");
  // A separator inside a value would shift the pieces after it, so it becomes a blank.
  EXPECT_EQ(userDataText("a" + S + "b"), "a b");
  const std::string stored = S + "two" + S + S + "four" + S;
  EXPECT_EQ(userDataPiece(stored, 1), "");
  EXPECT_EQ(userDataPiece(stored, 2), "two");
  EXPECT_EQ(userDataPiece(stored, 3), "");
  EXPECT_EQ(userDataPiece(stored, 4), "four");
  // Pieces are counted from 1, and asking past the end gives an empty text.
  EXPECT_EQ(userDataPiece(stored, 9), "");
}

TEST(ClientFieldValues, FormattedForReading) {
  const std::vector<CustomField> defs = {field(1, "Referred", "C"), field(2, "Plan", "M", "Basic", "!Full", "Extra"),
                                         field(3, "Balance", "N", "@$ 99,999.99"), field(4, "Flag", "T"),
                                         CustomField{}};
  const std::string stored = "Dr Who" + S + "2" + S + "1234.500" + S + "yes" + S;
  EXPECT_EQ(clientFieldFormat(stored, defs, 1, true), "Referred: Dr Who");
  EXPECT_EQ(clientFieldFormat(stored, defs, 1, false), "Dr Who");
  // The stored "2" is the option's number, which leads to "!Full"; the exclamation mark is the
  // sign of the default option.
  EXPECT_EQ(clientFieldFormat(stored, defs, 2, false), "Full");  // the option text without its mark
  EXPECT_EQ(clientFieldFormat(S, defs, 2, true), "Plan: ");      // nothing chosen
  const std::string amount = clientFieldFormat(stored, defs, 3, false);
  EXPECT_NE(amount.find("1,234.50"), std::string::npos);
  EXPECT_EQ(amount.front(), '$');
  EXPECT_EQ(clientFieldFormat(stored, defs, 4, false), "yes");  // kept like a text
  // No definition has position 7 or 0. The lookup goes by position and not by place in the list.
  EXPECT_EQ(clientFieldFormat(stored, defs, 7, true), "* Error *");
  EXPECT_EQ(clientFieldFormat(stored, defs, 0, true), "* Error *");
  EXPECT_EQ(clientFieldDefinition(defs, 3)->caption, "Balance");
  EXPECT_FALSE(clientFieldDefinition(defs, 9).has_value());
}

// The measuring function stands in for a font: 6 pixels a character and 20 more. That makes the
// widths expected below independent of the machine's fonts.
std::vector<Control> layout(const std::vector<CustomField>& defs, Size page = {375, 445}) {
  return clientFieldsLayout(defs, static_cast<int>(defs.size()), page,
                            [](std::string_view t) { return static_cast<int>(t.size()) * 6 + 20; });
}
// The pointers refer into the vector passed in. They hold only until it is assigned anew or
// destroyed, so each new plan needs a new call.
std::vector<const Control*> ofKind(const std::vector<Control>& all, Control::Kind kind) {
  std::vector<const Control*> out;
  for (const Control& c : all)
    if (c.kind == kind) out.push_back(&c);
  return out;
}

TEST(ClientFieldsPage, LayoutAsRectangles) {
  // H 445: the first row at 370; a separator takes 19, a field 25.
  auto plan = layout({field(1, "Name", "C"), CustomField{}, field(2, "Count", "N", "9,999"),
                      field(3, "Notes", "O"), field(4, "Since", "D", "TODAY"), field(5, "More", "O")});
  auto labels = ofKind(plan, Control::Label);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0]->pos, (Pos{10, 369}));
  EXPECT_EQ(labels[0]->text, "Name:");
  EXPECT_EQ(ofKind(plan, Control::Line)[0]->pos, (Pos{20, 356}));
  EXPECT_EQ(labels[1]->pos, (Pos{10, 325}));  // under the separator's 19 pixels
  auto entries = ofKind(plan, Control::Entry);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0]->size, (Size{230, 20}));  // no picture
  EXPECT_EQ(entries[1]->pos, (Pos{118, 326}));   // 345 - 19
  // Nine pixels for each character of the picture and 10 more: "9,999" gives 55.
  EXPECT_EQ(entries[1]->size, (Size{9 * 5 + 10, 20}));
  EXPECT_EQ(entries[2]->size, (Size{90, 20}));
  EXPECT_EQ(entries[2]->picture, "99/99/9999");
  // The later open-text definition gets the area, under a line, down to the page's foot.
  auto memos = ofKind(plan, Control::Memo);
  ASSERT_EQ(memos.size(), 1u);
  EXPECT_EQ(memos[0]->definition, 6);
  EXPECT_EQ(memos[0]->position, 5);
  EXPECT_EQ(memos[0]->pos, (Pos{25, 20}));
  EXPECT_EQ(memos[0]->size, (Size{325, 276 - 15}));  // the row after the last field: 301 - 25
  EXPECT_TRUE(ofKind(plan, Control::Frame).empty());

  // Without an open-text definition an empty frame fills the space; with no space neither.
  plan = layout({field(1, "Name", "C")});
  ASSERT_EQ(ofKind(plan, Control::Frame).size(), 1u);
  // The one field leaves the next row at 345, and the frame takes that less 5.
  EXPECT_EQ(ofKind(plan, Control::Frame)[0]->size, (Size{335, 345 - 5}));
  plan = layout({field(1, "Name", "C"), field(2, "Notes", "O")}, {375, 134});  // rows 59, then 34
  EXPECT_TRUE(ofKind(plan, Control::Memo).empty());
  EXPECT_TRUE(ofKind(plan, Control::Frame).empty());
}

TEST(ClientFieldsPage, ListsAndChoices) {
  CustomField list = field(1, "Colour", "L");
  list.choices = {"Red", "Green"};
  // Row 370: the list's entry at the row, its list to the page's foot; below 60 it reaches 45 below.
  auto plan = layout({list});
  const Control* l = ofKind(plan, Control::List)[0];
  EXPECT_EQ(l->pos, (Pos{118, 0}));
  // The height is the row plus the entry's 20 pixels: 370 + 20 = 390. On the low page it is 55 +
  // 20 + 45 = 120, since the list hangs 45 below the foot.
  EXPECT_EQ(l->size, (Size{375 - 150, 390}));
  plan = layout({list}, {375, 130});  // row 55
  l = ofKind(plan, Control::List)[0];
  EXPECT_EQ(l->pos, (Pos{118, -45}));
  EXPECT_EQ(l->size, (Size{225, 120}));

  plan = layout({field(1, "Plan", "M", "!Basic|", "", "Extra")});
  auto options = ofKind(plan, Control::Option);
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0]->option, 1);
  EXPECT_EQ(options[1]->option, 3);  // the empty second slot keeps its number
  EXPECT_EQ(options[0]->text, "Basic");
  EXPECT_TRUE(options[0]->defaultOption);
  EXPECT_TRUE(options[0]->tabStop);
  EXPECT_FALSE(options[1]->tabStop);
  EXPECT_EQ(options[0]->size, (Size{7 * 6 + 20, 16}));  // measured with its marks
  // Counted inside the strip and not on the page: a margin of 5, the first option's 62 and a gap
  // of 7.
  EXPECT_EQ(options[1]->pos, (Pos{5 + 62 + 7, 3}));
  EXPECT_EQ(ofKind(plan, Control::Strip)[0]->pos, (Pos{118, 368}));
  plan = layout({field(1, "Plan", "M", "", "Full")});
  EXPECT_FALSE(ofKind(plan, Control::Option)[0]->tabStop);  // no first option: no tab stop
}

TEST(ClientFieldsPage, Limits) {
  const CustomField count = field(1, "Count", "N", "999", "1", "10");
  // The lower limit of 1 therefore refuses an empty number, whereas an empty date passes further
  // down.
  EXPECT_FALSE(clientFieldWithinLimits(count, 'N', 0, {}, true));  // an empty number is 0
  EXPECT_TRUE(clientFieldWithinLimits(count, 'N', 10, {}, false));
  EXPECT_FALSE(clientFieldWithinLimits(count, 'N', 11, {}, false));
  const Date today = Date::fromYmd(2026, 6, 15);
  // The limit "today" is worked out from this hook, so a fixed day keeps the case independent of
  // the date it runs on. The program's clock is put back below.
  clientFieldsToday() = [today] { return today; };
  const CustomField since = field(2, "Since", "D", "today");
  EXPECT_FALSE(clientFieldWithinLimits(since, 'D', 0, today.addDays(-1), false));
  EXPECT_TRUE(clientFieldWithinLimits(since, 'D', 0, today, false));
  EXPECT_TRUE(clientFieldWithinLimits(since, 'D', 0, {}, true));
  clientFieldsToday() = [] { return Date::today(); };
  // A negative amount whose sign the template set apart from its digits reads back whole.
  EXPECT_EQ(readNumber("- 250.00", {'.', ','}, "$", false), -250);
  EXPECT_EQ(readNumber("$- 250.00", {'.', ','}, "$", false), -250);
}

// Opens the editor with seven definitions whose order differs from their positions, one of them a
// separator, so a mix-up of the two numbers would show in the saved string. The settings must be
// applied before the editor opens, since its second page is built from them.
class ClientFieldsInTheEditor : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    CustomField colour = field(5, "Colour", "L");
    colour.choices = {"Red", "Green", "Blue"};
    s.aClientFields = {field(1, "Referred By", "C"), field(3, "Balance", "N", "@$ 9,999.99", "-100"),
                       CustomField{},     field(2, "Plan", "M", "Basic", "!Full", "Extra"),
                       colour,            field(6, "Since", "D"),
                       field(4, "Notes", "O")};
    s.nClientFields = static_cast<int>(s.aClientFields.size());
    s.Show_Spouse_Data = false;
    apply();
  }
  static QWidget* control(int definition) {
    return ed().oPage2->findChild<QWidget*>(QString("oClientField%1").arg(definition));
  }
  // The cast is unchecked, so this is for definitions with a text entry: 1, 2 and 6. The list and
  // the notes are cast to their own widget types where they are used.
  static SLEPic* entry(int definition) { return static_cast<SLEPic*>(control(definition)); }
  static void showPage2() { ed().oWindow->findChild<QTabBar*>("oTabs")->setCurrentIndex(1); }
};

TEST_F(ClientFieldsInTheEditor, SavedLoadedAndCleared) {
  // Queued before the call that opens the editor and blocks until it closes.
  then([&] {
    ASSERT_NE(ed().oPage2, nullptr);
    EXPECT_EQ(ed().oCustomFields.size(), 8u);  // three entries, three options, the list, the memo
    showPage2();
    auto* full = ed().oPage2->findChild<QRadioButton*>("oClientField4Option2");
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->isChecked());  // the default option of a new client
    // A refused number keeps its text for correction; a negative one shows in colour 3.
    putAndLeave(entry(2), "-250", entry(1), [&] {
      EXPECT_EQ(QApplication::focusWidget(), entry(2));
      EXPECT_TRUE(fieldMarked(entry(2)));
      EXPECT_EQ(Trim(entry(2)->EditBuffer()).find("250") != std::string::npos, true);
      putAndLeave(entry(2), "-5", entry(1), [&] {
        EXPECT_FALSE(fieldMarked(entry(2)));
        EXPECT_EQ(entry(2)->palette().color(QPalette::Text), colorOf(clr::kPink));
        // The trailing separator checks that typed text cannot break the stored string; it ends up
        // as a blank and is trimmed off.
        putAndLeave(entry(1), "Dr Who" + S, entry(6), [&] {
          static_cast<QComboBox*>(control(5))->setCurrentIndex(1);
          static_cast<QPlainTextEdit*>(control(7))->setPlainText("  first line  \n\n  ");
          keepPicture("client-editor-page2.png");
          nameSaveAndClose("Ann", "Lee");
        });
      });
    });
  });
  EXPECT_FALSE(UPDATECLIENTDATABASE(nullptr));
  WorkArea& c = clients();
  // Order 2 is by name, with keys in capitals as "LAST, FIRST".
  c.setOrder(2);
  ASSERT_TRUE(c.seek(Value("LEE, ANN")));
  const std::string stored = c.get("UserData").text();
  // Pieces stand in order of position. The options are stored by number but the list by its text,
  // the notes lose their outer blanks and lines, and the empty date at position 6 leaves no piece
  // behind.
  EXPECT_EQ(stored, "Dr Who" + S + "2" + S + "-5.000" + S + "first line" + S + "Green" + S);
  const std::string code = Trim(c.get("ClientID").text());

  // Another client with no values leaves every control empty; the first one's come back.
  then([&] {
    EXPECT_TRUE(AllTrim(entry(1)->EditBuffer()).empty());
    EXPECT_TRUE(AllTrim(entry(2)->EditBuffer()).empty());
    EXPECT_EQ(static_cast<QComboBox*>(control(5))->currentIndex(), -1);
    // The default option is for new clients. A saved client without a choice shows none, or saving
    // would give him a plan nobody chose.
    EXPECT_FALSE(ed().oPage2->findChild<QRadioButton*>("oClientField4Option2")->isChecked());
    EXPECT_TRUE(static_cast<QPlainTextEdit*>(control(7))->toPlainText().isEmpty());
    pressKey(ed().oWindow, key::kEsc);
  });
  EXPECT_FALSE(UPDATECLIENTDATABASE(nullptr, false, nullptr, "JONS0001"));
  then([&] {
    EXPECT_EQ(Trim(entry(1)->EditBuffer()), "Dr Who");
    EXPECT_EQ(fromQt(static_cast<QComboBox*>(control(5))->currentText()), "Green");
    EXPECT_TRUE(ed().oPage2->findChild<QRadioButton*>("oClientField4Option2")->isChecked());
    EXPECT_EQ(fromQt(static_cast<QPlainTextEdit*>(control(7))->toPlainText()), "first line");
    // Asks by position 3, which is Balance, although its control is number 2.
    EXPECT_EQ(CLIENTFIELDFORMAT(3, true).substr(0, 9), "Balance: ");
    pressKey(ed().oWindow, key::kEsc);
  });
  EXPECT_FALSE(UPDATECLIENTDATABASE(nullptr, false, nullptr, code));
}

}  // namespace
}  // namespace vt::test
