// The schedule sheets' engine: the page (heading, frame, rules, time column, header band, footer)
// and the walk down each column's rows.

#include "print/schedule_sheet.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>

#include "app/services.h"
#include "core/xstring.h"
#include "data/coded_lists.h"
#include "print/company_logo.h"
#include "print/text_placement.h"
#include "ui/fields/picture_format.h"
#include "views/common/client_table_directory.h"
#include "views/common/column_loader.h"
#include "views/common/column_settings.h"

namespace vt {

namespace {

constexpr int kBottom = SheetGeometry::kBottom;

bool blank(std::string_view t) { return t.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// The whole rows an item of `minutes` covers; at least one, so the walk always moves on.
int itemRows(long minutes, int interval) {
  return std::max(1, static_cast<int>(minutes / std::max(1, interval)));
}

// One run of a sheet: the page being drawn and what a column keeps from page to page.
class SheetRun {
 public:
  SheetRun(PrintSurface& ps, const FontTable& fonts, const SheetVariant& v, const SheetGeometry& g,
           const SheetColumns& columns, const SheetFacts& f, const Settings& s, const ClientLookup& clients)
      : ps_(ps), fonts_(fonts), v_(v), g_(g), columns_(columns), f_(f), s_(s), clients_(clients),
        carry_(columns.size(), 0), phones_(columns.size(), PhoneFlags{true, true, true}),
        shade_(s.lPrintHalfTones ? kPatternLightShade : kPatternNone) {
    // The corner text is the views' slot tag of the key and the minutes alone: no type, no status.
    tagSettings_ = ColumnSettings::from(s);
    tagSettings_.showApptType = false;
    phoneOptions_ = ClientTableDirectory::Options::from(s, formatText);
  }

  void run() {
    for (int page = 1; page <= g_.P; ++page) {
      drawPage(page);
      for (int j = 1; j <= g_.columns; ++j) drawColumn(page, j);
      drawFooter(page);
      if (page < g_.P) ps_.newPage();
    }
  }

 private:
  int text(PrintPoint at, std::string_view t, int font = 0, int justification = 1) {
    return PRINTOUTAT(ps_, at, t, font ? fonts_[font] : std::nullopt, justification, 0, v_.cells.centring);
  }
  void box(int pattern, PrintPoint topLeft, PrintPoint bottomRight) {
    ps_.setAreaPattern(pattern);
    ps_.drawBox(PrintPoint{topLeft.x, bottomRight.y}, PrintPoint{bottomRight.x, topLeft.y});
  }
  void mark(char m, PrintPoint at, int justification) { text(at, std::string(1, m), 14, justification); }

  void drawPage(int page) {
    text({50, g_.Y0 + 165}, f_.systemName, 5);
    text({50, g_.Y0 + 95}, s_.Company_Name, 4);
    text({50, g_.Y0 + 30}, f_.title, 3);
    if (page == 1) PRINTCOMPANYLOGO(ps_, g_.Y0);
    box(kPatternNone, {20, g_.Y0}, {g_.PW - 20, kBottom});
    const int h8 = PRINTHEIGHT(ps_, fonts_[8]);
    const int d = (g_.H - h8) / 2 + 5;
    for (int j = 0; j < g_.columns; ++j) {
      const int x = 20 + g_.Tw + j * g_.C;
      ps_.drawLine({x, kBottom}, {x, g_.Y0});
    }
    ps_.drawLine({20, g_.G}, {g_.PW - 20, g_.G});
    const int timeX = 20 + g_.Tw / 2;
    for (int r = 1; r <= g_.N; ++r) {
      const int row = g_.gridRow(page, r);
      const int yr = g_.G - r * g_.H;
      ps_.drawLine({20, yr}, {20 + g_.Tw, yr});
      const std::string label = row <= static_cast<int>(f_.timeLabels.size()) ? f_.timeLabels[row - 1] : std::string();
      text({timeX, yr + d}, label, 0, 0);
      if (row >= g_.lastRow) break;
    }
    const int e = (g_.B - 2 * h8) / 2 + 5;
    const int h6 = PRINTHEIGHT(ps_, fonts_[6]);
    text({timeX, g_.G + e}, "Appointment", 6, 0);
    text({timeX, g_.G + e + h6}, "Time Of", 0, 0);
    const std::optional<PrintFont> headingFont = ps_.font();
    for (int j = 1; j <= g_.columns; ++j) {
      static const std::vector<std::string> kNone;
      const Heading h = fitHeading(j <= static_cast<int>(f_.headings.size()) ? f_.headings[j - 1] : kNone, h6);
      const int lift = (g_.B - static_cast<int>(h.lines.size()) * h.lineHeight) / 2 + 5;
      const int x = g_.columnLeft(j) + g_.C / 2;
      for (size_t i = 0; i < h.lines.size(); ++i)
        PRINTOUTAT(ps_, {x, g_.G + lift + static_cast<int>(i) * h.lineHeight}, h.lines[i], h.font, 0, 0,
                   v_.cells.centring);
      if (h.font && headingFont) ps_.setFont(*headingFont);
    }
  }

  // A column heading as drawn: its lines from the bottom up, the font when smaller than the
  // sheet's, and the line spacing.
  struct Heading {
    std::vector<std::string> lines;
    std::optional<PrintFont> font;
    int lineHeight = 0;
  };

  // `text` broken into lines no wider than `room`, in reading order: at blanks, and after a hyphen
  // of a word too wide for a line of its own; a part without a hyphen that is still too wide runs
  // over.
  std::vector<std::string> wrapped(const std::string& text, int room, const std::optional<PrintFont>& font) {
    std::vector<std::string> words;
    size_t begin = 0;
    while (begin <= text.size()) {
      size_t end = text.find(' ', begin);
      if (end == std::string::npos) end = text.size();
      std::string word = text.substr(begin, end - begin);
      begin = end + 1;
      // A hyphenated word too wide: its parts, each ending in its hyphen, join like words.
      while (PRINTWIDTH(word, ps_, font) > room) {
        const size_t hyphen = word.find('-');
        if (hyphen == std::string::npos || hyphen + 1 >= word.size()) break;
        words.push_back(word.substr(0, hyphen + 1) + '\n');
        word = word.substr(hyphen + 1);
      }
      if (!word.empty()) words.push_back(word);
    }
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& w : words) {
      const bool glued = !line.empty() && line.back() == '\n';
      const std::string base = glued ? line.substr(0, line.size() - 1) : line;
      const std::string longer = line.empty() ? w : base + (glued ? "" : " ") + w;
      if (!line.empty() && PRINTWIDTH(StrTran(longer, "\n", ""), ps_, font) > room) {
        lines.push_back(base);
        line = w;
      } else {
        line = longer;
      }
    }
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
  }

  // The heading of a column fitted to it, so that the headings of a group of many members do not
  // run into each other: the lines as they stand while each fits the column; else broken at
  // blanks, in the sheet's font while the lines fit the header band and else in smaller ones, down
  // to 6 points. What does not fit even then runs over, as a long name may.
  Heading fitHeading(const std::vector<std::string>& lines, int lineHeight) {
    const int room = g_.C - 20;
    std::optional<PrintFont> font = ps_.font();
    bool first = true;
    for (;;) {
      // The sheet's own font is the current one: measured as such, it is not set again.
      const std::optional<PrintFont> measured = first ? std::nullopt : font;
      Heading h{{}, measured, first ? lineHeight : PRINTHEIGHT(ps_, measured)};
      bool fits = true;
      // Bottom line first: the pieces of a broken line go in from its last.
      for (const std::string& line : lines) {
        const std::vector<std::string> pieces = wrapped(line, room, measured);
        for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
          fits = fits && PRINTWIDTH(*piece, ps_, measured) <= room;
          h.lines.push_back(*piece);
        }
      }
      fits = fits && static_cast<int>(h.lines.size()) * h.lineHeight <= g_.B - 10;
      if (fits || !font || font->pointSize <= 6) return h;
      font->pointSize = std::max(6.0, font->pointSize - 1);
      first = false;
    }
  }

