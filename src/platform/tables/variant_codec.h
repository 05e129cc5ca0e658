#pragma once
// The stored form of a variant (V) field's value. A V field is 10 bytes in the record: the
// block number of its value in the memo file as 10 ASCII digits, right-aligned (blanks: no
// value, NIL). The memo block (type 2, "object") holds the value in this self-describing form,
// all integers little-endian:
//
//   "V1" then one item:
//     'U'                                  NIL
//     'C' <u32 length> <bytes>             text, byte for byte (CR LF, NUL, 0x1A and all)
//     'N' <8-byte IEEE double>             number
//     'D' <8 chars yyyymmdd or blanks>     date
//     'L' 'T' | 'F'                        logical
//     'A' <u32 count> <count items>        list
//
// so that a list of texts comes back exactly as stored, and an empty list is not an empty field.

#include <string>
#include <string_view>

#include "platform/tables/value.h"

namespace vt::tables {

std::string encodeVariant(const Value& v);
// TableError(CorruptMemo) when the bytes are not a value of this form.
Value decodeVariant(std::string_view bytes);

}  // namespace vt::tables
