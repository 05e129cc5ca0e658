#pragma once
// A run over many days: a repeat booking, the clearing of a person's or a client's days, a group
// task. It changes one day after another through the day record store, whose bounded waits let a
// station at work finish what it holds. Where another station holds a file every day needs (the
// schedule table's lock, its memo file's allocation, its index file's lock) through a whole wait,
// that station has stopped in the middle of a save, and every later day would wait as long for the
// same file: the run stops at that day, having waited once, and tells at its end which file is
// held, what it did and what it did not reach, with waking or restarting that station as the cure.
//
// While a run is under way on a thread, the store leaves the telling of a held file to it: the user
// hears of it once, in the run's words (heldElsewhereText with what the run did and did not
// reach), not once for the day it met as if nothing had been saved. A run ends before it tells:
// the window that tells runs an event loop of its own.
//
// A run reads its days under a reading of its own (data/day_reading.h): a day whose text cannot be
// read for good is passed, and the run goes on with the next; the days passed are taken from the
// run (unreadableDays()) and told at its end with what it did and did not reach.

#include <string>
#include <vector>

#include "data/day_reading.h"

namespace vt::tables {
class TableError;
}

namespace vt {

class DayRun {
 public:
  DayRun();
  ~DayRun();
  DayRun(const DayRun&) = delete;
  DayRun& operator=(const DayRun&) = delete;

  // No held file has stopped the run: it goes on to its next day.
  bool goesOn() const { return heldFile_.empty(); }
  // The file that stopped the run (its name, without the folder); empty while it goes on.
  const std::string& heldFile() const { return heldFile_; }
  // An engine error a day's change raised: a lock over a whole file held through the whole wait
  // stops the run (true); any other error is not the run's to settle (false).
  bool stopsAt(const tables::TableError& error);

  // For the day record store: a lock over a whole file refused through the whole wait, met on this
  // thread, is handed to the run under way (true), which stops; false when no run is under way,
  // and the store tells the user itself.
  static bool takesHeld(const tables::TableError& refusal);

  // The days the run met that could not be read, each once, in the order met; taken, none stay.
  std::vector<UnreadableDay> unreadableDays() { return reading_.take(); }

 private:
  DayReading reading_;
  std::string heldFile_;
  DayRun* outer_;
};

}  // namespace vt
