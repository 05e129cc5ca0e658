#pragma once
// The appointment editor's rules without a window: the title, the type list, which lengths may be
// chosen, the type-ahead search of the client field, the order of the checks before saving and the
// writing of a booking into a column's slot records. The dialog (appointment_editor.h) drives them;
// tests call them directly.

#include "app/settings.h"
#include "core/date.h"
#include "data/day_scan.h"
#include "views/common/schedule_column.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt::appt {

// ---- title ----

// "  Schedule an Appointment " + day part + "at " + the row's start ("9:00am"). view 2 names the
// weekday ("on Tuesday "), view 3 the person ("for Ann Lee "), view 1 nothing.
std::string editorTitle(int row, int interval, int dayStart, int view, std::string_view weekday = {},
                        std::string_view personName = {});
// The 12-hour start of a minute of the day without a leading zero, with am/pm ("12:00pm").
std::string rowTime(int minute);

// The dialog's height: 315, plus 25 per user-defined field and 20 when there are any.
int editorHeight(int apptFields);

// ---- types ----

// One line of the type box (`aTypeMap` entry plus the name shown).
struct TypeLine {
  int position = 1;  // in the settings' appointment types
  int colour = 0;
  int minutes = 0;
  double fee = 0;
  std::string name;
};
// Line 1 is always type 1; then every further type valid for the person (an empty valid-for list,
// or one that holds the person code).
std::vector<TypeLine> typeLines(const std::vector<ApptType>& types, std::string_view personCode);
// The line of a type name, or -1.
int lineOf(const std::vector<TypeLine>& lines, std::string_view name);

// ---- lengths ----

// The rows a length covers: whole slots, at least one. The length buttons and the writer both
// count with it, so a booking never covers fewer rows than its button promised.
int rowsFor(long minutes, int interval);

// A row is taken when it holds an item or is closed.
inline bool rowTaken(const SlotRecord& r) { return !r.key.empty() || r.closed; }

// Which length buttons may be chosen for a booking at `row` (1-based) of `rows` that now covers
// `apptLength` minutes. A view-only user may only keep the current length.
std::vector<bool> lengthButtonsEnabled(const std::vector<SlotRecord>& rows, int row,
                                       const std::vector<AppointmentLength>& lengths, long apptLength,
                                       int interval, bool viewOnly);

struct TypeLengthChoice {
  int selected = -1;   // index of the button selected, -1 for none
  bool clink = false;  // the type's length is not available
  long length = 0;     // the new appointment length
};
// CHECKAPPTTYPELEN: applies a type's preset length to the buttons. A type without a length (0)
// leaves the length and the selection alone (selected = `current`).
TypeLengthChoice checkTypeLength(int typeMinutes, const std::vector<AppointmentLength>& lengths,
                                 const std::vector<bool>& enabled, long apptLength, int current);

// ---- type-ahead ----

// The client table as the type-ahead sees it: the name order, its end standing for "no client".
class ClientCursor {
 public:
  virtual ~ClientCursor() = default;
  // A prefix seek of the upper-cased text on the name order; a miss leaves the cursor at its end.
  virtual bool seekName(std::string_view upperText) = 0;
  virtual void skip(int n) = 0;
  virtual bool atEnd() const = 0;
  virtual std::string displayName() = 0;  // last name first
  virtual std::string code() = 0;
  virtual uint32_t recordNumber() const = 0;
};

struct ClientChoice {
  std::string name;
  std::string code;
  // Its record: a client another program wrote without a code is found by it, and given one.
  uint32_t record = 0;
  friend bool operator==(const ClientChoice&, const ClientChoice&) = default;
};

enum class FindKey { Char, Backspace, Left, Up, Down, Esc };

// The field's state around one key.
struct FindField {
  std::string text;
  int markStart = 0;   // 0-based
  int markLength = 0;  // 0: nothing marked; markStart is the cursor
  bool missed = false;  // the field shows the miss colours
  uint32_t cargo = 0;   // record number of the last match
};

struct FindOutcome {
  bool exit = false;   // Esc: the editor closes without saving
  bool clink = false;
  bool chose = false;  // `choice` holds a new client
  ClientChoice choice;
};

