#pragma once
// The client codes the office's data name outside the client table: the keys of the entries of
// every stored day, codes written into the users' to-do lists, and the codes of the claim file.
// A client removed from the table (an Overwrite import removes every client) leaves its code in
// them; a new client given that code would take over the old client's appointments, reminders,
// printouts and claims. Codes made for new clients therefore pass these by.
//
// A code is taken wherever a text holds one: four characters that can stand in a code's prefix
// (what one of the program's code makers can put there, client_codes.h) followed by four digits,
// or the same with "-" between them as the code's picture shows it (in texts people typed),
// letters in either case. Reading a little more than the entries' keys (a code in an
// appointment's notes) only leaves a code unused.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vt {

namespace tables {
class WorkArea;
}

class CodesInUse {
 public:
  // The codes the schedule table and the to-do table of `dataFolder` and the claim file in
  // `claimFolder` name (days and to-do records marked deleted name nothing). With a 4-character
  // `prefix` only the codes of that prefix are kept: what the choice of one client's code needs.
  // A table or file that cannot be read names nothing. A day or to-do list that another station
  // holds (in the middle of its write past the wait, or the table taken whole), and a day whose
  // text reads wrong also when read again, leave the gathering short: see whole(). The days are
  // read through `schedule` when given (the station's own open schedule table of that folder).
  static CodesInUse gather(const std::filesystem::path& dataFolder, const std::string& claimFolder,
                           std::string_view prefix = {}, tables::WorkArea* schedule = nullptr);
  // The same for the program's data folder and the exchange folder of its settings, the days read
  // through the calling thread's open schedule table where it has one.
  static CodesInUse ofTheOffice(std::string_view prefix = {});

  // Takes every code `text` names (of `prefix` alone, when one is given).
  void addNamedIn(std::string_view text, std::string_view prefix = {});
  // Whether a code (8 characters) or a prefix's counter is named.
  bool names(std::string_view code) const;
  bool names(std::string_view prefix, int counter) const;
  size_t size() const { return codes_.size(); }
  // Whether every day and to-do list was read. One that could not be (a station stopped in the
  // middle of writing it holds it, its text damaged) may name any code: a gathering that is not
  // whole vouches for no code, and no new client is given one on its word.
  bool whole() const { return whole_; }

  // Why a gathering is not whole, where it is known: the days whose text reads wrong also when
  // read again (each is named in the system log once in the process), and the file whose lock
  // another station held through the whole wait (its name; empty when none was).
  struct UnreadableDay {
    std::string personCode;  // as stored, trimmed
    std::string date;        // yyyymmdd
  };
  const std::vector<UnreadableDay>& unreadableDays() const { return unreadable_; }
  const std::string& heldFile() const { return heldFile_; }
  // What the user is told when `refused` (what did not happen: "New Client Record Could Not Be
  // Added!") is refused because the gathering is not whole: the file another station holds and
  // that waking or restarting it is the cure, or the day that reads wrong and that Repair
  // Databases is; empty when neither is known (the caller's own words then).
  std::string notWholeText(const std::string& refused) const;

 private:
  bool namesCapitals(std::string_view prefix, std::string_view digits) const;

  std::unordered_set<uint64_t> codes_;
  bool whole_ = true;
  std::vector<UnreadableDay> unreadable_;
  std::string heldFile_;
};

}  // namespace vt