  void drawFooter(int page) {
    text({50, 30}, "Page " + std::to_string(page) + " of " + std::to_string(g_.P), 9);
    text({g_.PW - 50, 30}, f_.printedAt, 9, -1);
  }

  // The corner text of an item: its length as the views tag it (the client's telephone while the
  // views show telephones).
  void cornerText(int x, int yb, const std::string& key, long minutes) {
    std::optional<ClientFacts> facts;
    if (tagSettings_.showPhoneNumbers && rowKind(key) == RowKind::Appointment && clients_) {
      if (std::optional<ClientRecord> c = clients_(key))
        facts = clientFacts(c->firstName, c->lastName, c->city, {c->dayPhone, c->busPhone, c->cellPhone, c->fax},
                            phoneOptions_);
    }
    text({x + g_.C - 15, yb + 15}, DURATION(key, minutes, " ", 0, tagSettings_, facts ? &*facts : nullptr), 12, -1);
  }

  // The runs-over mark of an item that begins on this page at row r and covers k rows; the column
  // then carries the item's first grid row to the next page.
  void pageEnd(int j, int x, int yb, int r, int k, int row) {
    if (r + k - 1 <= g_.N) return;
    mark(kRunsOverMark, {x + g_.C - v_.runsOverInset, yb + 15}, -1);
    carry_[static_cast<size_t>(j - 1)] = row;
  }

