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
// Whether the table file at `table` is the committed copy beside it put in place: the same file
// under both names, or, where the folder was copied without its second names or is seen through a
// mount that shows them as two files, the copy's bytes (its stamp names it the copy).
bool holdsTheCopy(const std::filesystem::path& table, FileOpener& files);
// What the committed copy beside `table` is. Whole: what a pack of this very table left, to be
// put in place: a regular file (opened never through a link) whole as far as its header counts
// records, laid out as the table is (version, header and record length, every field), naming the
// table in its stamp (see copyStampOf) and holding no more records than it, beside the scratch
// memo file its memos went to when the table keeps memos; or the table file itself, which a pack
// stopped in the middle of putting it in place left under both names (see holdsTheCopy).
// WithoutItsMemos: such a copy whose scratch memo file is gone (a copy of the folder that left it
// out), which can never be put in place: the table stays as it was. Foreign: anything else under
// that name (a link, another table, a file another account planted), never put in the table's
// place, nor removed.
enum class PackCopy { Foreign, Whole, WithoutItsMemos };
PackCopy packCopyBeside(const std::filesystem::path& table, FileOpener& files);
// Gives the table's memo file that a pack moved aside ("T.$po.FPT") its name again where no memo
// file stands there: a pack that cannot be finished leaves the old pair, which every dBase program
// opens, not a table without its memo file. With `dropWhereReplaced`, one whose name is taken (by
// the copy's memo file, put in place) is removed.
void putOldMemoBack(const std::filesystem::path& table, FileOpener& files, bool dropWhereReplaced);
// Puts the scratch memo file `memo` in the place of `target` by one rename of a second name of
// it, so that the scratch name stays until the table file is in place too: as long as the
// committed copy is there, so is the memo file it goes with. Where the file system makes no
// second name of a file, the second name is a copy.
void putMemoInPlace(const std::filesystem::path& memo, const std::filesystem::path& target, FileOpener& files);
// Whether the two names lead to one file.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace vt::tables
