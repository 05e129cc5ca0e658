#pragma once
// The files a pack leaves beside a table while it puts its copy in place (see DbfFile's pack
// notes): telling what a pack of the table left from anything else under those names, and putting
// the copy's memo file in place.

#include <cstdint>
#include <filesystem>

namespace vt::tables {

class FileOpener;

// Whether anything stands at `p`: a link that points nowhere too.
bool standsAt(const std::filesystem::path& p);
// The scratch memo file beside the scratch table `scratch` (a pack's copy of a table with memos);
// empty when none is there as a regular file.
std::filesystem::path scratchMemoOf(const std::filesystem::path& scratch);
// The change stamp a copy made of the table at `table`, whose stamp is `stamp` now, starts with
// (see DbfFile::createLike): it names the very table file it was made from, and differs from any
// stamp the table had, so that no reader takes the copy's records for the table's.
uint64_t copyStampOf(const std::filesystem::path& table, uint64_t stamp);
// Whether the committed copy beside `table` is what a pack of this very table left: a regular file
// (opened never through a link) whole as far as its header counts records, laid out as the table
// is (version, header and record length, every field), naming the table in its stamp (see
// copyStampOf) and holding no more records than it, beside the scratch memo file its memos went
// to when the table keeps memos; or the table file itself, which a pack stopped in the middle of
// putting it in place left under both names. Anything else under that name (a link, another
// table, a file another account planted) is never put in the table's place.
bool leftByPack(const std::filesystem::path& table, FileOpener& files);
// Puts the scratch memo file `memo` in the place of `target` by one rename of a second name of
// it, so that the scratch name stays until the table file is in place too: as long as the
// committed copy is there, so is the memo file it goes with. Where the file system makes no
// second name of a file, the second name is a copy.
void putMemoInPlace(const std::filesystem::path& memo, const std::filesystem::path& target, FileOpener& files);
// Whether the two names lead to one file.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace vt::tables