// AUTOFIND: called after the field applied the key to its text; updates the field in place.
FindOutcome autoFind(FindKey key, FindField& field, ClientCursor& clients);

// ---- checks before saving ----

inline constexpr std::string_view kLengthNotAvailableText =
    "The Length of Time Required for this Appointment Type is Not Available!";
std::string clientRequiredText(std::string_view clientLabel);
std::string typeRequiredText(std::string_view typeLabel);

struct SaveCheckInput {
  bool clientFixed = false;
  std::string clientText;      // the client field's text
  bool clientAtEnd = false;    // the last search found nothing
  std::string clientCode;      // aClientData's code
  bool clientOnFile = false;   // the client chosen is on file (also without a code)
  std::string typeText;
  bool newBooking = true;      // the row's key is empty
  bool doubleBookWarning = true;
  int selectedLength = -1;     // first selected length button
  bool selectedEnabled = true;
};

struct SaveCheckHooks {
  std::function<void()> click;
  std::function<void()> clink;
  std::function<void()> focusClient;
  std::function<void(const std::string& text)> alert;
  // True when the client's alert flag is set (the client sought by its code).
  std::function<bool(const std::string& code)> alertActive;
  // CLIENTALERT: true when the user cancelled.
  std::function<bool()> clientAlert;
  // ISALREADYSCHEDULED: true when the user declined to book again.
  std::function<bool(const std::string& code)> alreadyScheduled;
  // True when the client chosen is no longer the client of its code as it was chosen (deleted or
  // renamed at another station, or replaced by a client given its code); the user was told.
  std::function<bool()> clientReplaced;
  // A client on file without a code (another program wrote it so) is given one, as a new client
  // is: the code, or nothing when none was given (the user was told why).
  std::function<std::optional<std::string>()> giveCode;
};

// OKTOSAVEAPPT: runs the checks in order and stops at the first refusal. A client without a code is
// given one once the checks that need no code passed, and the others run with it.
bool okToSave(const SaveCheckInput& in, const SaveCheckHooks& hooks, std::string_view clientLabel,
              std::string_view typeLabel, bool hasAlertField);

// ---- the double-booking scan ----

// The first stored day, from `today` to `today` + `searchDays` (both included), whose day text holds
// the code, as {date, person code}; found false when none. An empty code finds nothing.
struct ScheduledHit {
  bool found = false;
  Date date;
  std::string personCode;
};
// A day whose text cannot be read is passed (data/day_scan.h): it books nothing the look can see,
// and the booking is decided by the day being booked.
ScheduledHit findScheduled(DayScan& days, std::string_view code, Date today, int searchDays);
// "John Smith|already has an appointment on|Tuesday, 12/15/2026 with|Ann Lee"
std::string alreadyScheduledText(std::string_view clientName, Date date, std::string_view personName);

// ---- writing the booking ----

struct WriterOptions {
  const ColumnSettings* column = nullptr;  // interval, row count, tag rules for DURATION
  bool showConfirmations = false;
  bool showDurations = true;
  bool showDispositions = false;
  bool showPhoneNumbers = false;
  bool showApptTags = false;
  ClientDirectory* clients = nullptr;  // the client facts the tags show (may be null)
};

struct Booking {
  ClientChoice client;
  int typePosition = 1;
  long length = 0;           // minutes
  std::string comments;      // as typed
  std::string customValues;  // " " when no user fields
  std::string bookedBy;      // BOOKEDBY()
};

// SLOTTEXT: the display text of row k of an n-row block.
std::string slotText(int k, int n, std::string_view name, std::string_view code, long minutes,
                     std::string_view statusBy, std::string_view status, const WriterOptions& w,
                     int typePosition = 1);
// BOOKEDBY: user, byte 146, the date in the given text.
std::string bookedBy(std::string_view user, std::string_view dateText);
// NUMTOCHAR: the shortest text of a number (up to four decimals).
std::string numToChar(double value);

// SAVEAPPTDATA: writes the booking into rows from `row` (1-based) and frees the continuation rows
// of a formerly longer block. The comments are cleaned of the day record's separators.
bool saveApptData(std::vector<SlotRecord>& rows, int row, const Booking& b, const WriterOptions& w);

}  // namespace vt::appt
