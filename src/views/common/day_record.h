#pragma once
// The day record: one person's whole day as one text in the schedule table's memo field.
//
// The text is a run of tokens, each ended by byte 174. The first byte of a token says what it is:
// 231 the save stamp (eight characters of seconds since midnight, so the first ten bytes of the text
// identify one version of the day), 156 the day's location code, 225 the day lock ("locked!");
// anything whose first field reads as a start minute is a day entry of nine positional fields, each
// ended by byte 179. Every reader and writer of day records in the program goes through this file,
// so the bytes stay exactly what other stations and older data folders hold.
//
// This layer knows nothing of the grid or the settings: it turns text into tokens and entries and
// back, byte for byte.

#include <string>
#include <string_view>
#include <vector>

namespace vt::dayrec {

inline constexpr char kTokenEnd = '\xAE';         // 174
inline constexpr char kFieldEnd = '\xB3';         // 179
inline constexpr char kStampMark = '\xE7';        // 231
inline constexpr char kLocationMark = '\x9C';     // 156
inline constexpr char kLockMark = '\xE1';         // 225
inline constexpr char kTaskSeparator = '\xF7';    // 247: task title | description
inline constexpr char kBookedBySeparator = '\x92';  // 146: user | booking date
inline constexpr char kClaimedStatus = '\xE8';    // 232: kept and submitted as a claim
inline constexpr char kCustomSeparator = '\xDB';  // 219: between custom appointment values
inline constexpr std::string_view kLockText = "locked!";
// Both key fields of a retired schedule record hold this mark (byte 19 and "Deleted", 8 bytes).
inline constexpr std::string_view kRetiredMark = "\x13" "Deleted";

inline constexpr int kStampWidth = 8;

// The key a column row carries for an entry stored with an empty key: such an entry still takes
// its rows (shown as "*  *"), so nobody books over it, and it is written back with its empty key.
inline constexpr std::string_view kMissingKey = "\x13";

// One booked item as stored: the nine fields in their stored order.
struct DayEntry {
  long start = 0;        // 1: minute of the day
  std::string key;       // 2: ClientID, "%Task nnn" or "%Break nn"
  long typeCode = 0;     // 3: appointment type code (0 for tasks and breaks)
  long length = 0;       // 4: minutes
  std::string notes;     // 5: comments; a task's title, 247, description
  std::string bookedBy;  // 6: user [146 booking date]
  std::string statusBy;  // 7: who last set the status
  std::string statusCode;    // 8
  std::string customValues;  // 9: custom field values separated by 219

  friend bool operator==(const DayEntry&, const DayEntry&) = default;
};

enum class TokenKind { Stamp, Location, Lock, Entry, Unknown };

// The kind of a non-empty token, by its first byte; a token is an entry when its first field
// reads as a number above 0, or as zero in any spelling (an item in the first row of a grid that
// starts at midnight).
TokenKind tokenKind(std::string_view token);

// Calls fn(token, position) for every non-empty token of the text, in order; position counts
// the non-empty tokens from 1.
template <class Fn>
void forEachToken(std::string_view text, Fn&& fn) {
  int position = 0;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find(kTokenEnd, begin);
    if (end == std::string_view::npos) end = text.size();
    if (end > begin) fn(text.substr(begin, end - begin), ++position);
    begin = end + 1;
  }
}

// Field n (1-based) of a token cut positionally at byte 179: the text between the (n-1)-th and
// the n-th field end; the empty text beyond the last field.
std::string_view entryField(std::string_view token, int n);

// A number field of a day (start, type code, length, the location's code) as a whole number: the
// integer part of what is written, so that a hand-written "39.5" is 39 and "1.5" is 1, never the
// next number up. Only writing rounds.
long readNumber(std::string_view field);

DayEntry parseEntry(std::string_view token);
// The token of an entry without its token end: nine fields, each followed by byte 179. Bytes 174
// and 179 inside a field would end the token or the field early, so they are written as blanks:
// no content can break a record.
std::string formatEntry(const DayEntry& entry);

// The eight characters of a save stamp for a number of seconds since midnight: two decimals,
// right-aligned (" 5.25" becomes "    5.25").
std::string formatStamp(double secondsSinceMidnight);
// The stamp a hundredth of a second after `stamp` (after the day's last hundredth: midnight), for a
// writer whose new stamp would equal the one it replaces.
std::string stampAfter(std::string_view stamp);
// The stamp a stored day carries: the rest of its first token when that is a save stamp (the eight
// characters the writer puts there), or the empty text when the text does not begin with one. It
// is what a reader of the day remembers as the version it read.
std::string storedStamp(std::string_view text);

// The header tokens of a day in the order the writer puts them.
std::string stampToken(std::string_view stamp);
std::string locationToken(long locationCode);
std::string lockToken();

// What a day record says, token by token (for readers that do not lay the day out on a grid:
// searches, printouts, exports).
struct DayRecord {
  std::string stamp;          // empty when the text has no stamp token
  bool hasLocation = false;
  long locationCode = 0;
  bool locked = false;
  std::vector<DayEntry> entries;
};
DayRecord parseDayRecord(std::string_view text);

// Cleaning of text taken from the user before it goes into a slot record, so that the text can
// never be read back as more tokens or fields than it is. Each replaces the separators of its
// place by a blank.
enum class EntryText {
  Notes,        // appointment comments, a break's notes: 174 and 179
  TaskTitle,    // also 247, which ends the title
  CustomValue,  // one custom field value: also 219, which ends the value
  Plain,        // key, booked-by, status texts: 174 and 179
};
std::string cleanEntryText(std::string_view text, EntryText where);
// A task's notes from its two parts: the cleaned title, 247, the cleaned description.
std::string taskNotes(std::string_view title, std::string_view description);
// A task's title: the notes up to the first 247 (all of them when there is none).
std::string_view taskTitle(std::string_view notes);

// Keys, classified by containment in this order: task, break, client.
enum class KeyKind { Free, Task, Break, Client };
KeyKind keyKind(std::string_view key);

}  // namespace vt::dayrec
