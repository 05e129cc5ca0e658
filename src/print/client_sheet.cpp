// The client data sheet.

#include "print/client_sheet.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <climits>
#include <cstdlib>
#include <vector>

#include "app/branding.h"
#include "app/services.h"
#include "core/xstring.h"
#include "print/client_texts.h"
#include "print/measuring_surface.h"
#include "print/print_job.h"
#include "print/report_fonts.h"
#include "print/sheet_cells.h"
#include "print/text_placement.h"
#include "text/format.h"
#include "text/pieces.h"
#include "ui/common/sound_cues.h"
#include "ui/fields/picture_format.h"

namespace vt {

namespace {

bool blank(std::string_view t) { return t.find_first_not_of(" \t\r\n") == std::string_view::npos; }

std::string dateText(Date d) { return d.isEmpty() ? std::string() : DTOC(d); }

// Piece `position` (from 1) of the custom values, split at character 219, empty pieces keeping
// their place.
std::string userDataPiece(std::string_view values, int position) { return std::string(textPiece(values, '\xDB', position)); }

// A line that would fall below this begins a new page (the frame's bottom and the footer need
// the room below it).
constexpr int kLowestLine = 175;

class ClientSheet {
 public:
  ClientSheet(PrintSurface& ps, const Settings& s, std::string footer)
      : ps_(ps), s_(s), footerText_(std::move(footer)) {
    const PaperSizes p = ps.paperSizes();
    L_ = p[3];
    R_ = p[5];
    T_ = p[6];
    body_ = CREATEFONT(ps, "Arial", 12);
    footer_ = CREATEFONT(ps, "Arial", 8, false, true);
    name_ = CREATEFONT(ps, "Arial", 14, true);
  }

  void print(const ClientRecord& c) {
    ps_.setFont(body_);
    ps_.moveTo(PrintPoint{L_ + 165, T_ - 300});
    std::string name = Trim(c.firstName) + Trim(" " + c.lastName);
    if (s_.Show_Client_Codes) name += " (" + formatText(c.clientId, "@R !!!!-9999") + ")";
    row_ = PRINTOUTAT(ps_, PrintPoint{L_ + 165, -25}, name, name_);
    openFrame(row_ - 20);

    if (!blank(c.address1)) line(Trim(c.address1));
    if (!blank(c.address2)) line(Trim(c.address2));
    if (!blank(c.city) || !blank(c.state)) {
      const std::string zip = FORMATZIPCODE(c, s_);
      if (blank(c.state) || s_.lIsUnitedKingdom) line(Trim(c.city) + "  " + zip);
      else if (blank(c.city)) line(Trim(c.state) + "  " + zip);
      else line(Trim(c.city) + ", " + Trim(c.state) + "  " + zip);
    }
    separator();

    if (!blank(c.dayPhone)) line("Day Phone: " + formatText(c.dayPhone, s_.aPhonePicture[0]));
    if (!blank(c.busPhone)) line("Bus. Phone: " + formatText(c.busPhone, s_.aPhonePicture[0]));
    if (!blank(c.cellPhone)) line("Cell Phone: " + formatText(c.cellPhone, s_.aPhonePicture[1]));
    if (!blank(c.fax)) line("Fax Number: " + formatText(c.fax, s_.aPhonePicture[0]));
    if (!blank(c.email)) line(EMAILADDRESS(c, s_));
    separator();

    if (s_.Show_DOB && !c.dob.isEmpty()) line("Date of Birth: " + dateText(c.dob));
    if (s_.Show_Spouse_Data && !blank(c.spouseFirst))
      line("Spouse: " + Trim(c.spouseFirst) + " " + Trim(SPOUSELASTNAME(c)));
    if (s_.Show_DOB && s_.Show_Spouse_Data && !c.spouseDob.isEmpty()) line("Spouse DOB: " + dateText(c.spouseDob));
    if (!s_.aSpouseFields.empty() && !blank(c.spouseFirst)) line(spouseLine(0, c.spouseFirst));
    if (s_.aSpouseFields.size() >= 2 && !blank(c.spouseLast)) line(spouseLine(1, c.spouseLast));
    if (!s_.cSpouseDate.empty() && !c.spouseDob.isEmpty()) line(s_.cSpouseDate + ": " + dateText(c.spouseDob));

    if (c.hasComments && !blank(c.comments)) {
      paragraph("Comments: ", c.comments);
      row_ -= 15;
    }

    if (s_.nClientFields > 0) {
      row_ -= 65;
      if (row_ < kLowestLine) nextPage();
      ps_.drawLine(PrintPoint{L_ + 145, row_}, PrintPoint{R_ - L_ - 145, row_});
      row_ -= 40;
      for (const ClientFieldLine& f : clientFieldLines(c, s_)) {
        if (f.paragraph.empty()) line(f.text);
        else paragraph(f.text, f.paragraph);
      }
    }
    closeFrame(row_ - 75);
  }

