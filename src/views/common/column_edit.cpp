// One-entry edits of a schedule column, shared by the daily, week and group views.

#include "views/common/column_edit.h"

#include "core/xstring.h"
#include "views/common/day_record.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace vt {

using dayrec::KeyKind;

namespace {

// Rows count from 1, the vector from 0. Row 0 would wrap to a huge index, so a row has to be
// tested before it comes here.
size_t at(int row) { return static_cast<size_t>(row - 1); }

int lastRow(const ScheduleColumn& column) { return static_cast<int>(column.rows.size()); }

bool inGrid(const ScheduleColumn& column, int row) { return row >= 1 && row <= lastRow(column); }

// A row outside the grid counts as not free, so a loop over an entry's rows is stopped at the
// grid's end without a test of its own.
bool isOpenFree(const ScheduleColumn& column, int row) {
  if (!inGrid(column, row)) return false;
  const SlotRecord& r = column.rows[at(row)];
  return r.isFree() && !r.closed;
}

bool isTaskOrBreak(std::string_view key) {
  KeyKind kind = dayrec::keyKind(key);
  return kind == KeyKind::Task || kind == KeyKind::Break;
}

// The first ID is 1, which leaves 0 to mean a record that was never taken into a paste buffer.
std::uint64_t nextShareId() {
  static std::atomic<std::uint64_t> next{0};
  return ++next;
}

// The result points into the caller's `facts` and is good only as long as that is. Null stands for
// a task, a break, the missing key, no directory or a client not found.
const ClientFacts* clientOf(std::string_view key, ClientDirectory* clients, ClientFacts& facts) {
  if (!clients || dayrec::keyKind(key) != KeyKind::Client || key == dayrec::kMissingKey) return nullptr;
  return clients->find(key, facts) ? &facts : nullptr;
}

// Writes the tag of an entry's last row (rows > 1, tags shown).
void retag(ScheduleColumn& column, const ColumnSettings& s, int row, int rows, ClientDirectory* clients) {
  // With a single row the last row is the first, and a tag would overwrite the entry's own text.
  if (rows < 2 || !s.showApptTags) return;
  const SlotRecord& first = column.rows[at(row)];
  column.rows[at(row + rows - 1)].text = entryTag(first, first.length, first.statusCode, s, clients);
}

// The first character of an appointment's text: the confirmation mark.
void setMark(SlotRecord& first, char mark) {
  if (first.text.empty())
    first.text.assign(1, mark);
  else
    first.text[0] = mark;
}

// After a status change the entry looks as a reload of its day shows it: the confirmation mark
// and the colours that follow from the status (a colour from the rotation stays as it was).
void showStatusAsLoaded(ScheduleColumn& column, const ColumnSettings& s, int row, int rows) {
  SlotRecord& first = column.rows[at(row)];
  if (s.showConfirmations) setMark(first, Empty(first.statusBy) ? '*' : ' ');
  ColourRotation rotation;
  ColourPair colours = appointmentColours(first.statusBy, first.statusCode, first.typeIndex, s, rotation);
  // The rotation above starts afresh, so a background drawn from it need not be the one shown.
  // When neither the status nor the type sets a colour, the shown background is put back.
  if (DISPOSITIONCOLOR(first.statusCode, s) <= 0 && s.apptTypeColor(first.typeIndex) <= 0)
    colours.bg = first.colours.bg;
  // At least the first row is coloured, even when the length fills no whole row.
  for (int r = row; r < row + std::max(rows, 1) && inGrid(column, r); ++r) column.rows[at(r)].colours = colours;
}

}  // namespace

// 0 is unlocked, 1 the location lock, 2 the day lock, 3 both. Hence "> 1" asks for the day lock
// whatever the location, and "> 0" for either.
int columnLockStatus(const ScheduleColumn& column) {
  return (column.locationLocked ? 1 : 0) + (column.dayLocked ? 2 : 0);
}

// The second row of an entry has length -1, the third -2, so continuation rows are refused.
// Whether the row holds an entry at all is not asked here.
bool mayStartOnRow(const ScheduleColumn& column, int row) {
  return inGrid(column, row) && column.rows[at(row)].length >= 0;
}

// A length of 45 at an interval of 15 gives 3 rows; a remainder is dropped, so 50 gives 3 too.
// Continuation rows, rows outside the grid and an interval of 0 give 0, which the edits below take
// as "no entry starts here".
int entryRowCount(const ScheduleColumn& column, const ColumnSettings& s, int row) {
  if (!inGrid(column, row) || s.interval <= 0) return 0;
  long length = column.rows[at(row)].length;
  return length > 0 ? static_cast<int>(length / s.interval) : 0;
}

