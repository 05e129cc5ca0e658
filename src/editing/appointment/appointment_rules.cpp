/*
 * Holds the appointment editor's decisions and writes a booking into the rows of a day, working on
 * plain data, with dialogs, sounds and look-ups reached through hooks and interfaces. Row numbers
 * are 1-based, and rowsFor is the one conversion from minutes to rows, shared by the length
 * buttons and the writer. autoFind settles the client while a name is typed, okToSave runs the
 * checks before a booking, and saveApptData fills the rows. saveApptData does not look whether the
 * rows it fills are taken, so the checks have to come first.
 */
#include "editing/appointment/appointment_rules.h"

#include "app/services.h"
#include "core/xstring.h"
#include "text/normalise.h"
#include "views/common/day_record.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vt::appt {

// Wraps the minute into one day for the clock digits, while the suffix is chosen from the
// unwrapped minute, so times just past midnight read "am": 780 gives "1:00pm" and 1470 gives
// "12:30am".
std::string rowTime(int minute) {
  int m = ((minute % 1440) + 1440) % 1440;
  int hour = (m / 60) % 12;
  if (hour == 0) hour = 12;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d:%02d", hour, m % 60);
  return std::string(buf) + ((minute < 720 || minute >= 1440) ? "am" : "pm");
}

std::string editorTitle(int row, int interval, int dayStart, int view, std::string_view weekday,
                        std::string_view personName) {
  std::string title = "  Schedule an Appointment ";
  if (view == 2) title += "on " + std::string(weekday) + " ";
  if (view == 3) title += "for " + std::string(personName) + " ";
  return title + "at " + rowTime(dayStart + (row - 1) * interval);
}

int editorHeight(int apptFields) { return 315 + (apptFields > 0 ? apptFields * 25 + 20 : 0); }

std::vector<TypeLine> typeLines(const std::vector<ApptType>& types, std::string_view personCode) {
  std::vector<TypeLine> lines;
  auto add = [&](size_t i) {
    const ApptType& t = types[i];
    // The position is the 1-based place in the full type list, not among the lines kept, so
    // leaving types out for a person does not renumber the others.
    lines.push_back({static_cast<int>(i + 1), t.color, t.minutes, t.fee, t.name});
  };
  if (types.empty()) return lines;
  // The first type is listed for everyone, whatever its validFor says.
  add(0);
  for (size_t i = 1; i < types.size(); ++i) {
    const std::string& valid = types[i].validFor;
    if (valid.empty() || (!personCode.empty() && valid.find(personCode) != std::string::npos)) add(i);
  }
  return lines;
}

int lineOf(const std::vector<TypeLine>& lines, std::string_view name) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].name == name) return static_cast<int>(i);
  return -1;
}

int rowsFor(long minutes, int interval) {
  if (interval <= 0) return 1;
  // Part rows are dropped, but an appointment takes at least one: at an interval of 20, 50 minutes
  // give 2 rows and 10 minutes give 1.
  return static_cast<int>(std::max<long>(1, minutes / interval));
}

std::vector<bool> lengthButtonsEnabled(const std::vector<SlotRecord>& rows, int row,
                                       const std::vector<AppointmentLength>& lengths, long apptLength,
                                       int interval, bool viewOnly) {
  std::vector<bool> enabled;
  // The rows the appointment already fills are skipped below, or it would block its own buttons.
  // From row 5 with 2 rows now and 4 needed, only rows 7 and 8 are looked at.
  const int current = rowsFor(apptLength, interval);
  const int last = static_cast<int>(rows.size());
  for (const AppointmentLength& l : lengths) {
    if (viewOnly) {
      enabled.push_back(l.minutes == apptLength);
      continue;
    }
    const int needed = rowsFor(l.minutes, interval);
    bool ok = true;
    // Every button looks at its own rows, so the answer holds whatever order the list has.
    for (int j = row + current; ok && j <= row + needed - 1; ++j) {
      // Running past the end of the day does not disable a button; saveApptData stops at the last
      // row too.
      if (j > last) break;
      if (rowTaken(rows[static_cast<size_t>(j - 1)])) ok = false;
    }
    enabled.push_back(ok);
  }
  return enabled;
}

TypeLengthChoice checkTypeLength(int typeMinutes, const std::vector<AppointmentLength>& lengths,
                                 const std::vector<bool>& enabled, long apptLength, int current) {
  if (typeMinutes == 0) return {current, false, apptLength};
  for (size_t i = 0; i < lengths.size(); ++i) {
    // Takes the first length that is long enough, so the list must run from short to long. With
    // 20, 40 and 60, a 30-minute type picks index 1 but keeps 30 as its minutes.
    if (lengths[i].minutes >= typeMinutes)
      return {static_cast<int>(i), !(i < enabled.size() && enabled[i]), typeMinutes};
  }
  return {-1, true, typeMinutes};
}

