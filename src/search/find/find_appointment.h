#pragma once
// Finding a client's appointments: one scan of the schedule table for the days whose text holds a
// client code, run by a worker object on a thread of its own.
//
// The worker reads nothing the GUI thread changes while it runs: the code, the two switches, the
// cut-off date, today and the (two-digit-year) date format of the hit texts are copied in when it
// is made, and it opens its own read-only work area of the schedule table. The stop flag and the
// status are atomics; the hits belong to the worker until its status is 0 or less, and are then
// taken by the GUI thread.
//
// The scan walks the schedule's `ByDate` order (date, then person) for the records it visits,
// reading the order's keys alone (they begin with the date), and then reads their day texts in one
// pass of large sequential reads of the table and its memo file (the texts are the bulk of the
// work); the hits come out in the walk's order, latest first. A day whose text cannot be read for
// good is passed: the search goes on over every other day, and the days it could not read come
// out with the hits, for the window to name.
#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/date.h"
#include "data/day_reading.h"

namespace vt {

// One hit: a day record that mentions the client.
struct SearchHit {
  Date date;                    // ApptDate (empty when it is no date)
  std::string personCode;       // AcctID as stored
  std::string text;             // "Mon. 12/21/09 with J. Smith"
  bool personNotListed = false;  // the person code is not in `aPersonList`
  uint32_t recno = 0;           // the day record in the schedule table
  friend bool operator==(const SearchHit&, const SearchHit&) = default;
};

// The past and future switches of the find window.
struct SearchSwitches {
  bool past = true;
  bool future = true;
  friend bool operator==(const SearchSwitches&, const SearchSwitches&) = default;
};

// SEARCHCHECK: whether the scan goes on at a record dated `date` (the empty date counts as on or
// before the cut-off).
bool SEARCHCHECK(bool stopped, const SearchSwitches& switches, Date cutOff, Date date);

// The hit text of a day: the weekday's first three letters, ". ", the date in `format` (the
// worker's copy, two-digit year), " with " and the person's short name (PERSONNAME style 2).
std::string searchHitText(Date date, std::string_view personCode, const DateFormat& format);

// The match rule: the day text holds the code exactly (case-sensitive). An empty or blank code
// matches nothing.
bool dayMentions(std::string_view dayText, std::string_view code);

// A search as the find window drives it: started once, polled, stopped, and its hits taken once
// its status is 0 or less.
class SearchWorker {
 public:
  virtual ~SearchWorker() = default;
  virtual void Start() = 0;
  virtual SearchWorker& Stop() = 0;
  virtual int Status() const = 0;
  virtual std::vector<SearchHit> takeHits() = 0;
  // Why the search could not be made (the schedule table or its order could not be read); empty
  // when it was made, with or without hits. Read once the status is 0 or less.
  virtual std::string failure() const { return {}; }
  // The days whose text could not be read, which the search passed (their hits, if any, are not
  // among the hits). Taken once the status is 0 or less.
  virtual std::vector<UnreadableDay> takeUnreadable() { return {}; }
};

// What the user is told of an error that stopped a search or a report over the days (after the
// words naming what stopped): the office's words and cure for a file held or in use elsewhere or
// damaged, otherwise the engine's words, any path in them as a path is shown.
std::string searchTroubleText(const std::exception& error);

class FindAppointment final : public SearchWorker {
 public:
  struct Options {
    SearchSwitches switches;
    Date cutOff;                       // the window's cut-off date
    Date today = Date::today();        // the scan's start date
    std::filesystem::path scheduleTable;  // empty: "VTLData.DBF" of the data folder
    // Called on the worker for each day text examined (tests stop a scan after n records).
    std::function<void(FindAppointment&)> onRecord;
  };

  FindAppointment(std::string cClientCode, Options options);
  // Waits for the thread when one still runs.
  ~FindAppointment() override;
  FindAppointment(const FindAppointment&) = delete;
  FindAppointment& operator=(const FindAppointment&) = delete;

  // Runs Execute on a new thread.
  void Start() override;
  // The scan itself (the thread's body; tests may call it directly).
  void Execute();
  // Asks the scan to end at the next record; returns at once.
  FindAppointment& Stop() override;
  // 1 while the scan runs, -1 once it has ended.
  int Status() const override { return nStatus.load(std::memory_order_acquire); }
  // Waits for the thread's end.
  void join();
  bool stopAsked() const { return stop_.load(std::memory_order_relaxed); }

  // The hits, latest date first; only once Status() <= 0.
  const std::vector<SearchHit>& hits() const { return hits_; }
  std::vector<SearchHit> takeHits() override { return std::move(hits_); }
  std::string failure() const override { return failure_; }
  std::vector<UnreadableDay> takeUnreadable() override { return std::move(unreadable_); }
  const std::vector<UnreadableDay>& unreadable() const { return unreadable_; }
  // How many day texts were examined.
  long examined() const { return examined_; }

  const std::string cClientCode;

 private:
  void scan();

  Options options_;
  DateFormat format_;  // the hit texts' date format: the program's, with a two-digit year
  std::atomic<int> nStatus{1};
  std::atomic<bool> stop_{false};
  std::vector<SearchHit> hits_;
  std::string failure_;
  std::vector<UnreadableDay> unreadable_;
  long examined_ = 0;
  std::thread thread_;
};

}  // namespace vt
