#pragma once
// The zip operations every caller of the program uses, over the zip layer (platform/zip).
//
// Extraction, listing and testing report through UNZIPCALLBACK, which writes the messages of
// interest as CR LF lines into a zip message file (a file of its own name in the system's
// temporary folder); the operation reads the lines back with READFLATRECORD, splits them with
// SPLITZIPMESSAGE where asked, and erases the file. Message types: 15 a file extracted or listed
// (its path or name is the message's second field), 21 an error, 22 a warning.
//
// No Qt; every operation runs on the calling thread, and only one extraction, listing or test
// runs at a time (the message file's handle is module-wide).

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace vt {

// Makes `archive` from the files, stored under their bare names in list order, with `comment` as
// the archive's own comment when given (left out where the zip layer does not take it). True only
// when this run wrote the archive; a listed file that does not exist gives false and writes
// nothing. On false, `problem` (when given) says why, in the system's or libzip's words. The
// archive is its owner's alone, or with `readingGroup` also that group's to read (zip layer).
bool ZIPFILE(const std::vector<std::string>& files, const std::string& archive, const std::string& comment = {},
             std::string* problem = nullptr, std::optional<gid_t> readingGroup = std::nullopt);
// One file; without an archive name the archive is the file's name up to and including its first
// "." followed by "ZIP" ("Clients.DBF" gives "Clients.ZIP"), in the file's folder.
bool ZIPFILE(const std::string& file, const std::string& archive = {});
// The archive name the one-file form uses.
std::string defaultZipName(const std::string& file);

// Extracts every plain file of the archive into `target` under its bare name, replacing its
// namesake; returns the message lines, each with fullNames the whole line, otherwise the text
// after its last folder separator. A target of ".\" or "." is the current folder.
std::vector<std::string> UNZIPFILE(const std::string& archive, const std::string& target = ".\\",
                                   bool fullNames = false);
// The archive's entries, one line each: without detail {the text after the line's last folder
// separator}; with detail the line's "|"-ended fields (verb, name, size, packed size, date).
std::vector<std::vector<std::string>> VIEWZIP(const std::string& archive, bool detail = false);
// True when the archive is whole: every entry read back with the right checksum.
bool TESTUNZIP(const std::string& archive);

// The callback's three roles: with `createName`, create (or empty) that file and keep its handle;
// else with `close`, close the handle; else write the message of interest (21 and 22 whole, 15
// its second field) as one CR LF line.
void UNZIPCALLBACK(int unused, int type, const std::string& text, const std::string& createName = {},
                   bool close = false);
// The "|"-ended fields of a message, in order; text after the last "|" is no field.
std::vector<std::string> SPLITZIPMESSAGE(const std::string& text);
// The next CR LF-ended line of the open file `handle` (without its CR LF), read in chunks of 1000
// characters. A line number above 1 first skips to that line from the start of the file; 1 or
// less starts at the beginning. An empty result means an empty line or the end; a last line
// without CR LF comes back through `rest`.
std::string READFLATRECORD(int handle, std::optional<int> line = std::nullopt, std::string* rest = nullptr);

// A file name in the system's temporary folder that no file has ("Z<number>.TMP"), made empty so
// that no other run takes it.
std::string newZipMessageFile();

}  // namespace vt