 private:
  void openFrame(int top) {
    frameTop_ = top;
    row_ = top;
    ps_.drawLine(PrintPoint{L_ + 135, top}, PrintPoint{R_ - L_ - 135, top});
    ps_.setFont(body_);
  }

  // The frame's bottom rule, the footer under it and the frame's sides.
  void closeFrame(int bottom) {
    ps_.drawLine(PrintPoint{L_ + 135, bottom}, PrintPoint{R_ - L_ - 135, bottom});
    PRINTOUTAT(ps_, PrintPoint{L_ + 165, -30}, footerText_, footer_);
    ps_.drawLine(PrintPoint{L_ + 135, frameTop_}, PrintPoint{L_ + 135, bottom});
    ps_.drawLine(PrintPoint{R_ - L_ - 135, frameTop_}, PrintPoint{R_ - L_ - 135, bottom});
  }

  void nextPage() {
    closeFrame(row_ - 25);
    ps_.newPage();
    ps_.moveTo(PrintPoint{L_ + 165, T_ - 300});
    openFrame(T_ - 300);
  }

  // Where a line would go one line below the current position, widened by gap.
  int nextLineY(std::string_view text, int gap) const {
    const TextBox b = ps_.textBox(AllTrim(text));
    return ps_.currentPosition().y - b.point(4).y - b.point(3).y + gap;
  }

  void line(const std::string& text, int gap = -20) {
    if (nextLineY(text, gap) < kLowestLine) nextPage();
    row_ = PRINTOUTAT(ps_, PrintPoint{L_ + 165, gap}, text);
  }

  void separator() {
    ps_.drawLine(PrintPoint{L_ + 145, row_ - 25}, PrintPoint{R_ - L_ - 145, row_ - 25});
    row_ -= 30;
  }

  // A caption at -30 and the text word-wrapped after it, to the right limit.
  // A paragraph that would not end above the lowest line begins on the next page (one longer
  // than a page stops at the bottom with "...").
  void paragraph(const std::string& caption, const std::string& text) {
    MeasuringSurface measure(ps_);
    placeParagraph(measure, caption, text, INT_MIN / 2);
    if (measure.lowest() < kLowestLine) nextPage();
    row_ = placeParagraph(ps_, caption, text, kLowestLine);
  }

  int placeParagraph(PrintSurface& ps, const std::string& caption, const std::string& text, int bottom) const {
    const int y = PRINTOUTAT(ps, PrintPoint{L_ + 165, -30}, caption);
    const int x = ps.currentPosition().x + 20;
    return PARAGRAPH(ps, text, std::nullopt, PrintPoint{x, y}, R_ - L_ - 200, std::nullopt, bottom, true);
  }

  std::string spouseLine(size_t n, const std::string& value) const {
    const SpouseField& f = s_.aSpouseFields[n];
    return f.caption + ": " + (f.picture.empty() ? Trim(value) : formatText(value, f.picture));
  }

