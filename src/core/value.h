#pragma once
// vt::Value: one value of the program's loose, positional lists: nothing, a text, a number, a
// date, a logical, a memo text or a list of values (a row). Settings lists, custom-field rows and
// import columns are such lists; the empty value marks the free tail of a partly filled list.
//
// Texts are code-page byte strings like every other text of the program. A memo is a text that
// came from a memo field; it is kept apart from a plain text only because some operations give
// a different empty value for it.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/date.h"

namespace vt {

class Value {
 public:
  using Array = std::vector<Value>;
  enum class Type { Nil, Text, Number, Date, Logical, Memo, Array };

  Value() = default;  // nothing
  Value(std::string text) : v_(std::move(text)) {}
  Value(std::string_view text) : v_(std::string(text)) {}
  Value(const char* text) : v_(std::string(text)) {}
  Value(double n) : v_(n) {}
  Value(int n) : v_(static_cast<double>(n)) {}
  Value(long n) : v_(static_cast<double>(n)) {}
  Value(vt::Date d) : v_(d) {}
  Value(bool b) : v_(b) {}
  Value(Array items) : v_(std::move(items)) {}
  static Value memo(std::string text);
  static Value list(std::initializer_list<Value> items) { return Value(Array(items)); }

  Type type() const { return static_cast<Type>(v_.index()); }
  bool isNil() const { return type() == Type::Nil; }
  bool isText() const { return type() == Type::Text; }
  bool isNumber() const { return type() == Type::Number; }
  bool isDate() const { return type() == Type::Date; }
  bool isLogical() const { return type() == Type::Logical; }
  bool isMemo() const { return type() == Type::Memo; }
  bool isArray() const { return type() == Type::Array; }

  // The accessors give the type's empty value when the value holds another type.
  const std::string& text() const;  // a text or a memo
  double number() const;
  vt::Date date() const;
  bool logical() const;
  const Array& array() const;
  Array& array();  // turns a value of another type into an empty list first

  // Characters of a text or memo, entries of a list, 0 for any other type.
  size_t length() const;

  // Same type and same contents; texts compare exactly, case and trailing blanks included.
  friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

 private:
  struct MemoText {
    std::string text;
    friend bool operator==(const MemoText&, const MemoText&) = default;
  };
  // The order of the alternatives is the order of Type.
  std::variant<std::monostate, std::string, double, vt::Date, bool, MemoText, Array> v_;
};

}  // namespace vt