  void drawColumn(int page, int j) {
    const ScheduleColumn* column = j <= static_cast<int>(columns_.size()) ? &columns_[static_cast<size_t>(j - 1)] : nullptr;
    const bool closed = column && (column->locationLocked || column->dayLocked);
    const int x = g_.columnLeft(j);
    const int C = g_.C;
    const int interval = std::max(1, s_.Schedule_Interval);
    int& carry = carry_[static_cast<size_t>(j - 1)];
    PhoneFlags& phones = phones_[static_cast<size_t>(j - 1)];
    for (int r = 1; r <= g_.N; ++r) {
      const int R = g_.gridRow(page, r);
      int y = g_.rowTop(r);
      if (R > g_.lastRow) {
        ps_.drawLine({x, y}, {x + C - 1, y});
        return;
      }
      if (column && column->unreadable) {
        // A day that cannot be read: one grey box, saying so at the top of each page.
        box(kPatternLightShade, {x, y}, {x + C, g_.closedBottom(page)});
        text({x + C / 2, y - 50}, kCannotBeReadText, 7, 0);
        return;
      }
      if (closed) {
        box(kPatternClosedHatch, {x, y}, {x + C, g_.closedBottom(page)});
        return;
      }
      const SlotRecord& slot = sheetSlot(columns_, R, j);
      if (r == 1 && carry > 0) {
        const int first = carry;
        const SlotRecord& start = sheetSlot(columns_, first, j);
        const RowKind kind = rowKind(start.key);
        const int k = itemRows(start.length, interval);
        const int m = std::clamp(k + static_cast<int>(std::min(0L, slot.length)), 1, k);
        const int yb = g_.boxBottom(r, m);
        box(kind == RowKind::Break ? kPatternNone : shade_, {x, y}, {x + C, yb});
        if (kind == RowKind::Task) {
          PRINTTASKTEXT(ps_, start.notes, x, y, yb, C, fonts_, true, s_, v_.cells);
        } else if (kind == RowKind::Break) {
          PRINTCENTERBREAK(ps_, x, C, y, yb, columns_, first, j, fonts_, true, s_, v_.cells);
        } else {
          y -= 40;
          mark(kCarriedOverMark, {x + 10, y}, 1);
          const auto client = PRINTCLIENTNAME(columns_, first, j, ps_, fonts_, C, y, x + 30, clients_, v_.cells);
          PRINTPHONENUMBERS(phones, ps_, y, x, yb, fonts_, client, s_, v_.cells);
        }
        if (m > g_.N) {
          mark(kRunsOverMark, {x + C - v_.runsOverInset, yb + 15}, -1);
        } else {
          carry = 0;
          if (s_.Show_Durations && m > 2 && start.length >= 60) cornerText(x, yb, start.key, start.length);
        }
        r += m - 1;
        continue;
      }
      if (slot.length < 0) continue;  // a continuation row of an item drawn above
      const RowKind kind = rowKind(slot.key);
      if (kind == RowKind::Free) {
        ps_.drawLine({x, y}, {x + C - 1, y});
        continue;
      }
      const int k = itemRows(slot.length, interval);
      const int yb = g_.boxBottom(r, k);
      if (kind == RowKind::Break) {
        box(kPatternNone, {x, y}, {x + C, yb});
        PRINTCENTERBREAK(ps_, x, C, y, yb, columns_, R, j, fonts_, false, s_, v_.cells);
      } else if (kind == RowKind::Task) {
        box(shade_, {x, y}, {x + C - v_.taskBoxNarrower, yb});
        PRINTTASKTEXT(ps_, slot.notes, x, y, yb, C, fonts_, false, s_, v_.cells);
      } else {
        box(shade_, {x, y}, {x + C, yb});
        if (s_.Show_Durations && r < 18 && k > 2 && slot.length >= 60 && r + k - 1 <= g_.N)
          cornerText(x, yb, slot.key, slot.length);
        y -= 40;
        std::optional<ClientRecord> client;
        if (v_.nameLine == SheetVariant::NameLine::NameAndType) {
          client = PRINTNAMEANDTYPE(columns_, R, j, ps_, fonts_, C, y, x, clients_, s_, v_.cells);
        } else {
          client = PRINTCLIENTNAME(columns_, R, j, ps_, fonts_, C, y, x, clients_, v_.cells);
          const int h9 = PRINTHEIGHT(ps_, fonts_[9]);
          if (y - h9 > yb) {
            y -= h9;
            text({x + 20, y}, lists::apptTypeName(s_.aApptTypeList, slot.typeIndex), 9);
          }
        }
        phones = PhoneFlags{true, true, true};
        PRINTPHONENUMBERS(phones, ps_, y, x, yb, fonts_, client, s_, v_.cells);
        if (s_.lPrintComments && !blank(slot.notes) && y - 30 > yb) {
          y -= 30;
          PARAGRAPH(ps_, slot.notes, fonts_[15], PrintPoint{x + v_.notesLeft, y}, x + C - v_.notesRightInset, 22,
                    yb + 10);
        }
      }
      pageEnd(j, x, yb, r, k, R);
      r += k - 1;
    }
  }