  PrintSurface& ps_;
  const Settings& s_;
  std::string footerText_;
  PrintFont body_, footer_, name_;
  int L_ = 0, R_ = 0, T_ = 0;
  int row_ = 0;
  int frameTop_ = 0;
};

}  // namespace

std::vector<ClientFieldLine> clientFieldLines(const ClientRecord& c, const Settings& s) {
  std::vector<ClientFieldLine> lines;
  const size_t count = std::min(s.aClientFields.size(), static_cast<size_t>(std::max(0, s.nClientFields)));
  for (size_t i = 0; i < count; ++i) {
    const CustomField& f = s.aClientFields[i];
    if (f.position <= 0) continue;
    const std::string value = userDataPiece(c.userData, f.position);
    if (value.empty()) continue;
    const std::string caption = f.caption + ": ";
    if (f.type == "M") {
      const std::string options[] = {f.picture, f.field5, f.field6, f.field7};
      const int n = std::atoi(value.c_str());
      // A value that names no option (or an option left empty) prints as stored.
      const bool named = n >= 1 && n <= 4 && !options[n - 1].empty();
      lines.push_back({caption + (named ? options[n - 1] : value), {}});
    } else if (f.type == "$" || (f.type == "N" && f.picture.find('$') != std::string::npos)) {
      lines.push_back({caption + SHOWDOLLARS(std::string_view(value)), {}});
    } else if (f.type == "O") {
      lines.push_back({caption, value});
    } else if (f.type == "N") {
      lines.push_back({caption + AllTrim(formatNumber(std::atof(value.c_str()), f.picture, RegionalSettings{})), {}});
    } else {
      lines.push_back({caption + value, {}});
    }
  }
  return lines;
}

void layClientSheet(PrintSurface& ps, const ClientRecord& c, const Settings& s, const std::string& systemName,
                    Date today) {
  ClientSheet(ps, s, systemName + ": " + DTOC(today)).print(c);
}

std::string cantLocateClientText(const std::string& key, const Settings& s) {
  return "Can't Locate Record for " + s.cClientLabel + " #" + boxLiteral(key);
}

void printClientSheet(const ClientRecord& c) {
  QPointer<QWidget> focus = QApplication::focusWidget();
  PrintJob job;
  if (!job) return;
  layClientSheet(*job, c, settings(), branding().System_Name, Date::today());
  const bool printed = job.close();
  if (focus) focus->setFocus();
  if (printed) DING();
}

std::optional<ClientRecord> slotClient(std::string_view key, QWidget* owner) {
  if (rowKind(key) != RowKind::Appointment) {
    CLINK();
    return std::nullopt;
  }
  std::optional<ClientRecord> c = printClientLookup()(key);
  if (!c) ALERTBOX(owner, cantLocateClientText(std::string(key), settings()));
  return c;
}

QWidget* focusWindow() {
  QWidget* focus = QApplication::focusWidget();
  return focus ? focus->window() : nullptr;
}

std::string noClientOnRowText(const Settings& s) {
  return "This Row Holds No " + s.cClientLabel + " Appointment:|Put the Cursor on an Appointment|to Print Its " +
         s.cClientLabel + "'s Information.";
}

void PRINTCLIENTDATA(std::string_view key) {
  // The Print menu offers the sheet whatever row the cursor is on: a free row, a task or a break
  // is refused in words, over the view's window, with the refusal cue.
  if (rowKind(key) != RowKind::Appointment) {
    alertOverWindow(focusWindow(), noClientOnRowText(settings()), 1777, CLINK.wave());
    return;
  }
  if (std::optional<ClientRecord> c = slotClient(key, focusWindow())) printClientSheet(*c);
}

void PRINTCLIENTDATA() {
  std::optional<ClientRecord> c = currentClientRecord();
  if (!c) {
    CLINK();
    return;
  }
  printClientSheet(*c);
}

}  // namespace vt
