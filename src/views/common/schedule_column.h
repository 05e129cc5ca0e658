#pragma once
// One schedule column: a person's day laid out on the grid as slot records, with the header state
// that goes with it (location, location lock, day lock) and the save stamp the column last read or
// wrote. The daily view has one, the week view one per day, the group view one per member; all
// three read a day into a column, reset it and pack it back into a day record through the
// functions below, so the rules exist once.

#include "core/date.h"
#include "views/common/column_settings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

// One grid row of a column. A booked item occupies its first row (length in minutes > 0) and
// continuation rows (length 1 - k on the k-th row); a free row has an empty key and length 0.
struct SlotRecord {
  std::string text = " ";    // display text
  std::string key;           // ClientID, task or break key; empty on a free row
  int typeIndex = 1;         // position in the appointment types
  long length = 0;
  std::string notes;
  std::string bookedBy;
  ColourPair colours{1, 0};
  bool closed = false;       // outside the weekday's office hours
  std::string statusBy;
  std::string statusCode;
  std::string customValues;
  // Set while a paste buffer shares this record (0: none). It travels with the record through
  // moves, resizes and status changes; a freed row or a day read again has none. Not compared.
  std::uint64_t shareId = 0;

  bool isFree() const { return key.empty(); }
  friend bool operator==(const SlotRecord& a, const SlotRecord& b) {
    return a.text == b.text && a.key == b.key && a.typeIndex == b.typeIndex && a.length == b.length &&
           a.notes == b.notes && a.bookedBy == b.bookedBy && a.colours == b.colours && a.closed == b.closed &&
           a.statusBy == b.statusBy && a.statusCode == b.statusCode && a.customValues == b.customValues;
  }
};

struct ScheduleColumn {
  std::string personCode;
  Date date;
  int location = 1;             // position in the settings' locations
  bool locationLocked = false;  // the shown location accepts no client appointments
  bool dayLocked = false;       // "Lock Schedule Day"
  // The stamp of the version of the day the column shows. It starts as a text no save stamp
  // equals, so the first load always reads the day.
  std::string rememberedStamp;
  // The whole stored text of that version (empty while the day has no record). It, not the
  // stamp, tells whether the stored day is still the one shown: two stations can write the same
  // stamp (clocks out of step, the same hundredth, the same time on another day).
  std::string shownVersion;
  // The column shows a day read from (or saved to) its record, not a day that had none; a save
  // then only replaces that record and never makes the day again once it was retired.
  bool dayStored = false;
  // The stored day's text cannot be read for good: the rows show so and offer nothing, and a
  // printout marks its place (column_loader.h showUnreadable).
  bool unreadable = false;
  std::vector<SlotRecord> rows;
  // Stored entries the grid cannot show, and tokens of kinds this program does not write, as their
  // stored tokens: keptAfter those that start after
  // the last row, keptBefore the others (before the first row, too short, or hidden by a later
  // entry in the same rows). The next save writes them back unchanged, before and after the
  // entries of the rows, so a day never loses an entry by being loaded and saved.
  std::vector<std::string> keptBefore;
  std::vector<std::string> keptAfter;

  // COLUMNCOLOR: the background of free rows.
  int columnColor() const { return (locationLocked || dayLocked) ? -2 : 0; }
};

// The data of a client that the slot texts show.
struct ClientFacts {
  std::string name;          // last name first
  std::string city;
  std::string primaryPhone;  // in its telephone picture; empty when none
  std::array<std::string, 4> phones;  // day, business, cell, fax, each in its picture
  bool hasNotes = false;     // the client's comments are not empty
};

class ClientDirectory {
 public:
  virtual ~ClientDirectory() = default;
  // False when no client has this ClientID.
  virtual bool find(std::string_view clientId, ClientFacts& out) = 0;
  // Whether the client of this ClientID is, as read now, the one shown under `name` (last name
  // first): a booking made from what a row showed books that client only while this holds.
  virtual bool stillNamed(std::string_view clientId, std::string_view name) {
    ClientFacts facts;
    return find(clientId, facts) && facts.name == name;
  }
};

