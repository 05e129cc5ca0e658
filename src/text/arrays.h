#pragma once
// Searching, measuring and totalling the program's positional lists (persons, groups, locations,
// custom fields, to-do items, import columns). Positions count from 1; 0 means "not found".
//
// A partly filled list holds its entries from position 1 on and nothing after them: ALEN, ATOTAL,
// ATEST and ARESIZE stop at the first empty entry, while ALOCATE, AMAXLEN and ARRAYUPDATE walk the
// whole list.

#include <functional>
#include <string>
#include <string_view>

#include "core/value.h"
#include "core/xstring.h"

namespace vt {

// True when the two texts are equal upper-cased: same characters, same length (trailing blanks
// count).
bool sameTextIgnoringCase(std::string_view a, std::string_view b);

// The position of the first entry that matches the key, or 0. A text key matches a text entry that
// equals it upper-cased; a number key matches an equal number; a key of any other type is never
// found. With `column` above 0 the entries are rows and the row's value in that column is compared.
// Empty entries are skipped. `pos`, when given, receives the result as well.
long ALOCATE(const Value& key, const Value::Array& list, long column = 0);
long ALOCATE(const Value& key, const Value::Array& list, long column, long& pos);

// The same search over a list of records: `field` gives the text to compare of each record.
template <class Range, class Field>
long ALOCATE(std::string_view key, const Range& records, Field field) {
  long position = 0;
  for (const auto& record : records) {
    ++position;
    if (sameTextIgnoringCase(key, std::invoke(field, record))) return position;
  }
  return 0;
}

// The used length: the entries before the first empty one.
long ALEN(const Value::Array& list);
// Cuts the list in place before its first empty entry; returns it.
Value::Array& ARESIZE(Value::Array& list);
// The sum of the numbers among the used entries (column 0) or in the given column of the used rows.
double ATOTAL(const Value::Array& list, long column = 0);
// The greatest length (characters of a text, entries of a list) among all entries, or among the
// values in the given column of all rows; 0 for an empty list.
long AMAXLEN(const Value::Array& list, long column = 0);
// Inserts the trimmed item in alphabetical order (upper-cased comparison) unless it is already
// there; returns the list. An empty list stays empty.
Value::Array& ARRAYUPDATE(Value::Array& list, std::string_view item);
// True when a used entry begins with `text`, compared upper-cased. `pos` receives the entry's
// position, or the used length plus 1 when none matches.
bool ATEST(std::string_view text, const Value::Array& list);
bool ATEST(std::string_view text, const Value::Array& list, long& pos);
// The position of the first entry equal to the value (same type, same contents), or 0.
long ASCANPOS(const Value::Array& list, const Value& value);
long ASCANPOS(const Value::Array& list, const Value& value, long& pos);

}  // namespace vt
