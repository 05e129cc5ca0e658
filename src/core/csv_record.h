#pragma once
// The CSV record: one line of comma-separated values as every file of the program writes and
// reads them. Texts are quoted, dates, numbers and logicals are not; a record ends with CR LF.
//
// Texts are code-page byte strings; the callers that write files for people's other programs
// convert whole records to UTF-8, the exchange files keep the code page.

#include <string>

#include "core/value.h"

namespace vt {

// What an empty date becomes in a field: nothing (the shared writer: mail-merge, claim and
// exchange files) or the date format's blank picture (the client and appointment exports).
enum class EmptyDate { Nothing, BlankText };

// One field of a record followed by its terminator ("," or, for the last field, CR LF):
// - a date in the current date format, unquoted;
// - a text or memo trimmed of leading and trailing blanks, in double quotes; a double quote
//   inside is doubled so that every reader gets the value back; a memo keeps its CR LF;
// - a logical as Yes or No;
// - a number with four decimals, rounded half away from zero on its decimal value ("12.5000",
//   "-3.0000"; never "-0.0000"), written whole however wide it is.
// Any other value is written as an empty text.
std::string CSVFIELD(const Value& value, bool last = false, EmptyDate emptyDate = EmptyDate::Nothing);

// The number as CSVFIELD writes it, without terminator.
std::string csvNumber(double n);

}  // namespace vt
