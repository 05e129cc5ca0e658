// Laying a day record out on a column's grid rows and packing the rows back.
//
// Reading is forgiving: empty tokens are skipped, unknown tokens ignored, unknown type and location
// codes fall back to the first entry of their list. Nothing a reader cannot place is lost: entries
// outside the grid, and entries whose first row a later entry took over, are kept as their stored
// tokens and written back by the next save. Writing is strict: the header tokens in their fixed
// order, then one entry per first row, every number as a plain integer.

#include "views/common/schedule_column.h"

#include "core/xstring.h"
#include "views/common/day_record.h"

namespace vt {

using dayrec::KeyKind;

namespace {

SlotRecord freeRow(bool closed, int background) {
  SlotRecord r;
  r.closed = closed;
  r.colours = closed ? ColourPair{1, -2} : ColourPair{1, background};
  return r;
}

// "1:30", "0:45", "2:00"; minutes below ten stand right-aligned ("1: 5").
std::string hoursAndMinutes(long minutes) {
  long m = minutes % 60;
  std::string mm = m == 0 ? "00" : std::to_string(m);
  if (mm.size() < 2) mm.insert(0, 1, ' ');
  return std::to_string(minutes / 60) + ":" + mm;
}

}  // namespace

int clearColumn(ScheduleColumn& column, const ColumnSettings& s, int background, bool all) {
  int dow = column.date.dow();
  std::array<int, 2> hours = dow >= 1 ? s.officeHours[static_cast<size_t>(dow - 1)] : std::array<int, 2>{0, 0};
  column.rows.resize(static_cast<size_t>(s.rowCount));
  for (int r = 1; r <= s.rowCount; ++r) {
    SlotRecord& row = column.rows[static_cast<size_t>(r - 1)];
    if (!all && !row.isFree()) continue;
    int start = s.rowStart(r);
    row = freeRow(start < hours[0] || start >= hours[1], background);
  }
  return 1;
}

bool setColumnLocation(ScheduleColumn& column, const ColumnSettings& s, int position, bool clearDayLock) {
  if (position < 0) position = column.personCode.empty() ? 1 : s.locationDefault(column.personCode);
  if (position > static_cast<int>(s.locations.size())) position = 1;
  column.location = position;
  if (clearDayLock) column.dayLocked = false;
  bool wasLocked = column.locationLocked;
  column.locationLocked = s.locationLocked(position);
  if (wasLocked == column.locationLocked) return false;
  clearColumn(column, s, column.columnColor(), false);
  return true;
}

ColourPair appointmentColours(std::string_view statusBy, std::string_view statusCode, int typeIndex,
                              const ColumnSettings& s, ColourRotation& rotation) {
  ColourPair c{(s.showConfirmations && Empty(statusBy)) ? s.confirmColor : 0, 0};
  int fromSettings = DISPOSITIONCOLOR(statusCode, s);
  if (fromSettings <= 0) fromSettings = s.apptTypeColor(typeIndex);
  if (fromSettings > 0) {
    c.bg = fromSettings;
    if (fromSettings == 7) c.fg = 1;
  } else {
    c.bg = rotation.next();
  }
  return c;
}

ColourPair itemColours(std::string_view key, std::string_view statusBy, std::string_view statusCode,
                       int typeIndex, const ColumnSettings& s, ColourRotation& rotation) {
  switch (dayrec::keyKind(key)) {
    case KeyKind::Task: return {0, s.taskColor};
    case KeyKind::Break: return s.breakColors(ColumnSettings::breakPosition(key));
    default: return appointmentColours(statusBy, statusCode, typeIndex, s, rotation);
  }
}

std::string PRIMARYPHONE(std::string_view key, ClientDirectory& clients) {
  ClientFacts facts;
  if (!clients.find(key, facts) || facts.primaryPhone.empty()) return {};
  return " " + facts.primaryPhone;
}

std::string CLIENTNOTETAG(const ClientFacts* client) { return client && client->hasNotes ? "\xFC" : ""; }

std::string DISPOSITION(std::string_view statusCode, const ColumnSettings& s) {
  long number = static_cast<long>(Val(statusCode));
  if (number > 0) {
    const Disposition* d = s.disposition(statusCode);
    return d ? d->label : " * Error " + std::to_string(number);
  }
  if (statusCode.starts_with('C')) return "Canceled";
  if (statusCode.starts_with('N')) return "No Show";
  if (statusCode.starts_with('K')) return "Kept";
  if (statusCode == std::string_view(&dayrec::kClaimedStatus, 1)) return "Claim Submitted";
  return {};
}

std::string DURATION(std::string_view key, long length, std::string_view statusCode, int typeIndex,
                     const ColumnSettings& s, const ClientFacts* client) {
  bool hasPercent = key.find('%') != std::string_view::npos;
  static const ClientFacts kNone;
  const ClientFacts& facts = client ? *client : kNone;
  // The telephone stands alone while no status is given; without any number the steps go on.
  if (s.showPhoneNumbers && Empty(statusCode) && !hasPercent) {
    if (!facts.primaryPhone.empty()) return " " + facts.primaryPhone;
    for (const std::string& phone : facts.phones)
      if (!Empty(phone)) return " " + phone;
  }
  std::string tag = " ";
  if (s.showDurations && length > s.interval) tag += hoursAndMinutes(length);
  if (hasPercent) return tag;
  if (s.useCityTag) {
    std::string city = " " + Trim(facts.city);
    if (!Empty(statusCode)) city += " (" + std::string(statusCode) + ")";
    return city;
  }
  if (tag.size() > 1) tag += ' ';
  tag += s.showApptType ? s.apptTypeName(typeIndex) : DISPOSITION(statusCode, s);
  return tag;
}

std::string lastRowTag(std::string_view key, long length, std::string_view statusCode, int typeIndex,
                       const ColumnSettings& s, const ClientFacts* client) {
  std::string tag = DURATION(key, length, statusCode, typeIndex, s, client);
  return tag.empty() ? std::string(" ") : tag;
}

std::string itemText(std::string_view key, std::string_view notes, std::string_view statusBy,
                     const ColumnSettings& s, const ClientFacts* client) {
  switch (dayrec::keyKind(key)) {
    case KeyKind::Task: return " " + std::string(dayrec::taskTitle(notes));
    case KeyKind::Break: return " " + s.breakLabel(ColumnSettings::breakPosition(key));
    case KeyKind::Free: return " ";
    case KeyKind::Client: break;
  }
  if (!client) {
    const std::string shownKey(key == dayrec::kMissingKey ? std::string_view() : key);
    if (!s.unknownClientLabel.empty()) return " Unknown " + s.unknownClientLabel + " #" + shownKey;
    return "* " + shownKey + " *";
  }
  return ((s.showConfirmations && Empty(statusBy)) ? "*" : " ") + client->name;
}

namespace {

// Places the entries of one day on the rows, in token order, and remembers which could not be.
class EntryPlacer {
 public:
  EntryPlacer(ScheduleColumn& column, const ColumnSettings& s, ClientDirectory* clients, DayReadResult& result)
      : column_(column), s_(s), clients_(clients), result_(result),
        owner_(static_cast<size_t>(s.rowCount), -1) {}

