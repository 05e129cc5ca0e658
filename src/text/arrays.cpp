#include "text/arrays.h"

#include <algorithm>

namespace vt {
namespace {

// The value compared for a position: the entry itself, or its row's value in `column`.
const Value* cell(const Value& entry, long column) {
  if (column <= 0) return &entry;
  const auto& row = entry.array();
  return static_cast<size_t>(column) <= row.size() ? &row[static_cast<size_t>(column - 1)] : nullptr;
}

bool upperLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return upperByte(static_cast<unsigned char>(x)) < upperByte(static_cast<unsigned char>(y));
  });
}

}  // namespace

bool sameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upperByte(static_cast<unsigned char>(a[i])) != upperByte(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

long ALOCATE(const Value& key, const Value::Array& list, long column) {
  long pos = 0;
  return ALOCATE(key, list, column, pos);
}

long ALOCATE(const Value& key, const Value::Array& list, long column, long& pos) {
  pos = 0;
  if (!key.isText() && !key.isNumber()) return 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].isNil()) continue;
    const Value* v = cell(list[i], column);
    if (!v) continue;
    const bool match = key.isText() ? v->isText() && sameTextIgnoringCase(key.text(), v->text())
                                    : v->isNumber() && v->number() == key.number();
    if (match) return pos = static_cast<long>(i + 1);
  }
  return 0;
}

long ALEN(const Value::Array& list) {
  auto firstEmpty = std::find_if(list.begin(), list.end(), [](const Value& v) { return v.isNil(); });
  return static_cast<long>(firstEmpty - list.begin());
}

Value::Array& ARESIZE(Value::Array& list) {
  list.resize(static_cast<size_t>(ALEN(list)));
  return list;
}

double ATOTAL(const Value::Array& list, long column) {
  double sum = 0;
  const long used = ALEN(list);
  for (long i = 0; i < used; ++i) {
    const Value* v = cell(list[static_cast<size_t>(i)], column);
    if (v && v->isNumber()) sum += v->number();
  }
  return sum;
}

long AMAXLEN(const Value::Array& list, long column) {
  size_t longest = 0;
  for (const auto& entry : list)
    if (const Value* v = cell(entry, column)) longest = std::max(longest, v->length());
  return static_cast<long>(longest);
}

Value::Array& ARRAYUPDATE(Value::Array& list, std::string_view item) {
  const std::string trimmed = AllTrim(item);
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string& entry = list[i].text();
    if (sameTextIgnoringCase(trimmed, entry)) return list;
    if (list[i].isText() && upperLess(trimmed, entry)) {
      list.insert(list.begin() + static_cast<long>(i), Value(trimmed));
      return list;
    }
  }
  if (!list.empty()) list.emplace_back(trimmed);
  return list;
}

bool ATEST(std::string_view text, const Value::Array& list) {
  long pos = 0;
  return ATEST(text, list, pos);
}

bool ATEST(std::string_view text, const Value::Array& list, long& pos) {
  const long used = ALEN(list);
  for (long i = 0; i < used; ++i) {
    const Value& v = list[static_cast<size_t>(i)];
    if (v.isText() && v.text().size() >= text.size() && sameTextIgnoringCase(text, std::string_view(v.text()).substr(0, text.size()))) {
      pos = i + 1;
      return true;
    }
  }
  pos = used + 1;
  return false;
}

long ASCANPOS(const Value::Array& list, const Value& value) {
  long pos = 0;
  return ASCANPOS(list, value, pos);
}

long ASCANPOS(const Value::Array& list, const Value& value, long& pos) {
  auto it = std::find(list.begin(), list.end(), value);
  pos = it == list.end() ? 0 : static_cast<long>(it - list.begin() + 1);
  return pos;
}

}  // namespace vt
