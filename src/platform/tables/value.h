#pragma once
// Value: what a field holds and what an expression yields. The xBase types the program uses:
// nothing (NIL), text (code-page bytes), number, date, logical, and a list of values (the one
// composite a variant field stores, e.g. a to-do list of texts).

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/date.h"

namespace vt::tables {

class Value;
using ValueList = std::vector<Value>;

// A point in time as datetime fields hold it: a day and the milliseconds since its midnight.
struct DateTime {
  Date date;
  long millisecond = 0;  // 0 .. 86,399,999
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

class Value {
 public:
  Value() = default;  // NIL
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(double n) : v_(n) {}
  Value(int n) : v_(static_cast<double>(n)) {}
  Value(long n) : v_(static_cast<double>(n)) {}
  Value(Date d) : v_(d) {}
  Value(bool b) : v_(b) {}
  Value(ValueList list) : v_(std::move(list)) {}
  Value(DateTime t) : v_(t) {}

  // 'U' nil, 'C' text, 'N' number, 'D' date, 'L' logical, 'A' list, 'T' datetime: the xBase
  // ValType letters.
  char type() const;
  bool isNil() const { return v_.index() == 0; }
  bool isText() const { return v_.index() == 1; }
  bool isNumber() const { return v_.index() == 2; }
  bool isDate() const { return v_.index() == 3; }
  bool isLogical() const { return v_.index() == 4; }
  bool isList() const { return v_.index() == 5; }
  bool isDateTime() const { return v_.index() == 6; }

  // The accessors throw TableError(BadValue) on a value of another type. date() gives a
  // datetime's day too; dateTime() gives a date at midnight.
  const std::string& text() const;
  double number() const;
  Date date() const;
  DateTime dateTime() const;
  bool logical() const;
  const ValueList& list() const;
  // The text of a text value, to change in place (an evaluation's own value); null for another
  // type.
  std::string* textToChange() { return std::get_if<std::string>(&v_); }

  friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

 private:
  std::variant<std::monostate, std::string, double, Date, bool, ValueList, DateTime> v_;
};

// A readable form for messages and test output.
std::string describe(const Value& v);

}  // namespace vt::tables
