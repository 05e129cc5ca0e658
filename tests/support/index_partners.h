#pragma once
// Partners of the tests of several stations on one folder, around a table's compound index:
// another dBase program that appends to a table without its index (python3-dbf knows nothing of
// compound indexes), and damage to one tag's pages that a station meets at its next read while a
// station that has those pages in hand goes on with its index as if it were sound; and a station
// stopped in the middle of writing a record, holding the record's write mark.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "forwarding_file.h"
#include "platform/tables/cdx_file.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "run_command.h"
#include "scratch_folder.h"

namespace vt::test {

// Appends one record to `table` as another dBase program does: the fields named (any case), each
// with its text in code page 437; the others blank. The table's index file is not touched.
// Returns the program's output (empty when the record went in); `status` gets its exit status.
inline std::string appendByAnotherProgram(const std::filesystem::path& table,
                                          const std::vector<std::pair<std::string, std::string>>& fields,
                                          int* status = nullptr) {
  static const char* digits = "0123456789abcdef";
  std::string values;
  for (const auto& [name, text] : fields) {
    std::string hex;
    for (unsigned char c : text) hex += {digits[c >> 4], digits[c & 15]};
    values += "'" + name + "': bytes.fromhex('" + hex + "').decode('cp437'), ";
  }
  ScratchFolder scripts;
  const std::filesystem::path script = scripts.write(
      "append.py", "import sys, dbf\nt = dbf.Table(sys.argv[1])\nt.open(dbf.READ_WRITE)\nt.append({" + values +
                       "})\nt.close()\n");
  return runCommand("/usr/bin/python3 '" + script.string() + "' '" + table.string() + "' 2>&1", status);
}

// Overwrites the first leaf of tag `tag` of the compound index `cdx` (its root, in a small tag)
// with bytes no node holds, leaving the file's header and every other page as they are: a station
// that reads that leaf next finds the index damaged; one that read it before goes on from the
// pages it holds, seeing no change. Returns the leaf's offset (0 when the tag has no entry).
inline std::uint32_t damageFirstLeaf(const std::filesystem::path& cdx, const std::string& tag) {
  std::uint32_t leaf = 0;
  {
    const auto file = cdx::CdxFile::open(cdx, true, idx::OpenMode::ReadOnly);
    cdx::TagCursor at;
    if (cdx::CdxTag* t = file->tag(tag); t && t->first(at)) leaf = at.leaf;
  }
  if (leaf == 0) return 0;
  // An interior node claiming more children than a node holds.
  std::string bytes(cdx::kNodeSize, '\0');
  bytes[2] = bytes[3] = '\xFF';
  std::fstream f(cdx, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(leaf);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return f.good() ? leaf : 0;
}

// Another station (a child process) that saves `text` into memo field `field` of record `record`
// of `table` (shared, its index attached) and is stopped (SIGSTOP) in the middle of that write:
// the record's lock and write mark taken, the bytes not yet written. It stays so until the
// partner goes, then goes on and ends.
class StoppedInAWrite {
 public:
  StoppedInAWrite(const std::filesystem::path& table, uint32_t record, const std::string& field,
                  const std::string& text) {
    pid_ = ::fork();
    if (pid_ != 0) return;
    int status = 1;
    try {
      Stopping files;
      auto area = tables::WorkArea::open(table, "Stopped", {true, false, &files});
      area->goTo(record);
      if (area->rlock()) {
        files.headerSize = area->table().headerSize();
        area->put(field, tables::Value(text));
        status = 0;
      }
    } catch (const std::exception&) {
    }
    ::_exit(status);
  }
  ~StoppedInAWrite() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGCONT);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  StoppedInAWrite(const StoppedInAWrite&) = delete;
  StoppedInAWrite& operator=(const StoppedInAWrite&) = delete;
  // Waits until the station stopped in its write; false when it ended instead.
  bool stopped() {
    int status = 0;
    return pid_ > 0 && ::waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
  }

 private:
  // The table's files, the process stopped at the first write of a record's bytes.
  class Stopping final : public WrappingFiles {
   public:
    uint64_t headerSize = 0;

   private:
    class Stops final : public ForwardingFile {
     public:
      Stops(std::unique_ptr<tables::File> f, Stopping& owner) : ForwardingFile(std::move(f)), owner_(owner) {}
      void writeAt(uint64_t o, const void* d, size_t n) override {
        if (owner_.headerSize > 0 && o >= owner_.headerSize && path().extension() == ".DBF") ::raise(SIGSTOP);
        inner().writeAt(o, d, n);
      }

     private:
      Stopping& owner_;
    };
    std::unique_ptr<tables::File> wrap(std::unique_ptr<tables::File> f) override {
      return std::make_unique<Stops>(std::move(f), *this);
    }
  };

  pid_t pid_ = 0;
};

}  // namespace vt::test
