// The layouts of the day sheet and the day summary.

#include "print/day_sheet.h"

#include <algorithm>
#include <climits>

#include "core/xstring.h"
#include "data/coded_lists.h"
#include "print/client_texts.h"
#include "print/company_logo.h"
#include "print/measuring_surface.h"
#include "print/text_placement.h"
#include "text/dates.h"
#include "ui/fields/picture_format.h"

namespace vt {

namespace {

bool blank(std::string_view t) { return t.find_first_not_of(" \t\r\n") == std::string_view::npos; }

std::string dateText(Date d) { return d.isEmpty() ? std::string() : DTOC(d); }

// The page geometry a day printout reads from the paper size.
struct Page {
  int W, L, R, T;
  explicit Page(const PaperSizes& p) : W(p[1]), L(p[3]), R(p[5]), T(p[6]) {}
};

constexpr int kFooterRule = 75;

// One appointment entry from its time line at y; returns the y below its last line (where the
// rule goes). Paragraphs stop at `paragraphBottom`.
int appointmentEntry(PrintSurface& ps, const FontTable& fonts, const Page& p, const SlotRecord& slot,
                     const ClientRecord& c, const DayPrintFacts& f, const Settings& s, int y, int row,
                     int paragraphBottom) {
  const std::string& confirmedBy = slot.statusBy;
  const int L = p.L, R = p.R;
  printTimeLabel(ps, fonts, CellBox{L + 25, y, y, 0}, timeLabel(f.rowLabels, row), y);
  int spouseY = y, notesY = y;
  const int right = L + 1200;
  PRINTOUTAT(ps, PrintPoint{L + 165, y}, slot.text, fonts[2]);
  PRINTOUTAT(ps, PrintPoint{R - 150, y}, lists::apptTypeName(s.aApptTypeList, slot.typeIndex), fonts[2], -1);
  int phoneY = y - 54;

  if (s.Show_Address) {
    if (!blank(c.address1)) y = PRINTOUTAT(ps, PrintPoint{L + 180, -15}, c.address1, fonts[8]);
    if (!blank(c.address2)) y = PRINTOUTAT(ps, PrintPoint{L + 180, -10}, c.address2, fonts[8]);
    const std::string place = CITYSTATEZIP(c, s);
    if (!blank(place)) y = PRINTOUTAT(ps, PrintPoint{L + 180, -10}, place, fonts[8]);
  }
  notesY = std::min(notesY, y - 54);
  if (s.Show_DOB && !c.dob.isEmpty()) y = PRINTOUTAT(ps, PrintPoint{L + 180, -15}, "DOB: " + dateText(c.dob), fonts[8]);
  notesY = std::min(notesY, y - 54);

  if (s.Show_Spouse_Data && !blank(c.spouseFirst)) {
    spouseY = PRINTOUTAT(ps, PrintPoint{L + 900, spouseY}, Trim(c.spouseFirst) + " " + SPOUSELASTNAME(c), fonts[2]);
    spouseY -= 10;
    if (s.Show_DOB && !c.spouseDob.isEmpty())
      spouseY = PRINTOUTAT(ps, PrintPoint{L + 900, -10}, "DOB: " + dateText(c.spouseDob), fonts[8]);
  } else if (s.lPrint_SpouseFields && (!s.aSpouseFields.empty() || !s.cSpouseDate.empty())) {
    ps.moveTo(PrintPoint{L + 900, spouseY});
    if (!s.aSpouseFields.empty() && !blank(c.spouseFirst))
      spouseY = PRINTOUTAT(ps, PrintPoint{L + 900, -10}, SPOUSEFIELD(c, s, 1, true), fonts[8]);
    if (s.aSpouseFields.size() >= 2 && !blank(c.spouseLast))
      spouseY = PRINTOUTAT(ps, PrintPoint{L + 900, -10}, SPOUSEFIELD(c, s, 2, true), fonts[8]);
    if (!s.cSpouseDate.empty() && !c.spouseDob.isEmpty())
      spouseY = PRINTOUTAT(ps, PrintPoint{L + 900, -10}, SPOUSEFIELD(c, s, 3, true), fonts[8]);
  }
  notesY = std::min(notesY, spouseY - 54);

  if (!blank(slot.notes))
    y = PARAGRAPH(ps, "(Note: " + slot.notes + ")", fonts[10], PrintPoint{L + 165, notesY}, right, 28,
                  paragraphBottom);
  notesY = std::min(notesY, y - 54);
  if (s.lPrintClientNotes && !blank(c.comments))
    y = PARAGRAPH(ps, "(" + s.cClientLabel + " Notes: " + c.comments + ")", fonts[10], PrintPoint{L + 165, notesY},
                  right, 28, paragraphBottom);

  if (fonts[8]) ps.setFont(*fonts[8]);
  ps.moveTo(PrintPoint{R - 150, phoneY});
  const CellBox phones{R - 150, phoneY, kFooterRule, 0};
  if (s.Print_Phone_Numbers) printPhoneLines(ps, fonts, phones, c, s, phoneY);
  if (s.aEMailField.shown && !blank(c.email))
    phoneY = PRINTOUTAT(ps, PrintPoint{R - 150, -15}, EMAILADDRESS(c, s, false), fonts[8], -1);

  y = std::min({y, spouseY, phoneY}) - 40;
  if (s.Show_Client_Codes)
    PRINTOUTAT(ps, PrintPoint{L + 180, y}, s.cClientLabel + " Code: " + formatText(c.clientId, "@R !!!!-!!!!"), fonts[9]);
  printBookedBy(ps, fonts, CellBox{R - 150, y, y, 0}, slot.bookedBy, s, y);
  y -= 25;
  if (s.Show_Confirmations && !blank(confirmedBy)) {
    y -= 10;
    PRINTOUTAT(ps, PrintPoint{R - 150, y}, "Confirmed By " + confirmedBy, fonts[9], -1);
    y -= 25;
  }
  return y;
}

void separatorRule(PrintSurface& ps, const Page& p, int& y) {
  if (y <= 200) return;
  ps.drawLine(PrintPoint{p.L + 25, y}, PrintPoint{p.R - 125, y});
  y -= 50;
}

const SlotRecord& rowAt(const ScheduleColumn& column, int row) { return column.rows[static_cast<size_t>(row - 1)]; }

}  // namespace

bool NOAPPOINTMENTSSCHEDULED(const ScheduleColumn& column, int& lastRow, const Settings& s) {
  for (int i = static_cast<int>(column.rows.size()); i >= 1; --i) {
    const std::string& key = rowAt(column, i).key;
    if (key.empty()) continue;
    if (s.ShortSheets && rowKind(key) == RowKind::Break) continue;
    lastRow = i;
    return false;
  }
  return true;
}

std::string noAppointmentsText(const DayPrintFacts& f) {
  return "No Appointments Scheduled for|" + f.personName + " on|" + DATETOWORDS(f.scheduleDate, true);
}

int PAGETITLES(PrintSurface& ps, int page, const FontTable& fonts, const DayPrintFacts& f, const Settings& s) {
  const Page p(ps.paperSizes());
  const int y0 = p.T - 50 - s.nTopMarginOffset;
  int y = 0;
  const std::string title = "Daily Schedule for " + f.personName;
  if (page <= 1) {
    PRINTOUTAT(ps, PrintPoint{p.L + 10, y0 - 100}, f.systemName, fonts[5]);
    PRINTOUTAT(ps, PrintPoint{p.L + 10, y0 - 170}, s.Company_Name, fonts[4]);
    y = PRINTOUTAT(ps, PrintPoint{p.L + 10, y0 - 235}, title, fonts[3]);
    y -= 22;
    PRINTCOMPANYLOGO(ps, y);
    ps.drawLine(PrintPoint{p.L, y}, PrintPoint{p.R - 100, y});
  } else {
    ps.newPage();
    y = PRINTOUTAT(ps, PrintPoint{p.L, y0 - 150}, title, fonts[1]);
    y -= 50;
  }
  y = PRINTOUTAT(ps, PrintPoint{p.W / 2, y - 100}, DATETOWORDS(f.scheduleDate, true) + ": " + f.locationName,
                 fonts[11], 0);
  y -= page <= 1 ? 50 : 100;
  ps.drawLine(PrintPoint{p.L + 25, y}, PrintPoint{p.R - 125, y});
  y -= 50;
  ps.drawLine(PrintPoint{p.L, kFooterRule}, PrintPoint{p.R - 100, kFooterRule});
  PRINTOUTAT(ps, PrintPoint{p.L + 20, -12}, DATETOWORDS(f.today) + ", Page " + std::to_string(page % 1000), fonts[6]);
  return y;
}

void layDailySchedule(PrintSurface& ps, const FontTable& fonts, const ScheduleColumn& column, int lastRow,
                      const DayPrintFacts& f, const Settings& s, const ClientLookup& clients) {
  const Page p(ps.paperSizes());
  PageFlow flow([&](int page) { return PAGETITLES(ps, page, fonts, f, s); });
  std::string marker = "0000";
  lastRow = std::min(lastRow, static_cast<int>(column.rows.size()));
  for (int i = 1; i <= lastRow; ++i) {
    const SlotRecord& slot = rowAt(column, i);
    const RowKind kind = rowKind(slot.key);
    // Two breaks of one kind side by side carry one key: the second's first row has its length.
    const bool itemStart = slot.key != marker || (kind != RowKind::Appointment && slot.length > 0);
    int& y = flow.y;
    if (kind == RowKind::Free) {
      if (s.ShortSheets) continue;
      flow.check();
      printTimeLabel(ps, fonts, CellBox{p.L + 25, y, y, 0}, timeLabel(f.rowLabels, i), y);
      y -= 50;
      marker = "-?-";
      separatorRule(ps, p, y);
    } else if (kind == RowKind::Task || kind == RowKind::Break) {
      if (!itemStart) continue;
      if (kind == RowKind::Break && s.ShortSheets) continue;
      flow.check();
      printTimeLabel(ps, fonts, CellBox{p.L + 25, y, y, 0}, timeLabel(f.rowLabels, i), y);
      if (kind == RowKind::Task) {
        printTaskText(ps, fonts, CellBox{p.L + 165, y, y, 0}, taskText(slot.notes), y, true);
      } else {
        const std::string label = breakLabelOfKey(slot.key, s);
        PRINTOUTAT(ps, PrintPoint{p.L + 165, y}, label, fonts[2]);
        PRINTOUTAT(ps, PrintPoint{p.R - 150, y}, label, fonts[2], -1);
      }
      marker = slot.key;
      y -= static_cast<int>(slot.length * 25 / std::max(1, s.Schedule_Interval));
      separatorRule(ps, p, y);
    } else if (slot.length > 0) {
      const bool begun = flow.check();
      const ClientRecord client = clients ? clients(slot.key).value_or(ClientRecord{}) : ClientRecord{};
      if (!begun) {
        // An entry that would reach below the footer begins the next page.
        MeasuringSurface measure(ps);
        appointmentEntry(measure, fonts, p, slot, client, f, s, y, i, INT_MIN / 2);
        if (measure.lowest() < kFooterRule) flow.newPage();
      }
      marker = slot.key;
      y = appointmentEntry(ps, fonts, p, slot, client, f, s, y, i, kFooterRule);
      separatorRule(ps, p, y);
    }
  }
}

void layDailySummary(PrintSurface& ps, const FontTable& fonts, const ScheduleColumn& column, int lastRow,
                     const DayPrintFacts& f, const Settings& s, const ClientLookup& clients) {
  const Page p(ps.paperSizes());
  int onPage = 0;
  PageFlow flow([&](int page) {
    onPage = 0;
    return PAGETITLES(ps, page, fonts, f, s) - 10;
  });
  std::string marker = "0000";
  lastRow = std::min(lastRow, static_cast<int>(column.rows.size()));
  for (int i = 1; i <= lastRow; ++i) {
    const SlotRecord& slot = rowAt(column, i);
    if (!slot.key.empty() && slot.key == marker) continue;
    flow.check();
    int& y = flow.y;
    const std::string time = timeLabel(f.rowLabels, i);
    printTimeLabel(ps, fonts, CellBox{p.L + 25, y, y, 0}, time, y);
    PRINTOUTAT(ps, PrintPoint{p.R - 125, y}, time, fonts[7], -1);
    switch (rowKind(slot.key)) {
      case RowKind::Free: marker = "-?-"; break;
      case RowKind::Task:
        PRINTOUTAT(ps, PrintPoint{p.L + 165, y}, taskText(slot.notes).title, fonts[2]);
        marker = slot.key;
        break;
      case RowKind::Break:
        PRINTOUTAT(ps, PrintPoint{p.L + 165, y}, breakLabelOfKey(slot.key, s), fonts[1]);
        marker = slot.key;
        break;
      case RowKind::Appointment:
        if (slot.length <= 0) break;
        PRINTOUTAT(ps, PrintPoint{p.L + 165, y}, slot.text, fonts[2]);
        PRINTOUTAT(ps, PrintPoint{p.L + 775, y}, lists::apptTypeName(s.aApptTypeList, slot.typeIndex), fonts[2]);
        marker = slot.key;
        if (s.Print_Phone_Numbers && clients) {
          if (std::optional<ClientRecord> c = clients(slot.key)) {
            std::string phone = phoneLine(c->cellPhone, s.aPhonePicture[1], " (Cell)");
            if (phone.empty()) phone = phoneLine(c->dayPhone, s.aPhonePicture[0], " (Home)");
            if (phone.empty()) phone = phoneLine(c->busPhone, s.aPhonePicture[0], " (Work)");
            if (!phone.empty()) PRINTOUTAT(ps, PrintPoint{p.R - 275, y}, phone, fonts[8], -1);
          }
        }
        break;
    }
    y -= 27;
    if (i < lastRow && ++onPage % 5 == 0) {
      ps.drawLine(PrintPoint{p.L + 25, y}, PrintPoint{p.R - 125, y});
      y -= 27;
    }
    y -= 27;
  }
}

}  // namespace vt
