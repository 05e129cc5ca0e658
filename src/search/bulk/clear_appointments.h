#pragma once
// Clearing stored appointments in bulk over a range of dates, straight on the schedule table:
// a person's whole days are retired, or a client's entries are cut out of every day (or one
// person's days) that holds them.
//
// Both walks first find the days in the range with one pass over an index, then change them one
// at a time: each day is sought again, locked (with the store's retries), read under the lock,
// changed and released before the next one. A day that cannot be changed (another station holds
// it, or its write fails) or whose text cannot be read for good is left as it is, counted and named
// to the caller; the walk goes on. A file every day needs that another station holds through the
// whole wait (a station stopped in the middle of a save) stops the walk at once, as every run over
// many days stops (DayRun): the days after it are not tried. Whenever days are left, the walk ends
// in the results window, which names each of them and why it was left, after the view shown has
// been loaded again. The log line names the range cleared; an end left open (a client's delete)
// by the day cleared at that end.
// A cut day gets a fresh save stamp, so no station that still shows the old day can save the cut
// entries back; its location and lock tokens stay byte for byte.
//
// The callers stop the background threads around a clearing (the removal dialog, the client
// delete); the walks rely on that and reload the view shown when they changed something.

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"
#include "views/common/schedule_store.h"

namespace vt {

namespace tables {
class WorkArea;
}

// A day a clearing could not change.
struct UnclearedDay {
  std::string personCode;
  Date date;
  // False for a day after the file that stopped the clearing: not tried.
  bool tried = true;
  // A day whose text cannot be read for good (a damaged memo): whether it books the client is not
  // known, so it is left as it is; Repair Databases leaves it out.
  bool unreadable = false;
  friend bool operator==(const UnclearedDay&, const UnclearedDay&) = default;
};

// What a clearing did not do.
struct Uncleared {
  std::vector<UnclearedDay> days;  // in the walk's order
  // The file another station held through the whole wait, which stopped the clearing (its name,
  // without the folder); empty when the walk went to its end.
  std::string heldFile;
  // The error of the reload of the view shown that followed the walk, told after the results by
  // the caller that takes the walk's Uncleared (a client's delete tells it after the deletion);
  // a walk given none tells it itself after its results.
  std::exception_ptr reloadFailed;
  // Whether the results window tells what was not cleared: a held file stopped the walk, or a day
  // was left (held at another station, or its text cannot be read).
  bool told() const;
  // The days left that another station held (or that were not tried): those a later try clears.
  int inUse() const;
};

inline constexpr std::string_view kClearAgain = "Clear Them Again";

// What the walks reach outside the schedule table; empty members do what the program does.
struct ClearHooks {
  // Reloads the view on screen (mode 1 after retired days, 5 after cuts).
  std::function<void(int mode)> reloadView;
  // LOGFILEWRITE.
  std::function<void(const std::string& line)> log;
  // Seconds since midnight, now (the stamps of cut days).
  std::function<double()> clock;
  // The client table for the name in the log line (nullptr: none open).
  tables::WorkArea* clients = nullptr;
  // SHOWRESULTS: what a walk did not clear.
  std::function<void(const std::string& results, const std::string& title)> showResults;
  // What that window tells the user to do once the station is woken: the run the user started.
  std::string again = std::string(kClearAgain);
};

// CLEARPERSONAPPOINTMENTS: retires every stored day of the person from `from` through `to` (an
// empty `to`: no end; an empty `from`: the person's first day). Returns 0, or minus the number of
// days that could not be retired (named in `uncleared` when given).
int CLEARPERSONAPPOINTMENTS(std::string_view personCode, Date from, Date to, Uncleared* uncleared = nullptr);
// CLEARCLIENTAPPOINTMENTS: cuts every day entry keyed by the client code out of the stored days
// from `from` through `to`, of every person (empty `personCode`) or of one. Returns 0, or minus
// the number of days that could not be changed. A blank client code changes and reads nothing.
// The client delete calls it with an empty person and 01/01/1951 to 12/31/2051, and deletes the
// client only on 0.
// `again`: the results window's cure, as ClearHooks::again.
int CLEARCLIENTAPPOINTMENTS(std::string_view clientCode, std::string_view personCode, Date from, Date to,
                            Uncleared* uncleared = nullptr, std::string_view again = kClearAgain);

// The clearing a client's delete makes: the client's entries cut from every day of every person.
// 0 when no day is left that a later try could clear (a day whose text cannot be read is left for
// Repair Databases and keeps no client back), otherwise minus the days left; the results window has
// named them. The error of the reload of the view that followed goes to `toldAfter`, for the
// deletion to tell once it is done.
int clearDeletedClientDays(std::string_view clientCode, std::exception_ptr& toldAfter);

// The same on a given store and hooks (tests, and the entry points above with the GUI thread's
// schedule table).
int clearPersonDays(ScheduleStore& store, std::string_view personCode, Date from, Date to,
                    const ClearHooks& hooks, Uncleared* uncleared = nullptr);
int clearClientDays(ScheduleStore& store, std::string_view clientCode, std::string_view personCode, Date from,
                    Date to, const ClearHooks& hooks, Uncleared* uncleared = nullptr);
int clearDeletedClientDays(ScheduleStore& store, std::string_view clientCode, const ClearHooks& hooks,
                           std::exception_ptr& toldAfter);

// The results window's text of a walk stopped by a held file: "! 2 of 5 Days Were Cleared.", the
// held file in a save's words with the count of the days not cleared, then one line per day not
// cleared, "! Not Cleared: " for the day that met the file (or another refusal) and "- Not Tried: "
// for a day after it, each with the date in words and the person's name.
std::string clearingResults(int cleared, const Uncleared& uncleared, std::string_view again = kClearAgain);

// The day text without the entries keyed by the client code; every other token (header tokens,
// other entries, tokens not understood) stays byte for byte, in order. `cut` tells how many went.
std::string withoutClientEntries(std::string_view dayText, std::string_view clientCode, int& cut);

// The removal's own client name: "First Last" of the client with that code (the first name
// alone without a last name, " Last" without a first name), or "Unknown " + the client label +
// " #" + code. The client table's position is kept.
std::string CLIENTNAME(tables::WorkArea* clients, std::string_view clientCode);

// The store hooks of the two entry points above (empty: the program's waits and cues; tests
// shorten the waits for a held day).
StoreHooks& clearingStoreHooks();

// How the walks reload the week and the group view (installed by those views; the daily view is
// reloaded through LOADONEDAYSCHEDULE).
std::function<void(int mode)>& weekViewReload();
std::function<void(int mode)>& groupViewReload();
// The shown view's days loaded again in `mode` (see loadColumn): the week's or the group's through
// those, the daily view's day otherwise (nothing before the daily view has its column).
void reloadShownView(int mode);

}  // namespace vt
