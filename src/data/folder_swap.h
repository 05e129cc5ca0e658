#pragma once
// Replacing a set of the data folder's files as one step that a killed process cannot leave half
// done: the restore of an archive, the load of a folder, the rebuild and the purge all end in it.
//
// The new files are first written complete into a staging folder inside the data folder (same
// disk, so a rename moves them). Then a journal naming every file is written and flushed, the
// old files move aside and the new ones in, one rename each, the staging folder goes and the
// journal goes last. Whoever finds a journal that no live process holds finishes the swap (every
// staged file still there is put in place), so the folder is either wholly as it was (no journal
// was written) or wholly replaced.
//
// One job at a time may stage and swap in a data folder: it holds the folder's swap claim (a
// lock on the file "Vantrel.Lck") from before it stages until the journal is gone. A station
// that starts meanwhile finds the claim taken and waits or is told; a station that finds it free
// finishes what a dead job left and removes staging folders no live job owns.
//
// Every account of the office starts from the same folder, so the start acts only on a journal
// this program could have written (its staging folder, its folder of replaced files, the tables
// and the settings file under their bare names) and never through a link: each step is taken
// relative to a folder held open. The staging folder, the claim file and the journal are made
// like the data folder's own files, so that any account can finish what another's job left.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vt {

// Renames a file (the default is std::filesystem::rename); tests make it fail part-way.
using RenameFile = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;

// The folder's swap claim, held while the object lives.
class SwapClaim {
 public:
  // Takes the claim without waiting; nullptr when a live job of this or another station holds it.
  static std::unique_ptr<SwapClaim> take(const std::filesystem::path& dataFolder);
  // Whether a live job holds the claim now; makes no file.
  static bool heldElsewhere(const std::filesystem::path& dataFolder);
  ~SwapClaim();
  SwapClaim(const SwapClaim&) = delete;
  SwapClaim& operator=(const SwapClaim&) = delete;
  const std::filesystem::path& dataFolder() const { return folder_; }

 private:
  SwapClaim(std::filesystem::path folder, int fd) : folder_(std::move(folder)), fd_(fd) {}
  std::filesystem::path folder_;
  int fd_;
};

// A staging folder of a job ("<kind>" in its name), inside the data folder; removed with all it
// holds when the object goes, unless a swap has taken it over. The job closes the files a swap
// set aside in it first: a FUSE mount keeps a removed file that is still open under a hidden name,
// and the folder with it.
class SwapStaging {
 public:
  // Throws std::filesystem::filesystem_error when the folder cannot be made.
  SwapStaging(const SwapClaim& claim, const std::string& kind);
  ~SwapStaging();
  SwapStaging(const SwapStaging&) = delete;
  SwapStaging& operator=(const SwapStaging&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path file(const std::string& name) const { return path_ / name; }
  // A journal that still names the staged files outlives this object: the folder stays for the
  // start that finishes the swap.
  void keep() const { kept_ = true; }

 private:
  std::filesystem::path path_;
  mutable bool kept_ = false;
};

// One file of a swap: `current` is its name in the data folder (the folder's own spelling, or the
// one to create), `staged` the name of its successor in the staging folder, empty when the file
// only goes (an index file that no longer fits its table).
struct SwapFile {
  std::string current;
  std::string staged;
};

struct SwapHooks {
  // Called before each step: "journal", "aside <name>", "in <name>", "staging", "end". Tests
  // end the process there to see what a kill leaves.
  std::function<void(const std::string& step)> step;
  RenameFile rename;
};

// Swaps the files in, moving the replaced ones into `aside` (made when missing: a folder of the
// staging folder when they are not to be kept, else one of kPreRestoreFolder). Only the tables'
// files and the settings file are swapped; anything else is refused before anything moves. All or nothing:
// when a rename fails, every file is put back, the journal removed and the error thrown
// (std::filesystem::filesystem_error). The staging folder is gone on return either way.
void commitSwap(const SwapClaim& claim, const SwapStaging& staging, const std::filesystem::path& aside,
                const std::vector<SwapFile>& files, const SwapHooks& hooks = {});

enum class SwapRecovery {
  Nothing,    // no journal, no staging folder left
  Finished,   // a dead job's swap was finished (or its staging folders removed)
  Busy,       // a live job holds the claim: its tables are being repaired or restored
  Failed,     // a journal was found but could not be finished; nothing of it was touched further
  Refused,    // the journal is none this program writes (or a link stands in its way): left alone
};

// What every start does before it reads a file of the data folder.
SwapRecovery recoverInterruptedSwap(const std::filesystem::path& dataFolder);

// The journal's name in the data folder.
inline constexpr const char* kSwapJournal = "Vantrel.Swp";
// The folder of the data folder a restore keeps the files it replaced in, one folder each.
inline constexpr const char* kPreRestoreFolder = "Pre-Restore";

}  // namespace vt
