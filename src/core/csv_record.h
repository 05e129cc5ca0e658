#pragma once
// The CSV record: one line of comma-separated values as every file of the program writes and
// reads them. Texts are quoted, dates, numbers and logicals are not; a record ends with CR LF.
//
// Texts are code-page byte strings; the callers that write files for people's other programs
// convert whole records to UTF-8, the exchange files keep the code page.
//
// Reading: a CsvFile holds a source's bytes in the program's code page and a position; every
// READCSVLINE call consumes exactly one record and leaves the position on the first byte of the
// next, so one caller can read the header line and hand the open file to another for the rest.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace vt {

// One field of a record followed by its terminator ("," or, for the last field, CR LF):
// - a date in the current date order with a four-digit year, unquoted; the empty date an empty
//   field, as spreadsheets read it (never the date format's blank picture);
// - a text or memo trimmed of leading and trailing blanks, in double quotes; a double quote
//   inside is doubled so that every reader gets the value back; a memo keeps its CR LF;
// - a logical as Yes or No;
// - a number with four decimals, rounded half away from zero on its decimal value ("12.5000",
//   "-3.0000"; never "-0.0000"), written whole however wide it is. A number of a table's field
//   is written with at least its field's own decimals (csvNumber, csvStoredNumber).
// Any other value is written as an empty text.
std::string CSVFIELD(const Value& value, bool last = false);
// CSVFIELD of `value` appended to `line`.
void appendCsvField(std::string& line, const Value& value, bool last = false);

// CSVFIELD of a text appended to `line`: a record's fields are added one after another without
// a string of their own each.
void appendCsvText(std::string& line, std::string_view text, bool last = false);

// The names the program's comma-separated files go under: the exports write them and the import
// lists them ("*.CSV" is what a new export is called; "*.TXT" older ones and other programs' text).
inline constexpr std::string_view kCsvFilePatterns = "*.CSV *.TXT";
inline constexpr std::string_view kCsvExtension = "csv";

// A date as CSVFIELD writes it: the office's date order, the year in four digits.
std::string csvDate(Date d);

// The decimals CSVFIELD writes a number with, the fewest a field's number is written with.
inline constexpr size_t kCsvDecimals = 4;
// The number as CSVFIELD writes it, without terminator; with `decimals` above four (a field's
// own: a field of more decimals would lose its small values), with that many.
std::string csvNumber(double n, int decimals = int(kCsvDecimals));
// A number a table stores as a binary double (a field of type B), written so that it reads back
// as the same double: all the decimals its shortest such text has (1.2345e-06 is 0.0000012345),
// at least four or the field's own.
std::string csvExactNumber(double n, int decimals = int(kCsvDecimals));
// The same from a number's decimal text as a numeric field stores it ("  -828648389810.7768"),
// digit for digit, with no double between (which holds some 16 of them); nothing when the text is
// no plain decimal number.
std::optional<std::string> csvStoredNumber(std::string_view digits, int decimals = int(kCsvDecimals));

// ---- reading ----

// How the bytes of a file read for reading records are taken.
enum class CsvEncoding {
  CodePage,  // as they stand (the program's own exchange files)
  Detect,    // UTF-8 when the whole file is valid UTF-8 (a byte-order mark before it dropped), else
             // Windows-1252; converted to the code page
};

// A character of a file read with Detect that the code page could not hold as it stood: the
// position of the byte that stands in for it ('?', or a plain quote or dash) and the character.
struct CsvSubstitution {
  size_t at = 0;
  char32_t original = 0;
};

class CsvFile {
 public:
  CsvFile() = default;  // a closed file: reads as end of file
  explicit CsvFile(std::string_view bytes, CsvEncoding encoding = CsvEncoding::CodePage);

  // Reads the whole file. False (and `error` set) when it cannot be read, when it is no regular
  // file (refusedAsNoFile), or when it is read with Detect and holds UTF-16 text (refusedAsUtf16);
  // the file is then closed.
  bool open(const std::filesystem::path& path, CsvEncoding encoding, std::string* error = nullptr);
  // The last open refused the file as UTF-16 text: two bytes a character, which no reading of
  // single bytes takes (a spreadsheet's "Unicode Text").
  bool refusedAsUtf16() const { return utf16_; }
  // The last open refused what stands there as no regular file: a pipe, which would hold the
  // reading until some program writes into it, a device (which may never end) or a folder.
  bool refusedAsNoFile() const { return noFile_; }

  bool isOpen() const { return open_; }
  // The next byte, or -1 at the end (also for a closed file).
  int get() { return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_++]) : -1; }
  int peek() const { return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_]) : -1; }
  size_t position() const { return pos_; }
  size_t size() const { return bytes_.size(); }
  bool atEnd() const { return pos_ >= bytes_.size(); }
  // The number of lines of the whole file (what the import's progress bar counts).
  int lineCount() const;
  // True when the file's bytes were read as UTF-8 (Detect only).
  bool wasUtf8() const { return utf8_; }
  // Moves the position (to re-read a record); at most to the end.
  void seek(size_t pos) { pos_ = pos < bytes_.size() ? pos : bytes_.size(); }
  // The characters the code page could not hold, by position.
  const std::vector<CsvSubstitution>& substitutions() const { return substituted_; }
  // Whether a byte in [from, to) stands in for such a character.
  bool substitutedBetween(size_t from, size_t to) const;
  // The character the byte at `at` stands in for, or 0 when it is the file's own.
  char32_t originalAt(size_t at) const;

 private:
  std::string bytes_;
  size_t pos_ = 0;
  bool open_ = false;
  bool utf8_ = false;
  bool utf16_ = false;
  bool noFile_ = false;
  std::vector<CsvSubstitution> substituted_;
};

// The byte mark of a line break that stood inside quotes.
inline constexpr char kQuotedLineBreak = '\x8D';  // 141

// Reads one record into `fields` (replaced). A comma or a TAB outside quotes separates fields; a
// double quote switches quoting, except that two quotes in a row inside quotes stand for one
// quote; CR is dropped; a line break inside quotes becomes character 141 (at most two in a row);
// a line feed outside quotes, character 26, a zero byte and the end of the file end the record.
// A record of more than one field is padded with empty fields up to `expected`. True when more
// than one field was read.
// With `asRead`: when the record holds a character the code page could not hold, every field as
// the file held it, in UTF-8 (a line break in quotes as LF); otherwise `asRead` is left empty.
bool READCSVLINE(CsvFile& file, std::vector<std::string>& fields, size_t expected = 0,
                 std::vector<std::string>* asRead = nullptr);

// As READCSVLINE, except that a line feed inside quotes also ends the record and a record of one
// field is padded too (so an empty line read with an expected count of 2 or more is true).
bool READDBFLINE(CsvFile& file, std::vector<std::string>& fields, size_t expected = 0);

// Text read from another program's file to the program's code page: UTF-8 when `utf8`, else
// Windows-1252. A character the code page cannot hold becomes '?' (typographic single quotes and
// dashes their plain forms), each listed in `substituted` when given.
std::string csvTextToCodePage(std::string_view bytes, bool utf8, std::vector<CsvSubstitution>* substituted = nullptr);
// The Unicode character a Windows-1252 byte stands for (an unassigned byte as its Latin-1 value).
char32_t windows1252Char(unsigned char byte);

}  // namespace vt