bool isClaimedRow(const ScheduleColumn& column, int row) {
  return inGrid(column, row) && column.rows[at(row)].statusCode == std::string(1, dayrec::kClaimedStatus);
}

// Row 7 gives "%Task007". As the key names the first row, a task has to get a new one whenever it
// starts on another row.
std::string taskKeyFor(int row) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", row);
  return "%Task" + std::string(digits);
}

std::string slotTypeWord(std::string_view key, const ColumnSettings& s) {
  switch (dayrec::keyKind(key)) {
    case KeyKind::Task: return "Task";
    case KeyKind::Break: return s.breakLabel(ColumnSettings::breakPosition(key));
    default: return "Appointment";
  }
}

// Direction 1 is up and 2 is down; 0 asks only whether the day lock allows moves, before the row
// is looked at.
bool mayMoveEntry(const ScheduleColumn& column, const ColumnSettings& s, int row, int direction,
                  bool ownLocationLockRefusesClients) {
  int lock = columnLockStatus(column);
  if (lock > 1) return false;
  if (direction == 0) return true;
  if (!inGrid(column, row) || isClaimedRow(column, row)) return false;
  const SlotRecord& first = column.rows[at(row)];
  if (first.isFree() || !mayStartOnRow(column, row)) return false;
  if (lock > 0 && ownLocationLockRefusesClients && !isTaskOrBreak(first.key)) return false;
  int n = entryRowCount(column, s, row);
  // A move shifts the entry by one row, so only the row next to it must be free: for 3 rows from
  // row 5, row 4 going up and row 8 going down.
  if (direction == 1) return row > 1 && isOpenFree(column, row - 1);
  if (direction == 2) return isOpenFree(column, row + n);
  return false;
}

// The entry keeps its row numbers in the other column, so the same rows must be open and free
// there. Of the locks only the target's count: its day lock refuses everything, its location lock
// all but tasks and breaks.
bool mayMoveEntryToColumn(const ScheduleColumn& source, const ScheduleColumn& target, const ColumnSettings& s,
                          int row) {
  if (!inGrid(source, row) || isClaimedRow(source, row)) return false;
  const SlotRecord& first = source.rows[at(row)];
  if (first.isFree() || first.length <= 0) return false;
  int lock = columnLockStatus(target);
  if (lock > 1 || (lock > 0 && !isTaskOrBreak(first.key))) return false;
  int n = entryRowCount(source, s, row);
  if (n < 1) return false;
  for (int r = row; r < row + n; ++r)
    if (!isOpenFree(target, r)) return false;
  return true;
}

// All target rows are tested before the first is moved, so a refusal leaves both columns as they
// were. The share ID travels with the record, and a paste buffer still finds the entry in its new
// column.
bool moveEntryToColumn(ScheduleColumn& source, ScheduleColumn& target, const ColumnSettings& s, int row) {
  int n = entryRowCount(source, s, row);
  if (n < 1 || row + n - 1 > lastRow(source)) return false;
  for (int r = row; r < row + n; ++r)
    if (!isOpenFree(target, r)) return false;
  for (int r = row; r < row + n; ++r) {
    // The target row keeps its closed flag (open, as tested) and takes the record itself.
    target.rows[at(r)] = std::move(source.rows[at(r)]);
    // A moved-from record holds unspecified texts; a fresh one makes the row free again.
    source.rows[at(r)] = SlotRecord{};
  }
  return true;
}

// Returns the new first row, or `row` when nothing moved. The row above is overwritten without a
// test, so mayMoveEntry() has to be asked first.
int moveEntryUp(ScheduleColumn& column, const ColumnSettings& s, int row) {
  int n = entryRowCount(column, s, row);
  if (row <= 1 || n < 1 || row + n - 1 > lastRow(column)) return row;
  bool task = dayrec::keyKind(column.rows[at(row)].key) == KeyKind::Task;
  std::string newKey = taskKeyFor(row - 1);
  // Copying from the top reads each row before it is overwritten: for 3 rows from row 5, 5 goes to
  // 4, 6 to 5 and 7 to 6, and row 7 is freed after the loop.
  for (int i = 0; i < n; ++i) {
    column.rows[at(row - 1 + i)] = column.rows[at(row + i)];
    if (task) column.rows[at(row - 1 + i)].key = newKey;
  }
  column.rows[at(row + n - 1)] = SlotRecord{};
  return row - 1;
}