  void place(std::string_view token, int position) {
    dayrec::DayEntry e = dayrec::parseEntry(token);
    // The trace names the entry as stored: an empty key stays empty there.
    const std::string storedKey = e.key;
    if (e.key.empty()) e.key = std::string(dayrec::kMissingKey);
    // The row comes from the start as written: a hand-edited "9.5" is 9.5 minutes, not 10.
    const std::string_view startField = dayrec::entryField(token, 1);
    const double exactStart = Val(startField);
    int id = static_cast<int>(placed_.size());
    placed_.push_back({std::string(token), e.start, 0});
    // Tasks and breaks carry type 0; keeping index 0 for them writes 0 back instead of the first
    // type's code.
    bool typeless = e.typeCode == 0 && dayrec::keyKind(e.key) != KeyKind::Client;
    int typeIndex = typeless ? 0 : s_.apptTypeItem(e.typeCode);
    double r = columnSlot(exactStart, s_);
    long length = e.length;
    if (ISSLOTADJUSTED(r, exactStart, length, s_) == 0) {
      result_.badSlots.push_back({position, Trim(startField), e.length, storedKey});
      placed_.back().firstRow = -1;
      return;
    }
    long rows = length / s_.interval;
    ClientFacts facts;
    bool isClient = dayrec::keyKind(e.key) == KeyKind::Client && e.key != dayrec::kMissingKey;
    const ClientFacts* client = (isClient && clients_ && clients_->find(e.key, facts)) ? &facts : nullptr;
    std::string text = itemText(e.key, e.notes, e.statusBy, s_, client);
    ColourPair colours = itemColours(e.key, e.statusBy, e.statusCode, typeIndex, s_, rotation_);
    if (!(r > 0 && r <= s_.rowCount)) {
      placed_.back().firstRow = kAfterGrid;
      return;
    }
    int first = static_cast<int>(r);
    placed_.back().firstRow = first;
    SlotRecord& head = row(first);
    head = SlotRecord{text, e.key, typeIndex, length, e.notes, e.bookedBy, colours, false,
                      e.statusBy, e.statusCode, e.customValues};
    owner_[static_cast<size_t>(first - 1)] = id;
    for (long k = 2; k <= rows; ++k) {
      if (r + static_cast<double>(k - 1) > s_.rowCount) {
        head.length = s_.interval * (k - 1);
        break;
      }
      int at = first + static_cast<int>(k) - 1;
      SlotRecord& cont = row(at);
      std::string tag = " ";
      if (k == rows && s_.showApptTags) tag = lastRowTag(e.key, length, e.statusCode, typeIndex, s_, client);
      cont = SlotRecord{tag, e.key, 0, 1 - k, " ", " ", colours, false, {}, {}, {}};
      owner_[static_cast<size_t>(at - 1)] = id;
    }
  }