  PrintSurface& ps_;
  const FontTable& fonts_;
  const SheetVariant& v_;
  const SheetGeometry& g_;
  const SheetColumns& columns_;
  const SheetFacts& f_;
  const Settings& s_;
  const ClientLookup& clients_;
  std::vector<int> carry_;
  std::vector<PhoneFlags> phones_;
  int shade_;
  ColumnSettings tagSettings_;
  ClientTableDirectory::Options phoneOptions_;
};

}  // namespace

std::optional<SheetGeometry> sheetGeometry(const PaperSizes& paper, int columns, int lastRow,
                                           const SheetVariant& variant) {
  if (columns < 1 || lastRow < 1 || variant.maxRows < 1) return std::nullopt;
  SheetGeometry g;
  g.columns = columns;
  g.lastRow = lastRow;
  g.PW = paper.right() - paper.left();
  g.Y0 = paper.top() - 300;
  g.N = std::min(lastRow, variant.maxRows);
  g.P = (lastRow + g.N - 1) / g.N;
  g.H = (g.Y0 - 180) / g.N;
  g.G = kBottom + g.N * g.H;
  g.B = g.Y0 - g.G;
  g.C = (g.PW - 40 - 350) / columns;
  g.Tw = g.PW - 40 - columns * g.C;
  return g;
}

std::vector<UnreadableDay> unreadableDaysOf(const SheetColumns& columns) {
  std::vector<UnreadableDay> days;
  for (const ScheduleColumn& c : columns)
    if (c.unreadable) days.push_back({Trim(c.personCode), c.date, {}});
  return days;
}

void tellUnreadablePrinted(const std::vector<UnreadableDay>& days) {
  if (!days.empty()) ALERTBOX(QApplication::activeWindow(), unreadableDaysText(days, "Not Printed"), 1004, "Whistle.Wav");
}

void laySchedule(PrintSurface& ps, const FontTable& fonts, const SheetVariant& variant, const SheetColumns& columns,
                 const SheetFacts& facts, const Settings& s, const ClientLookup& clients) {
  const auto g = sheetGeometry(ps.paperSizes(), static_cast<int>(columns.size()), facts.lastRow, variant);
  if (!g) return;
  SheetRun(ps, fonts, variant, *g, columns, facts, s, clients).run();
}

}  // namespace vt
