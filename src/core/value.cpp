#include "core/value.h"

namespace vt {
namespace {
const std::string kNoText;
const Value::Array kNoArray;
}  // namespace

Value Value::memo(std::string text) {
  Value v;
  v.v_ = MemoText{std::move(text)};
  return v;
}

const std::string& Value::text() const {
  if (auto* s = std::get_if<std::string>(&v_)) return *s;
  if (auto* m = std::get_if<MemoText>(&v_)) return m->text;
  return kNoText;
}

double Value::number() const {
  auto* n = std::get_if<double>(&v_);
  return n ? *n : 0.0;
}

vt::Date Value::date() const {
  auto* d = std::get_if<vt::Date>(&v_);
  return d ? *d : vt::Date();
}

bool Value::logical() const {
  auto* b = std::get_if<bool>(&v_);
  return b ? *b : false;
}

const Value::Array& Value::array() const {
  auto* a = std::get_if<Array>(&v_);
  return a ? *a : kNoArray;
}

Value::Array& Value::array() {
  if (!std::holds_alternative<Array>(v_)) v_ = Array{};
  return std::get<Array>(v_);
}

size_t Value::length() const {
  switch (type()) {
    case Type::Text:
    case Type::Memo: return text().size();
    case Type::Array: return array().size();
    default: return 0;
  }
}

}  // namespace vt