FindOutcome autoFind(FindKey key, FindField& field, ClientCursor& clients) {
  FindOutcome out;
  if (key == FindKey::Esc) {
    out.exit = true;
    return out;
  }
  std::string t = field.text;
  const int m = field.markLength > 0 ? field.markStart + 1 : field.markStart + 1;
  // The clamp matters because m - 2 is -1 when the mark starts at 0.
  auto cut = [](const std::string& s, int n) { return s.substr(0, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(s.size())))); };
  if (key == FindKey::Backspace || key == FindKey::Left) {
    if (clients.atEnd())
      t = cut(t, m);
    else if (t.size() > 1)
      t = cut(t, m - 2);
    else
      t.clear();
  }
  // n stays at the typed length after a successful search, so the completed rest of the name gets
  // marked below; Up and Down reset it to the full name, which leaves nothing marked.
  int n = static_cast<int>(t.size());
  if (n > 0) {
    if (key == FindKey::Up || key == FindKey::Down) {
      clients.skip(key == FindKey::Up ? -1 : 1);
      out.chose = true;
      out.choice = clients.atEnd() ? ClientChoice{} : ClientChoice{clients.displayName(), clients.code(), clients.recordNumber()};
      t = out.choice.name;
      n = static_cast<int>(t.size());
    } else if (clients.seekName(Upper(t))) {
      out.chose = true;
      out.choice = {clients.displayName(), clients.code(), clients.recordNumber()};
      t = out.choice.name;
      field.missed = false;
      field.cargo = clients.recordNumber();
    } else if (field.missed && t.size() > 1) {
      t = cut(t, m - 2);
      if (t.size() < 2) field.cargo = 0;
      out.clink = true;
    } else {
      // The first miss keeps the text and only sets the flag; a further miss before any hit also
      // shortens the text.
      field.missed = true;
      if (t.size() < 2) field.cargo = 0;
      out.clink = true;
    }
  }
  field.text = t;
  if (n < static_cast<int>(t.size())) {
    field.markStart = n;
    field.markLength = static_cast<int>(t.size()) - n;
  } else {
    field.markStart = static_cast<int>(t.size());
    field.markLength = 0;
  }
  return out;
}

std::string clientRequiredText(std::string_view clientLabel) {
  return "A " + std::string(clientLabel) + " Name is Required|to Schedule an Appointment!";
}

std::string typeRequiredText(std::string_view typeLabel) {
  return "An Appointment " + std::string(typeLabel) + " is Required to Schedule an Appointment!";
}

bool okToSave(const SaveCheckInput& in, const SaveCheckHooks& h, std::string_view clientLabel,
              std::string_view typeLabel, bool hasAlertField) {
  if (h.click) h.click();
  if (!in.clientFixed) {
    if (in.clientText.empty()) {
      h.alert(clientRequiredText(clientLabel));
      return false;
    }
    // The field shows a name no client has: whatever was chosen before is not what is shown.
    if (in.clientAtEnd) {
      if (h.clink) h.clink();
      if (h.focusClient) h.focusClient();
      return false;
    }
  }
  // An empty code gets this far only for a client on file who can still be given one. The code is
  // given after the type check, so a booking without a type does not use one up.
  std::string code = in.clientCode;
  // Never a booking with an empty key (a cancelled "Add New", a client no longer on file).
  if (code.empty() && !(in.clientOnFile && h.giveCode)) {
    h.alert(clientRequiredText(clientLabel));
    return false;
  }
  // Nothing is booked to another client than the one chosen (giving a code looks for itself).
  if (!code.empty() && h.clientReplaced && h.clientReplaced()) return false;
  if (in.typeText.empty()) {
    h.alert(typeRequiredText(typeLabel));
    return false;
  }
  if (code.empty()) {
    const std::optional<std::string> given = h.giveCode();
    if (!given) return false;
    code = *given;
  }
  if (hasAlertField && h.alertActive && h.alertActive(code) && h.clientAlert && h.clientAlert())
    return false;
  if (in.newBooking && in.doubleBookWarning && h.alreadyScheduled && h.alreadyScheduled(code))
    return false;
  // A negative selectedLength means no length button is chosen, and this check is passed over.
  if (in.selectedLength >= 0 && !in.selectedEnabled) {
    h.alert(std::string(kLengthNotAvailableText));
    return false;
  }
  return true;
}

