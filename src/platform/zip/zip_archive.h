#pragma once
// The program's one road to zip archives, on libzip.
//
// Archives hold bare file names (no folders). Making an archive writes it under a temporary name
// beside its final one and renames it into place only when it is complete, so an archive of that
// name is either the new one or the one that was there before. Extraction keeps everything inside
// its target folder: folder parts of an entry's name are dropped, the names "", "." and "..",
// links and anything that is not a plain file are refused; every file is written under a
// temporary name and renamed over its namesake (matched without regard to letter case) only
// after every entry has been read and its checksum found right.
//
// What happens is reported to a callback as a message type and a text of "|"-ended fields:
//   15  a file extracted or listed; the second field is its path (extracted) or name (listed)
//   21  an error (the archive or an entry cannot be read, written or trusted)
//   22  a warning (an entry left out)
// A test reports problems only.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vt::zip {

inline constexpr int kFileMessage = 15;
inline constexpr int kErrorMessage = 21;
inline constexpr int kWarningMessage = 22;

using Report = std::function<void(int type, const std::string& text)>;

// One file to store: the file on disk and the name it gets in the archive.
struct ArchiveInput {
  std::filesystem::path file;
  std::string name;
};

// One entry of an archive.
struct ArchiveEntry {
  std::string name;         // as stored
  std::uint64_t size = 0;   // uncompressed
  std::uint64_t packed = 0; // compressed
  std::uint32_t crc = 0;
  std::int64_t modified = 0;  // seconds since the epoch, 0 when unknown
  bool plainFile = true;      // false: a link, a device or a folder as the archive records it
};

// Makes `archive` from `files` in their order (deflated), with `comment` as the archive's own
// comment (none when empty). A comment libzip does not take (longer than kLongestComment bytes,
// or not UTF-8) is left out with a warning; the archive is made all the same. False, with an
// error reported, when a file cannot be read or the archive cannot be written; nothing of this
// run is left then. The archive is its owner's alone (0600); with `readingGroup` it is also
// readable by that group (0640, the file given that group), where this account may give it that
// group, and its owner's alone where not. It takes its place with its mode and group set.
bool createArchive(const std::filesystem::path& archive, const std::vector<ArchiveInput>& files,
                   const Report& report = {}, const std::string& comment = {},
                   std::optional<gid_t> readingGroup = std::nullopt);
inline constexpr std::size_t kLongestComment = 65535;

// The archive's own comment as stored (empty when it has none); false when the archive cannot be
// opened.
bool archiveComment(const std::filesystem::path& archive, std::string& comment);
// The bytes of the archive's plain file whose bare name is `bareName` (any letter case), read
// whole and checked against its checksum; false (`text` empty) when there is none, it cannot be
// read, or it holds more than `limit` bytes.
bool readEntryText(const std::filesystem::path& archive, const std::string& bareName, std::string& text,
                   std::uint64_t limit);

// The bare name an entry is extracted under: the text after its last "/" or "\"; empty when
// that is "", "." or "..", or holds a control character.
std::string bareEntryName(const std::string& entryName);

// Which entries to extract, by bare name (all when empty).
using EntryFilter = std::function<bool(const std::string& bareName)>;

// Extracts the archive's plain files into `target` (which must exist). Either every accepted file
// is in place (true) or none of them was written (false, with the errors reported). An entry
// refused for its name or kind is reported as a warning and left out.
bool extractArchive(const std::filesystem::path& archive, const std::filesystem::path& target,
                    const Report& report = {}, const EntryFilter& accept = {});

// The entries, in their order; reports each as type 15 ("listed|name|size|packed|date|").
// False (with an error reported) when the archive cannot be opened.
bool listArchive(const std::filesystem::path& archive, std::vector<ArchiveEntry>* entries,
                 const Report& report = {});

// Reads every entry and compares its checksum; true when the archive is whole. Problems only are
// reported (type 21).
bool testArchive(const std::filesystem::path& archive, const Report& report = {});

// The entry size above which extraction refuses an entry (a guard against archives that unpack
// into more than any backup holds).
inline constexpr std::uint64_t kLargestEntry = std::uint64_t(4) << 30;

}  // namespace vt::zip
