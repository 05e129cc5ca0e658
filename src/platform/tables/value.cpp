#include "platform/tables/value.h"

#include <cstdio>

#include "core/xstring.h"
#include "platform/tables/table_error.h"

namespace vt::tables {
namespace {

[[noreturn]] void wrongType(const Value& v, const char* wanted) {
  throw TableError(TableErrc::BadValue, std::string("expected ") + wanted + ", got " + describe(v));
}

}  // namespace

char Value::type() const {
  static constexpr char kLetters[] = {'U', 'C', 'N', 'D', 'L', 'A', 'T'};
  return kLetters[v_.index()];
}

const std::string& Value::text() const {
  if (!isText()) wrongType(*this, "text");
  return std::get<std::string>(v_);
}

double Value::number() const {
  if (!isNumber()) wrongType(*this, "number");
  return std::get<double>(v_);
}

Date Value::date() const {
  if (isDateTime()) return std::get<DateTime>(v_).date;
  if (!isDate()) wrongType(*this, "date");
  return std::get<Date>(v_);
}

DateTime Value::dateTime() const {
  if (isDate()) return DateTime{std::get<Date>(v_), 0};
  if (!isDateTime()) wrongType(*this, "datetime");
  return std::get<DateTime>(v_);
}

bool Value::logical() const {
  if (!isLogical()) wrongType(*this, "logical");
  return std::get<bool>(v_);
}

const ValueList& Value::list() const {
  if (!isList()) wrongType(*this, "list");
  return std::get<ValueList>(v_);
}

std::string describe(const Value& v) {
  switch (v.type()) {
    case 'C': {
      std::string s(1, '"');
      s.append(v.text()).push_back('"');
      return s;
    }
    case 'N': return AllTrim(Str(v.number(), 20, 4));
    case 'D': {
      if (v.date().isEmpty()) return "{ / / }";
      std::string s(1, '{');
      s.append(DTOS(v.date())).push_back('}');
      return s;
    }
    case 'L': return v.logical() ? ".T." : ".F.";
    case 'T': {
      const DateTime t = v.dateTime();
      if (t.date.isEmpty()) return "{ / / : : }";
      char clock[48];
      std::snprintf(clock, sizeof clock, " %02ld:%02ld:%02ld", t.millisecond / 3600000 % 24,
                    t.millisecond / 60000 % 60, t.millisecond / 1000 % 60);
      return "{" + DTOS(t.date) + clock + "}";
    }
    case 'A': {
      std::string s = "{";
      for (size_t i = 0; i < v.list().size(); ++i) {
        if (i) s += ", ";
        s += describe(v.list()[i]);
      }
      return s + "}";
    }
  }
  return "NIL";
}

}  // namespace vt::tables