// CLEARCOLUMN: makes rows free (with all false only rows that are free already), closed outside
// the office hours of the column's weekday, with the given background elsewhere. Returns 1.
int clearColumn(ScheduleColumn& column, const ColumnSettings& s, int background, bool all = true);

// The column part of SETLOCATION: makes a location position the shown one (below 0: the person's
// default location; past the list: 1), records its locked flag and resets the free rows when that
// flag changed. With clearDayLock the day lock is cleared first. True when rows were reset.
bool setColumnLocation(ScheduleColumn& column, const ColumnSettings& s, int position, bool clearDayLock);

// The background rotation 9, 13, 8 of appointments without a disposition or type colour. It starts
// afresh at every load and every save.
class ColourRotation {
 public:
  int next() {
    static constexpr int kColours[3] = {9, 13, 8};
    int c = kColours[index_];
    index_ = (index_ + 1) % 3;
    return c;
  }

 private:
  int index_ = 0;
};

ColourPair appointmentColours(std::string_view statusBy, std::string_view statusCode, int typeIndex,
                              const ColumnSettings& s, ColourRotation& rotation);
// The colours of an item by its key (task, break, or appointment by the rules above).
ColourPair itemColours(std::string_view key, std::string_view statusBy, std::string_view statusCode,
                       int typeIndex, const ColumnSettings& s, ColourRotation& rotation);

// DISPOSITION: the caption of a status: the disposition's label for a number (" * Error " and the
// number when none has it), "Canceled", "No Show", "Kept", "Claim Submitted", else empty.
std::string DISPOSITION(std::string_view statusCode, const ColumnSettings& s);

// PRIMARYPHONE: a blank and the client's primary telephone number in its picture, or the empty
// text (no client of that key, no primary number set, an empty number).
std::string PRIMARYPHONE(std::string_view key, ClientDirectory& clients);

// CLIENTNOTETAG: character 252, the mark of a client with notes, or the empty text.
std::string CLIENTNOTETAG(const ClientFacts* client);

// DURATION: the tag text of an item's last row; it begins with a blank. client is null when the key
// is not a client's or the client is not on file.
std::string DURATION(std::string_view key, long length, std::string_view statusCode, int typeIndex,
                     const ColumnSettings& s, const ClientFacts* client);

// The text of the last row of an item of `length` minutes, while tags are shown: DURATION, a blank
// when that is empty. A task or break of any length shows its length there while durations are
// shown; only the task editor and the break insert leave a block of an hour or less without it.
std::string lastRowTag(std::string_view key, long length, std::string_view statusCode, int typeIndex,
                       const ColumnSettings& s, const ClientFacts* client);

// The text of an item's first row: " " + task title, " " + break label, the client's name after
// "*" (no status yet, confirmations shown) or " ", or for a client not on file "* " + key + " *"
// (" Unknown " + label + " #" + key with the settings' unknownClientLabel).
std::string itemText(std::string_view key, std::string_view notes, std::string_view statusBy,
                     const ColumnSettings& s, const ClientFacts* client);

// An entry the grid could not take.
struct BadSlot {
  int position = 0;  // the token's place in the text
  std::string start;  // the start field as stored
  long length = 0;
  std::string key;
};

struct DayReadResult {
  int tokens = 0;  // non-empty tokens read
  bool locationRead = false;
  bool lockRead = false;
  std::vector<BadSlot> badSlots;
};

// Replaces the column's rows and header state by the stored day (the stamp, location and lock
// tokens in their order, then the entries placed on the grid in token order).
DayReadResult readDayIntoColumn(ScheduleColumn& column, std::string_view text, const ColumnSettings& s,
                                ClientDirectory* clients);

// Packs the column into a day record text with the given stamp and recolours every row (the
// colours a save gives). The rows' texts are left as they are.
std::string packColumn(ScheduleColumn& column, const ColumnSettings& s, std::string_view stamp);

// True when the stored text is the version the column last read or wrote.
bool isUnchanged(const ScheduleColumn& column, std::string_view text);
// True when the column shows the day as it is stored now (`stored`: its text, nothing while it has
// no record): the version it last read or wrote, or a day without a record shown as having none.
// A column that shows its day unreadable shows no stored day.
bool showsStored(const ScheduleColumn& column, const std::optional<std::string>& stored);

}  // namespace vt
