#pragma once
// The reader's working state while one settings text is applied; shared by the statement table,
// the list statements and the completion. Not for use outside the settings files.

#include <string>
#include <string_view>
#include <unordered_map>

#include "app/settings.h"
#include "app/settings_reader.h"

namespace vt {

// One statement line: the line without the blanks at its ends and around "=" (statementLine; case
// and inner blanks kept) and its key form, both in the code page, and the same line as the file
// holds it, for the values that are no text.
struct SettingsLine {
  std::string text;
  std::string key;
  std::string bytes;
};

// Whether a line's key form is a comment's (or empty): the reader passes over such a line.
bool isCommentKey(const std::string& key);

class SettingsReader {
 public:
  SettingsReader(Settings& settings, ConfigureContext& context) : s(settings), ctx(context) {}

  // Handles one line of the file, in the code page and as the file holds it: comments are
  // skipped, statements tried in their order.
  void applyLine(std::string_view rawLine, std::string_view fileBytes);
  // A value that names a file or folder, given as the file holds it: the file system's bytes.
  // A UTF-8 file holds them already; a code-page file's letters are the code page's, which the
  // file system names in UTF-8, unless the bytes as they stand name what is there.
  std::string writtenPath(std::string_view written) const;
  // A log-in or password, given as the file holds it: the bytes the mail server checks, UTF-8.
  std::string secret(std::string_view written) const;
  // Makes room for a text of `lines` lines (each might list a person).
  void expectLines(size_t lines);

  void trace(const std::string& text, const std::string& colour = "RG+/N") const;
  void traceWait(const std::string& text) const;

  // List statements, each with the trimmed line (the office hours with the key form).
  void ADDAPERSON(const std::string& line);
  void ADDAGROUP(const std::string& line);
  void ADDALOCATION(const std::string& line);
  void ADDATYPE(const std::string& line);
  void ADDADISPOSITION(const std::string& line);
  void ADDANAPPOINTMENTLENGTH(const std::string& line);
  void ADDABREAK(const std::string& line);
  void SETOFFICEHOURS(const std::string& keyLine);
  void ADDCUSTOMFIELD(int kind, const std::string& line);
  bool ADDSPOUSEFIELD(const std::string& line);
  void SETEMAILFIELD(const std::string& line);
  void ADDACUSTOMMODULE(const std::string& line, const std::string& fileBytes);

  Settings& s;
  ConfigureContext& ctx;
  SettingsTextReading reading;
  bool fileInUtf8 = false;  // the file was saved in UTF-8, not in the code page

 private:
  // The person read so far whose code (upper case) is `code`, if any: one look-up, however many
  // persons the file lists.
  const Person* personByCode(const std::string& code);

  std::unordered_map<std::string, size_t> personIndex_;  // upper-case code -> position in the list
  size_t indexedPersons_ = 0;                            // persons of the list in the index
  int lastLocationCode_ = 0;  // automatic codes given so far
  int lastTypeCode_ = 0;
  int addedFields_[2] = {0, 0};  // custom appointment and client fields added
};

}  // namespace vt
