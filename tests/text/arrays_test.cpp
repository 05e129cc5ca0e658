#include "text/arrays.h"

#include <gtest/gtest.h>

namespace {

using vt::Value;
using Array = Value::Array;
const Value nil;

TEST(ALocate, Table) {
  const struct {
    Value key;
    Array list;
    long column;
    long out;
  } cases[] = {
      {"smith", {"Jones", nil, "SMITH"}, 0, 3},  // empty entries are skipped, not the end
      {"SMITH ", {"SMITH"}, 0, 0},               // trailing blanks count
      {"smith", {"Smithson", "smit"}, 0, 0},
      {2, {Array{"a", 1}, Array{"b", 2}}, 2, 2},
      {"B", {Array{"a", 1}, Array{"b", 2}}, 1, 2},
      {"b", {Array{"a"}, nil, Array{"b", 2}}, 1, 3},
      {3, {Array{"a", 1}}, 2, 0},
      {Value(vt::Date::fromYmd(2010, 1, 1)), {Value(vt::Date::fromYmd(2010, 1, 1))}, 0, 0},  // never found
      {true, {true}, 0, 0},
      {"1", {1}, 0, 0},  // a text never matches a number
      {1, {"1", 1.0}, 0, 2},
      {"x", {}, 0, 0},
      {"b", {Array{"a", 1}, Array{}}, 3, 0},  // rows shorter than the column are passed over
  };
  for (const auto& c : cases) {
    long pos = -1;
    EXPECT_EQ(vt::ALOCATE(c.key, c.list, c.column), c.out) << c.key.text() << c.key.number();
    EXPECT_EQ(vt::ALOCATE(c.key, c.list, c.column, pos), c.out);
    EXPECT_EQ(pos, c.out);
  }
}

TEST(ALocate, RecordsByField) {
  struct Person {
    std::string code, name;
  };
  const std::vector<Person> persons = {{"ANN", "Ann Lee"}, {"BOB", "Bob Day"}};
  EXPECT_EQ(vt::ALOCATE("bob", persons, &Person::code), 2);
  EXPECT_EQ(vt::ALOCATE("ann lee", persons, &Person::name), 1);
  EXPECT_EQ(vt::ALOCATE("bo", persons, &Person::code), 0);
  const std::vector<std::string> codes = {"A1", "b2"};
  EXPECT_EQ(vt::ALOCATE("B2", codes, [](const std::string& s) -> const std::string& { return s; }), 2);
}

TEST(ALen, TableWithResize) {
  const struct {
    Array list;
    long used;
  } cases[] = {
      {{"a", "b", nil, nil}, 2}, {{"a", "b"}, 2}, {{}, 0}, {{nil, "a"}, 0}, {{"a", nil, "b"}, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vt::ALEN(c.list), c.used);
    Array copy = c.list;
    EXPECT_EQ(&vt::ARESIZE(copy), &copy);
    EXPECT_EQ(static_cast<long>(copy.size()), c.used);
  }
  Array list = {"a", nil, "b"};
  vt::ARESIZE(list);
  EXPECT_TRUE(list == (Array{"a"}));
}

TEST(ATotal, Table) {
  const struct {
    Array list;
    long column;
    double sum;
  } cases[] = {
      {{1, 2, "x", 3}, 0, 6},
      {{1, nil, 5}, 0, 1},  // the sum stops at the first empty entry
      {{Array{"a", 2}, Array{"b", 3}}, 2, 5},
      {{Array{"a", 2.5}, Array{"b", "x"}, Array{"c"}}, 2, 2.5},
      {{}, 0, 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(vt::ATOTAL(c.list, c.column), c.sum);
}

TEST(AMaxLen, Table) {
  const struct {
    Array list;
    long column;
    long longest;
  } cases[] = {
      {{"ab", "abcd", "a"}, 0, 4},
      {{"ab", nil, "abcdef"}, 0, 6},  // the whole list, past empty entries
      {{Array{1, "abc"}, Array{2, "a"}}, 2, 3},
      {{}, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(vt::AMAXLEN(c.list, c.column), c.longest);
}

TEST(ArrayUpdate, Table) {
  const struct {
    Array list;
    const char* item;
    Array out;
  } cases[] = {
      {{"Apple", "Cherry"}, " banana ", {"Apple", "banana", "Cherry"}},
      {{"Apple"}, "APPLE", {"Apple"}},
      {{"Apple"}, "Pear", {"Apple", "Pear"}},
      {{"Banana"}, "apple", {"apple", "Banana"}},
      {{}, "Pear", {}},  // an empty list stays empty
  };
  for (const auto& c : cases) {
    Array list = c.list;
    EXPECT_EQ(&vt::ARRAYUPDATE(list, c.item), &list);
    EXPECT_TRUE(list == c.out) << c.item;
  }
}

TEST(ATest, Table) {
  const struct {
    const char* text;
    Array list;
    bool found;
    long pos;
  } cases[] = {
      {"sm", {"Smith", "Jones"}, true, 1},
      {"JO", {"Smith", "Jones"}, true, 2},
      {"smithson", {"Smith"}, false, 2},
      {"", {"Smith"}, true, 1},             // an empty text matches the first entry
      {"jo", {"Smith", nil, "Jones"}, false, 2},  // only the used entries
      {"x", {}, false, 1},
  };
  for (const auto& c : cases) {
    long pos = -1;
    EXPECT_EQ(vt::ATEST(c.text, c.list, pos), c.found) << c.text;
    EXPECT_EQ(pos, c.pos) << c.text;
    EXPECT_EQ(vt::ATEST(c.text, c.list), c.found);
  }
}

TEST(AScanPos, Table) {
  const Array list = {"a", 2, nil, "B", true};
  const struct {
    Value v;
    long pos;
  } cases[] = {{"a", 1}, {2, 2}, {nil, 3}, {"B", 4}, {"b", 0}, {true, 5}, {false, 0}, {"2", 0}};
  for (const auto& c : cases) {
    long pos = -1;
    EXPECT_EQ(vt::ASCANPOS(list, c.v, pos), c.pos);
    EXPECT_EQ(pos, c.pos);
  }
}

}  // namespace