int moveEntryDown(ScheduleColumn& column, const ColumnSettings& s, int row) {
  int n = entryRowCount(column, s, row);
  if (n < 1 || row + n > lastRow(column)) return row;
  bool task = dayrec::keyKind(column.rows[at(row)].key) == KeyKind::Task;
  std::string newKey = taskKeyFor(row + 1);
  // Copying from the bottom, the reverse of moveEntryUp(): for 3 rows from row 5, 7 goes to 8, 6
  // to 7 and 5 to 6. From the top, row 5 would be copied over the rest of the entry.
  for (int i = n; i >= 1; --i) {
    column.rows[at(row + i)] = column.rows[at(row + i - 1)];
    if (task) column.rows[at(row + i)].key = newKey;
  }
  column.rows[at(row)] = SlotRecord{};
  return row + 1;
}

// Adds one row at the end. Only the grid's end is tested here; whatever the row below holds is
// overwritten, so it must be known to be free.
void stretchEntry(ScheduleColumn& column, const ColumnSettings& s, int row, ClientDirectory* clients) {
  int n = entryRowCount(column, s, row);
  if (n < 1 || row + n > lastRow(column)) return;
  SlotRecord& first = column.rows[at(row)];
  first.length += s.interval;
  // The tag moves to the added row, so the old last row is blanked, except when it is also the
  // first and holds the entry's text.
  if (n > 1 && s.showApptTags) column.rows[at(row + n - 1)].text.assign(1, ' ');
  SlotRecord& added = column.rows[at(row + n)];
  added.text = s.showApptTags ? entryTag(first, first.length, first.statusCode, s, clients) : " ";
  added.key = first.key;
  // `n` is the count before stretching: a 2-row entry gets its third row with -2.
  added.length = -n;
  added.colours = first.colours;
  added.statusCode = first.statusCode;
}

EditCue shortenEntry(ScheduleColumn& column, const ColumnSettings& s, int row, ClientDirectory* clients) {
  int n = entryRowCount(column, s, row);
  // A locked day takes no change, from the keyboard either.
  if (n <= 1 || columnLockStatus(column) > 1) return EditCue::Clink;
  // The length goes down first, because retag() makes the new last row's tag from it.
  column.rows[at(row)].length -= s.interval;
  column.rows[at(row + n - 1)] = SlotRecord{};
  retag(column, s, row, n - 1, clients);
  return EditCue::None;
}

EditCue clearEntry(ScheduleColumn& column, int row) {
  if (!inGrid(column, row) || column.rows[at(row)].isFree()) return EditCue::Ding;
  if (columnLockStatus(column) > 1 || !mayStartOnRow(column, row)) return EditCue::Clink;
  column.rows[at(row)] = SlotRecord{};
  // Follows the negative lengths rather than the row count, and stops at the next row that can
  // start an entry.
  for (int r = row + 1; r <= lastRow(column) && column.rows[at(r)].length < 0; ++r) column.rows[at(r)] = SlotRecord{};
  return EditCue::None;
}

bool PasteBuffer::take(ScheduleColumn& column, int row) {
  if (!mayStartOnRow(column, row)) return false;
  SlotRecord& record = column.rows[at(row)];
  // The ID is written into the column's own record too, so that entry() can find it later. An
  // entry taken again keeps its ID.
  if (record.shareId == 0) record.shareId = nextShareId();
  taken_ = record;
  shareId_ = record.shareId;
  kind_ = record.key.find('%') != std::string::npos ? 2 : 1;
  return true;
}

SlotRecord PasteBuffer::entry(const ScheduleColumn& column) const { return entry(std::vector{&column}); }

// The entry as it stands in the columns now is preferred, so changes made since it was taken are
// pasted too. The copy serves once the entry is no longer found there.
SlotRecord PasteBuffer::entry(const std::vector<const ScheduleColumn*>& columns) const {
  if (shareId_ != 0)
    for (const ScheduleColumn* column : columns)
      if (column)
        for (const SlotRecord& r : column->rows)
          if (r.shareId == shareId_ && r.length > 0) return r;
  return taken_;
}

std::string PasteBuffer::label(std::string_view clientLabel) const {
  if (kind_ == 0) return {};
  if (kind_ == 1) return "Appointment";
  return "Non\xFA" + std::string(clientLabel) + " Task";
}

