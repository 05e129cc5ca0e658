// The Get without a screen: buffers laid out by pictures, typing in insert and overwrite mode, the
// cursor over literals, the decimal position, deletions, dates judged in both date orders, and
// the read controller's focus-order arithmetic and key table.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "regional_fixture.h"
#include "ui/fields/get_engine.h"
#include "ui/fields/invisible_get.h"
#include "ui/fields/read_rules.h"

namespace vt {
namespace {

using test::RegionalScope;

// A Get over a value of its own.
struct Held {
  explicit Held(Value v, std::optional<std::string> picture = {})
      : value(std::move(v)), get([this](const std::optional<Value>& v2) {
          if (v2) value = *v2;
          return value;
        }, "", std::move(picture)) {}
  Value value;
  GetEngine get;
};

// Runs a script over a focused Get: a letter types it ("i" inserts, "o" overstrikes the next
// character), "<" left, ">" right, "H" home, "E" end, "B" backspace, "D" delete, "Y" delEnd,
// "W" delWordRight, "w" delWordLeft, "." toDecPos, "C" condClear.
void run(GetEngine& g, std::string_view script) {
  for (size_t i = 0; i < script.size(); ++i) {
    switch (script[i]) {
      case 'i': g.insert(script[++i]); break;
      case 'o': g.overstrike(script[++i]); break;
      case '<': g.left(); break;
      case '>': g.right(); break;
      case 'H': g.home(); break;
      case 'E': g._End(); break;
      case 'B': g.backSpace(); break;
      case 'D': g.delete_(); break;
      case 'Y': g.delEnd(); break;
      case 'W': g.delWordRight(); break;
      case 'w': g.delWordLeft(); break;
      case '.': g.toDecPos(); break;
      case 'C': g.condClear(); break;
      default: FAIL() << "unknown step " << script[i];
    }
  }
}

struct EditCase {
  const char* what;
  Value value;
  std::optional<std::string> picture;
  int startPos;  // 0: where setFocus put it
  const char* script;
  const char* buffer;
  int pos;
  bool typeOut;
};

TEST(GetEngine, EditsUnderPictures) {
  RegionalScope region(test::usRegion());
  const EditCase cases[] = {
      {"@R: literals shown, cursor on the first input", Value("123456"), "@R 999-999", 0, "", "123-456", 1, false},
      {"overwrite skips the literal", Value("123456"), "@R 999-999", 3, "o7o8", "127-856", 6, false},
      {"the last position types out", Value("123456"), "@R 999-999", 7, "o9", "123-459", 7, true},
      {"a letter is refused by 9", Value("123456"), "@R 999-999", 1, "ox", "123-456", 1, false},
      {"insert shifts within the run only", Value("123456"), "@R 999-999", 1, "i9", "912-456", 2, false},
      {"right over the literal", Value("123456"), "@R 999-999", 3, ">", "123-456", 5, false},
      {"left over the literal", Value("123456"), "@R 999-999", 5, "<", "123-456", 3, false},
      {"left at the first position types out", Value("123456"), "@R 999-999", 1, "<", "123-456", 1, true},
      {"backspace deletes left of the cursor", Value("123456"), "@R 999-999", 5, "B", "12 -456", 3, false},
      {"delete pulls the run together", Value("123456"), "@R 999-999", 1, "D", "23 -456", 1, false},
      {"delEnd blanks the inputs from the cursor", Value("123456"), "@R 999-999", 2, "Y", "1  -   ", 2, false},
      {"delWordRight ends at the literal", Value("123456"), "@R 999-999", 1, "W", "   -456", 1, false},
      {"number: the first key clears", Value(12.5), "999.99", 0, "o7", "7  .  ", 2, false},
      {"number: decimal position lays it out", Value(12.5), "999.99", 0, "o7.o2", "  7.20", 6, false},
      {"number: condClear then toDecPos", Value(12.5), "999.99", 0, "C.", "  0.00", 5, false},
      {"number: toDecPos keeps the typed digits", Value(0.0), "999.99", 0, "o1o2.", " 12.00", 5, false},
      {"number: home ends the clear", Value(12.5), "999.99", 0, "Ho7", "712.50", 2, false},
      {"number: insert once the clear has ended", Value(12.5), "999.99", 0, "H>i4", " 41.50", 3, false},
      {"text: End goes behind the text, then to the end", Value("ab   "), {}, 0, "E", "ab   ", 3, false},
      {"text: End twice", Value("ab   "), {}, 0, "EE", "ab   ", 5, false},
      {"text: @! upper-cases", Value("     "), "@!", 0, "oaob", "AB   ", 3, false},
      {"word right: word and blanks", Value("hello big world"), {}, 7, "W", "hello world    ", 7, false},
      {"word left: the word before", Value("hello world    "), {}, 12, "w", "hello          ", 7, false},
      {"word left: blanks and the word", Value("hello          "), {}, 7, "w", "               ", 1, false},
      {"logical: no letter overwrites", Value(true), {}, 0, "on", "N", 1, true},
      {"logical: other letters refused", Value(true), {}, 0, "ox", "Y", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Held h(c.value, c.picture);
    h.get.setFocus();
    if (c.startPos) h.get.pos = c.startPos;
    run(h.get, c.script);
    EXPECT_EQ(h.get.buffer.value_or("<none>"), c.buffer);
    EXPECT_EQ(h.get.pos, c.pos);
    EXPECT_EQ(h.get.typeOut, c.typeOut);
  }
}

TEST(GetEngine, AssignsWhatTheBufferShows) {
  RegionalScope region(test::usRegion());
  Held phone(Value("123456"), "@R 999-999");
  phone.get.setFocus();
  run(phone.get, "o9");
  phone.get._assign();
  EXPECT_EQ(phone.value, Value("923456"));  // the literal is no part of the value

  Held amount(Value(12.5), "999.99");
  amount.get.setFocus();
  run(amount.get, "o-o3.o2o5");
  amount.get._assign();
  EXPECT_DOUBLE_EQ(amount.value.number(), -3.25);

  Held yes(Value(true));
  yes.get.setFocus();
  run(yes.get, "on");
  yes.get._assign();
  EXPECT_EQ(yes.value, Value(false));
}

TEST(GetEngine, DatesInBothOrders) {
  struct DateCase {
    RegionalSettings region;
    const char* shown;
    int dayPos;  // where the day's two digits begin
    const char* day31;
  };
  const DateCase cases[] = {
      {test::usRegion(), "04/30/10", 4, "04/31/10"},
      {test::dayFirstRegion(), "30/04/2010", 1, "31/04/2010"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    RegionalScope region(c.region);
    Held h(Value(Date::fromYmd(2010, 4, 30)));
    h.get.setFocus();
    EXPECT_EQ(h.get.buffer.value_or(""), c.shown);
    EXPECT_FALSE(h.get.badDate());
    h.get.pos = c.dayPos;
    run(h.get, "o3o1");
    EXPECT_EQ(h.get.buffer.value_or(""), c.day31);
    EXPECT_TRUE(h.get.badDate()) << "31 April";
    EXPECT_EQ(h.get.unTransform(), Value(Date()));

    // The separator is skipped while typing, and a whole new date reads back.
    h.get.home();
    for (char ch : std::string(c.region.dateOrder == '0' ? "050199" : "01051999")) h.get.overstrike(ch);
    EXPECT_FALSE(h.get.badDate());
    h.get._assign();
    EXPECT_EQ(h.value, Value(Date::fromYmd(1999, 5, 1)));
  }
  RegionalScope region(test::usRegion());
  Held empty{Value(Date())};
  empty.get.setFocus();
  EXPECT_EQ(empty.get.buffer.value_or(""), "  /  /  ");
  EXPECT_FALSE(empty.get.badDate()) << "the empty date is a date";
  empty.get.overstrike('1');
  EXPECT_TRUE(empty.get.badDate()) << "a date begun and not finished";
}

TEST(GetEngine, FocusLifecycle) {
  RegionalScope region(test::usRegion());
  Held h(Value("abc"), "@K");
  EXPECT_FALSE(h.get.buffer);
  h.get.setFocus();
  EXPECT_TRUE(h.get.hasFocus());
  EXPECT_TRUE(h.get.clear) << "@K clears at the first key";
  h.get.overstrike('x');
  EXPECT_EQ(h.get.buffer.value_or(""), "x  ");

  h.value = Value("xyz");
  h.get.updateBuffer();
  EXPECT_EQ(h.get.buffer.value_or(""), "xyz");
  h.get.pos = 3;
  h.get.setPicture("@!");
  h.get.reset();
  EXPECT_EQ(h.get.buffer.value_or(""), "XYZ");
  EXPECT_EQ(h.get.pos, 1);

  h.get.killFocus();
  EXPECT_FALSE(h.get.buffer) << "no buffer without the focus";
  h.get.reset();
  EXPECT_FALSE(h.get.buffer);
  EXPECT_EQ(h.get.type(), 'C');
}

TEST(InvisibleGet, NeverDraws) {
  RegionalScope region(test::usRegion());
  Value v("ab");
  int drawn = 0;
  auto block = [&v](const std::optional<Value>& x) {
    if (x) v = *x;
    return v;
  };
  GetEngine plain(block, "", std::nullopt);
  plain.onDisplay = [&drawn](const GetEngine&) { ++drawn; };
  InvisibleGet invisible(block, "", std::nullopt);
  invisible.onDisplay = [&drawn](const GetEngine&) { drawn += 100; };
  for (GetEngine* g : {static_cast<GetEngine*>(&plain), static_cast<GetEngine*>(&invisible)}) {
    g->setFocus();
    g->overstrike('x');
    g->right();
    g->reset();
    g->killFocus();
  }
  EXPECT_GT(drawn, 0);
  EXPECT_LT(drawn, 100) << "the invisible Get drew";
  invisible.setFocus();
  invisible.overstrike('q');
  EXPECT_EQ(invisible.buffer.value_or(""), "qb") << "it edits like any Get";
}

TEST(ReadRules, FocusStepWrapsAndSkipsHiddenControls) {
  struct StepCase {
    std::vector<bool> shown;
    int current, direction;
    std::optional<int> expected;
  };
  const StepCase cases[] = {
      {{true, true, true}, 1, +1, 2},
      {{true, true, true}, 3, +1, 1},           // past the last to the first
      {{true, true, true}, 1, -1, 3},           // before the first to the last
      {{true, false, true}, 1, +1, 3},          // hidden skipped down
      {{true, false, true}, 3, -1, 1},          // and up
      {{false, true, false}, 2, +1, 2},         // the only shown one, after a full round
      {{false, false, false}, 2, +1, std::nullopt},
      {{}, 1, +1, std::nullopt},
      {{true, true}, 0, +1, 1},                 // no current control
      {{true, true}, 0, -1, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(focusStep(c.shown, c.current, c.direction), c.expected);
}

TEST(ReadRules, KeyTable) {
  using enum ReadAction;
  struct KeyCase {
    long key;
    bool children, button;
    int exitState;
    ReadAction action;
    bool setHome;
  };
  const KeyCase cases[] = {
      {327795, false, false, 0, PostClose, true},   // Alt+F4
      {327795, true, true, 0, PostClose, true},
      {9, true, false, 2, Down, true},              // Tab, even on a control with children
      {131081, true, false, 1, Up, true},           // Shift+Tab
      {13, true, false, 0, None, true},             // anything else on a control with children
      {65576, true, false, 0, None, true},
      {13, false, true, 0, PostActivate, false},    // Enter on a push button
      {13, false, false, 2, Down, true},
      {65576, false, false, 2, Down, true},
      {65574, false, false, 1, Up, true},
      {589860, false, false, 3, First, true},       // Ctrl+Home
      {589859, false, false, 4, Last, true},        // Ctrl+End
      {27, false, false, 0, ControlCallback, false},
      {'a', false, true, 0, ControlCallback, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const ReadKeyRule r = readKeyRule(c.key, c.children, c.button);
    EXPECT_EQ(r.exitState, c.exitState);
    EXPECT_EQ(r.action, c.action);
    EXPECT_EQ(r.setHome, c.setHome);
  }
}

}  // namespace
}  // namespace vt