ScheduledHit findScheduled(DayScan& days, std::string_view code, Date today, int searchDays) {
  ScheduledHit hit;
  if (code.empty()) return hit;
  days.daysFrom(today, [&](Date d, std::string_view person, std::string_view text) {
    // Ending the walk here relies on the days coming in ascending order. With searchDays 30, the
    // day 30 days ahead is still searched and the next one stops it.
    if (d - today > searchDays) return false;
    if (d < today) return true;
    if (text.find(code) != std::string_view::npos) {
      hit = {true, d, std::string(person)};
      return false;
    }
    return true;
  });
  return hit;
}

std::string alreadyScheduledText(std::string_view clientName, Date date, std::string_view personName) {
  return boxLiteral(clientName) + "|already has an appointment on|" + CDOW(date) + ", " + DTOC(date) + " with|" +
         boxLiteral(personName);
}

std::string slotText(int k, int n, std::string_view name, std::string_view code, long minutes,
                     std::string_view statusBy, std::string_view status, const WriterOptions& w,
                     int typePosition) {
  // The first row is handled before the tag, so a one-row appointment shows the name and no tag.
  if (k == 1) return ((w.showConfirmations && statusBy.empty()) ? "*" : " ") + std::string(name);
  if (k == n && n > 1 && (w.showDurations || w.showDispositions || w.showPhoneNumbers) && w.column) {
    ClientFacts facts;
    bool known = w.clients && w.clients->find(code, facts);
    std::string tag = DURATION(code, minutes, status, typePosition, *w.column, known ? &facts : nullptr);
    return tag.empty() ? " " : tag;
  }
  return " ";
}

std::string bookedBy(std::string_view user, std::string_view dateText) {
  return std::string(user) + dayrec::kBookedBySeparator + std::string(dateText);
}

std::string numToChar(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%20.4f", value);
  std::string s = LTrim(buf);
  // The search also stops at the decimal point, so zeros of the whole part are kept: "12.5000"
  // becomes "12.5" and "100.0000" becomes "100".
  size_t at = s.find_last_of(".123456789");
  if (at == std::string::npos) return s;
  if (s[at] == '.') return s.substr(0, at);
  return s.substr(0, at + 1);
}

bool saveApptData(std::vector<SlotRecord>& rows, int row, const Booking& b, const WriterOptions& w) {
  const int interval = w.column ? w.column->interval : 20;
  const int last = static_cast<int>(rows.size());
  const int n = rowsFor(b.length, interval);
  if (row < 1 || row > last) return true;
  // A copy, because the loop overwrites this row while later rows still need its status.
  const SlotRecord first = rows[static_cast<size_t>(row - 1)];
  const std::string comments = dayrec::cleanEntryText(MEMOTRIM(b.comments), dayrec::EntryText::Notes);
  const std::string custom =
      b.customValues.empty() ? std::string(" ") : dayrec::cleanEntryText(b.customValues, dayrec::EntryText::Plain);
  int r = row;
  for (int k = 1; k <= n; ++k) {
    SlotRecord& s = rows[static_cast<size_t>(r - 1)];
    s.text = slotText(k, n, b.client.name, b.client.code, b.length, first.statusBy, first.statusCode, w, b.typePosition);
    s.key = b.client.code;
    s.typeIndex = b.typePosition;
    // The first row carries the minutes and the following rows count down from -1: 60 minutes at
    // an interval of 20 give 60, -1, -2. The clearing loop below knows continuation rows by this
    // sign.
    s.length = k == 1 ? b.length : 1 - k;
    s.notes = k == 1 ? comments + " " : " ";
    // Editing an existing booking keeps who first booked it.
    if (k == 1 && s.bookedBy.empty()) s.bookedBy = b.bookedBy;
    s.customValues = k == 1 ? custom : " ";
    if (w.showApptTags && k == n && n > 1 && w.column) {
      ClientFacts facts;
      bool known = w.clients && w.clients->find(b.client.code, facts);
      s.text = DURATION(b.client.code, b.length, first.statusCode, b.typePosition, *w.column, known ? &facts : nullptr);
      if (s.text.empty()) s.text.assign(1, ' ');
    }
    if (++r > last) return true;
  }
  // Frees what is left of a longer appointment: cut from four rows to two, its rows with -2 and -3
  // are blanked. The first row that is not negative belongs to something else and ends the loop.
  while (r <= last && rows[static_cast<size_t>(r - 1)].length < 0) {
    rows[static_cast<size_t>(r - 1)] = SlotRecord{" ", "", 1, 0, "", "", {1, 0}, false, "", "", ""};
    ++r;
  }
  return true;
}

}  // namespace vt::appt