// Drops the first character, the place of the confirmation mark. Gives nothing when the text is
// the one shown for a client not on file, since that is no name to compare.
std::optional<std::string> shownClientName(const SlotRecord& first, const ColumnSettings& s) {
  if (dayrec::keyKind(first.key) != KeyKind::Client || first.text.empty()) return std::nullopt;
  const std::string name = first.text.substr(1);
  // The confirmation mark aside, the text a client not on file is shown with.
  const std::string unknown = itemText(first.key, first.notes, first.statusBy, s, nullptr);
  if (!unknown.empty() && name == std::string_view(unknown).substr(1)) return std::nullopt;
  return name;
}

bool entryBooksShownClient(const SlotRecord& first, const ColumnSettings& s, ClientDirectory& clients) {
  if (dayrec::keyKind(first.key) != KeyKind::Client) return true;
  // A row given its client without being drawn again shows no text: nobody was shown by name, so
  // there is no name for the client on file to be held against.
  if (Empty(first.text)) return true;
  if (const std::optional<std::string> name = shownClientName(first, s)) return clients.stillNamed(first.key, *name);
  ClientFacts facts;
  // The entry was shown as a client not on file, which holds only while the look-up still finds
  // none.
  return !clients.find(first.key, facts);
}

// An appointment (kind 1) is refused by either lock, a task or break only by the day lock.
bool pasteRefusedByLock(const ScheduleColumn& column, const PasteBuffer& buffer) {
  int lock = columnLockStatus(column);
  return buffer.holds() && ((buffer.kind() == 1 && lock > 0) || lock > 1);
}

bool pasteEntry(ScheduleColumn& column, const ColumnSettings& s, int row, const PasteBuffer& buffer,
                std::string_view userName, ClientDirectory* clients, const std::vector<const ScheduleColumn*>& shown) {
  if (!buffer.holds() || pasteRefusedByLock(column, buffer)) return false;
  std::vector<const ScheduleColumn*> lookIn = shown;
  // The target column is searched even when the caller left it out of `shown`.
  if (std::find(lookIn.begin(), lookIn.end(), &column) == lookIn.end()) lookIn.push_back(&column);
  SlotRecord source = buffer.entry(lookIn);
  int n = s.interval > 0 ? static_cast<int>(source.length / s.interval) : 0;
  if (n < 1) return false;
  for (int r = row; r < row + n; ++r)
    if (!isOpenFree(column, r)) return false;
  // A pasted task takes the key of its new first row, in every view: a copy pasted on the day it
  // came from would otherwise share its key with the original, and the availability check, which
  // takes rows holding the entry's own key as its own, could let it overlap the original.
  std::string key = dayrec::keyKind(source.key) == KeyKind::Task ? taskKeyFor(row) : source.key;
  // Built field by field, not copied: the status and the share ID stay behind, so the paste is a
  // new booking by this user and the buffer goes on finding the original.
  SlotRecord first;
  first.text = source.text;
  first.key = key;
  first.typeIndex = source.typeIndex;
  first.length = source.length;
  first.notes = source.notes;
  first.bookedBy = std::string(userName);
  first.customValues = source.customValues;
  if (s.showConfirmations && dayrec::keyKind(key) == KeyKind::Client) setMark(first, '*');
  column.rows[at(row)] = first;
  for (int k = 2; k <= n; ++k) {
    SlotRecord next;
    next.key = key;
    next.typeIndex = source.typeIndex;
    next.length = 1 - k;
    if (k == n && s.showApptTags) next.text = entryTag(first, first.length, {}, s, clients);
    column.rows[at(row + k - 1)] = next;
  }
  return true;
}

void setEntryStatus(ScheduleColumn& column, const ColumnSettings& s, int row, std::string_view code,
                    std::string_view userName, ClientDirectory* clients) {
  if (!mayStartOnRow(column, row)) return;
  SlotRecord& first = column.rows[at(row)];
  // A blank code takes the status back: the user becomes a blank, and the mark returns to '*'
  // where confirmations are shown.
  first.statusBy = Empty(code) ? std::string(" ") : std::string(userName);
  first.statusCode = std::string(code);
  showStatusAsLoaded(column, s, row, entryRowCount(column, s, row));
  // The tag is made from the first row's status code, so it comes after the new code is stored.
  retag(column, s, row, entryRowCount(column, s, row), clients);
}