  // The entries that did not end up owning their first row are kept as stored: those that start
  // after the grid behind the others, all the rest in front, so that reading the saved day again
  // lets the same entries win the rows they share.
  void keepUnplaced() {
    for (size_t id = 0; id < placed_.size(); ++id) {
      const Placed& p = placed_[id];
      if (p.firstRow > 0 && owner_[static_cast<size_t>(p.firstRow - 1)] == static_cast<int>(id)) continue;
      if (p.firstRow == kAfterGrid)
        column_.keptAfter.push_back(p.token);
      else
        column_.keptBefore.push_back(p.token);
    }
  }

 private:
  static constexpr int kAfterGrid = -2;

  struct Placed {
    std::string token;
    long start;
    int firstRow;
  };

  SlotRecord& row(int r) { return column_.rows[static_cast<size_t>(r - 1)]; }

  ScheduleColumn& column_;
  const ColumnSettings& s_;
  ClientDirectory* clients_;
  DayReadResult& result_;
  ColourRotation rotation_;
  std::vector<int> owner_;
  std::vector<Placed> placed_;
};

}  // namespace

DayReadResult readDayIntoColumn(ScheduleColumn& column, std::string_view text, const ColumnSettings& s,
                                ClientDirectory* clients) {
  DayReadResult result;
  column.rows.assign(static_cast<size_t>(s.rowCount), freeRow(false, 0));
  column.keptBefore.clear();
  column.keptAfter.clear();
  // Only a lock token locks the day; a day stored without one never inherits the lock of the day
  // shown before it (and would not pass it on to its next save).
  column.dayLocked = false;
  // A day stored without a stamp is remembered as having none, so that the store lets the next
  // save replace it.
  column.rememberedStamp.clear();
  column.shownVersion = std::string(text);
  column.dayStored = true;
  column.unreadable = false;
  // Header tokens take effect in their order; entries are placed once the header is known, so a
  // location or lock token can never wipe entries that stand before it in the text.
  std::vector<std::pair<std::string_view, int>> entries;
  dayrec::forEachToken(text, [&](std::string_view token, int position) {
    ++result.tokens;
    switch (dayrec::tokenKind(token)) {
      case dayrec::TokenKind::Stamp: column.rememberedStamp = std::string(token.substr(1)); break;
      case dayrec::TokenKind::Location:
        result.locationRead = true;
        setColumnLocation(column, s, s.locationItem(dayrec::readNumber(token.substr(1))), true);
        clearColumn(column, s, column.columnColor());
        break;
      case dayrec::TokenKind::Lock:
        result.lockRead = true;
        clearColumn(column, s, -2);
        column.dayLocked = true;
        break;
      case dayrec::TokenKind::Entry: entries.emplace_back(token, position); break;
      // Nothing this program writes, but another version or station may have: kept as it is.
      case dayrec::TokenKind::Unknown: column.keptBefore.emplace_back(token); break;
    }
  });
  EntryPlacer placer(column, s, clients, result);
  for (const auto& [token, position] : entries) placer.place(token, position);
  placer.keepUnplaced();
  return result;
}

std::string packColumn(ScheduleColumn& column, const ColumnSettings& s, std::string_view stamp) {
  const int background = column.columnColor();
  std::string text = dayrec::stampToken(stamp);
  text += dayrec::kTokenEnd;
  text += dayrec::locationToken(s.locationCode(column.location));
  text += dayrec::kTokenEnd;
  if (column.dayLocked) {
    text += dayrec::lockToken();
    text += dayrec::kTokenEnd;
  }
  for (const std::string& kept : column.keptBefore) (text += kept) += dayrec::kTokenEnd;

  ColourRotation rotation;
  std::string lastKey;
  ColourPair lastColours;
  for (int i = 1; i <= static_cast<int>(column.rows.size()); ++i) {
    SlotRecord& row = column.rows[static_cast<size_t>(i - 1)];
    if (row.length > 0) {
      dayrec::DayEntry e{s.rowStart(i), row.key == dayrec::kMissingKey ? std::string() : row.key,
                         s.apptTypeCode(row.typeIndex),
                         CHECKAPPTLENGTH(static_cast<double>(row.length), s), row.notes, row.bookedBy,
                         row.statusBy, row.statusCode, row.customValues};
      (text += dayrec::formatEntry(e)) += dayrec::kTokenEnd;
    }
    KeyKind kind = dayrec::keyKind(row.key);
    if (row.closed) {
      row.colours = {1, -2};
    } else if (kind == KeyKind::Free) {
      row.colours = {1, background};
    } else if (kind == KeyKind::Client && row.key == lastKey && row.length < 0) {
      row.colours = lastColours;
    } else {
      row.colours = itemColours(row.key, row.statusBy, row.statusCode, row.typeIndex, s, rotation);
      if (kind == KeyKind::Client) {
        lastKey = row.key;
        lastColours = row.colours;
      }
    }
  }
  for (const std::string& kept : column.keptAfter) (text += kept) += dayrec::kTokenEnd;
  return text;
}

bool isUnchanged(const ScheduleColumn& column, std::string_view text) {
  return column.dayStored && !column.unreadable && text == column.shownVersion;
}

bool showsStored(const ScheduleColumn& column, const std::optional<std::string>& stored) {
  return stored ? isUnchanged(column, *stored) : !column.dayStored;
}

}  // namespace vt