void markEntryClaimed(ScheduleColumn& column, const ColumnSettings& s, int row, std::string_view userName,
                      ClientDirectory* clients) {
  if (!mayStartOnRow(column, row)) return;
  SlotRecord& first = column.rows[at(row)];
  first.statusBy = std::string(userName);
  first.statusCode = std::string(1, dayrec::kClaimedStatus);
  showStatusAsLoaded(column, s, row, entryRowCount(column, s, row));
  retag(column, s, row, entryRowCount(column, s, row), clients);
}

// `i` counts from 1 to `n`. The label is tested first, so a one-row break shows its label and no
// duration. At an interval of 15, 4 rows (60 minutes) show a duration and 3 rows (45) do not.
std::string SLOTBREAKTEXT(int i, int n, std::string_view label, long minutes, const ColumnSettings& s) {
  if (i == 1) return " " + std::string(label);
  if (i == n && s.showDurations && static_cast<long>(n) * s.interval > 59) {
    std::string tag = DURATION("%Task", minutes, {}, 0, s, nullptr);
    if (!tag.empty()) return tag;
  }
  return " ";
}

// Whistle means refused with nothing written; Clink means the break was cut short, possibly to no
// rows at all.
EditCue insertBreak(ScheduleColumn& column, const ColumnSettings& s, int row, int position, std::string_view userName,
                    bool& inserted) {
  inserted = false;
  if (s.interval <= 0 || position < 1 || position > static_cast<int>(s.breaks.size()) || !inGrid(column, row))
    return EditCue::Whistle;
  // Whole rows only, so that the stored length is what the rows show.
  int n = s.breaks[static_cast<size_t>(position - 1)].minutes / s.interval;
  EditCue cue = EditCue::None;
  // Checks the rows before any is written. The grid's end or a closed row cuts the break: 4 rows
  // from row 30 of 32 become 3. An occupied open row refuses it whole.
  for (int i = 0; i < n; ++i) {
    if (row + i > lastRow(column)) {
      n = lastRow(column) - row + 1;
      cue = EditCue::Clink;
      break;
    }
    const SlotRecord& r = column.rows[at(row + i)];
    if (r.closed) {
      n = i;
      cue = EditCue::Clink;
      break;
    }
    if (!r.isFree()) return EditCue::Whistle;
  }
  char digits[16];  // room for any int
  std::snprintf(digits, sizeof digits, "%02d", position);
  std::string key = "%Break" + std::string(digits);
  std::string label = s.breakLabel(position);
  // Taken from the cut row count, so the stored length matches the rows filled.
  long minutes = static_cast<long>(n) * s.interval;
  for (int i = 0; i < n; ++i) {
    SlotRecord& r = column.rows[at(row + i)];
    r.text = SLOTBREAKTEXT(i + 1, n, label, minutes, s);
    r.key = key;
    r.typeIndex = 0;
    r.length = i == 0 ? minutes : -i;
    r.notes.assign(1, ' ');
    r.bookedBy = i == 0 ? std::string(userName) : std::string(" ");
  }
  // False with a cue of None when the break is shorter than one interval, and with Clink when the
  // first row is closed.
  inserted = n > 0;
  return cue;
}

// Tests the day's stored record, not a column on the screen. No record means nothing is in the
// way, and entries with the caller's own `key` are passed over so that an entry does not block
// itself.
bool rowsStillFree(const std::optional<std::string>& storedDay, const ColumnSettings& s, int first, int rows,
                   std::string_view key) {
  if (!storedDay || s.interval <= 0) return true;
  int last = first + std::max(rows, 1) - 1;
  for (const dayrec::DayEntry& e : dayrec::parseDayRecord(*storedDay).entries) {
    if (e.start <= 0 || e.key == key) continue;
    double slot = columnSlot(static_cast<double>(e.start), s);
    long length = e.length;
    if (ISSLOTADJUSTED(slot, e.start, length, s) == 0) continue;
    int from = static_cast<int>(slot);
    // An entry shorter than one interval still takes a row.
    int to = from + static_cast<int>(std::max<long>(length / s.interval, 1)) - 1;
    // Both ranges include their ends: an entry on rows 5 to 7 clashes with a request for 7 to 9,
    // but not with 8 to 9.
    if (to >= first && from <= last) return false;
  }
  return true;
}

// Length and status code come separately from the record, so pasteEntry() can ask for a tag
// without a status.
std::string entryTag(const SlotRecord& first, long length, std::string_view statusCode, const ColumnSettings& s,
                     ClientDirectory* clients) {
  ClientFacts facts;
  return lastRowTag(first.key, length, statusCode, first.typeIndex, s, clientOf(first.key, clients, facts));
}

}  // namespace vt
