/*
 * Turns schedule entries into printed text: splits task notes, builds labels and telephone lines,
 * and places them on a print surface. The sheet printers take a column and row counted from 1,
 * fetch the slot through `sheetSlot`, and look up its client by key. The two name printers return
 * that client so that the telephone printer can use it without a second look-up. Vertical position
 * travels through `y`, which some printers take by reference and leave on their last line, so the
 * order of calls decides the layout. Between calls only the replaceable client look-up and one
 * constant free slot are kept here.
 */
#include "print/sheet_cells.h"

#include "core/xstring.h"
#include "data/client_record.h"
#include "data/coded_lists.h"
#include "print/client_texts.h"
#include "print/text_placement.h"
#include "ui/fields/picture_format.h"

namespace vt {

namespace {

// True for an empty text as well as one of white space only, since neither has a character outside
// the set.
bool blank(std::string_view t) { return t.find_first_not_of(" \t\r\n") == std::string_view::npos; }

std::string_view skipSeparators(std::string_view t) {
  while (!t.empty() && t.front() == kTaskTextSeparator) t.remove_prefix(1);
  return t;
}

}  // namespace

// The marks are searched for anywhere in the key, not just at its start, and a key holding both
// counts as a task because that test comes first. Any other key that is not empty is taken for an
// appointment.
RowKind rowKind(std::string_view key) {
  if (key.empty()) return RowKind::Free;
  if (key.find("%Task") != std::string_view::npos) return RowKind::Task;
  if (key.find("%Break") != std::string_view::npos) return RowKind::Break;
  return RowKind::Appointment;
}

// With | for the separator, "|Call||Bring file|x" gives the title "Call" and the description
// "Bring file"; what follows the description's closing separator is dropped. Notes without a
// separator become the title whole. Leading separators are skipped, so the first text found is
// always the title.
TaskText taskText(std::string_view notes) {
  std::string_view rest = skipSeparators(notes);
  const size_t cut = rest.find(kTaskTextSeparator);
  TaskText t{std::string(rest.substr(0, cut)), {}};
  if (cut != std::string_view::npos) {
    std::string_view d = skipSeparators(rest.substr(cut));
    t.description = std::string(d.substr(0, d.find(kTaskTextSeparator)));
  }
  return t;
}

std::string breakLabelOfKey(std::string_view key, const Settings& s) {
  return lists::breakLabel(s.aDayBreaks, lists::breakPosition(key));
}

std::string timeLabel(const std::vector<std::string>& rowLabels, int row) {
  if (row < 1 || row > static_cast<int>(rowLabels.size())) return {};
  return Left(rowLabels[static_cast<size_t>(row - 1)], 5);
}

std::string phoneLine(std::string_view number, std::string_view picture, std::string_view suffix) {
  // Without this a client lacking a number would print a bare " (Work)".
  if (blank(number)) return {};
  return formatText(number, picture) + std::string(suffix);
}

// Handed out by reference so that a caller can put another look-up in its place, which then serves
// every later call until the reset. The initializer runs only once, so the reset has to assign the
// default again.
ClientLookup& printClientLookup() {
  static ClientLookup lookup = [](std::string_view id) { return findClientRecord(id); };
  return lookup;
}

void resetPrintClientLookup() {
  printClientLookup() = [](std::string_view id) { return findClientRecord(id); };
}

void printTimeLabel(PrintSurface& ps, const FontTable& fonts, const CellBox& box, std::string_view label, int y,
                    int font) {
  PRINTOUTAT(ps, PrintPoint{box.x, y}, label, fonts[font]);
}

void printTaskText(PrintSurface& ps, const FontTable& fonts, const CellBox& box, const TaskText& task, int& y,
                   bool withDescription, size_t wrapWidth) {
  PRINTOUTAT(ps, PrintPoint{box.x, y}, task.title, fonts[2]);
  if (!withDescription || task.description.empty()) return;
  // Empty lines at the end of the wrapped text are removed first, so that y finishes on a line
  // with text.
  std::vector<std::string> lines = wrapLines("(Note: " + task.description + ")", wrapWidth);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  for (size_t i = 0; i < lines.size(); ++i)
    y = PRINTOUTAT(ps, PrintPoint{box.x, i == 0 ? -25 : -11}, lines[i], fonts[10]);
}

std::vector<PhoneText> phoneTexts(const ClientRecord& c, const Settings& s, PhoneLabels labels) {
  struct Number {
    Phone phone;
    const std::string* number;
    const std::string* picture;
    const char* longLabel;
    const char* shortLabel;
  };
  // The pointers refer into the client and the settings, so nothing is copied until a line is
  // built. The cell number has its own picture; the other three share the first.
  const Number numbers[] = {{Phone::Business, &c.busPhone, &s.aPhonePicture[0], " (Work)", " (B)"},
                            {Phone::Home, &c.dayPhone, &s.aPhonePicture[0], " (Home)", " (H)"},
                            {Phone::Cell, &c.cellPhone, &s.aPhonePicture[1], " (Cell)", " (C)"},
                            {Phone::Fax, &c.fax, &s.aPhonePicture[0], " (Fax)", nullptr}};
  std::vector<PhoneText> out;
  for (const Number& n : numbers) {
    const char* label = labels == PhoneLabels::Long ? n.longLabel : n.shortLabel;
    // The fax has no short label, so the short form never yields it. `PRINTPHONENUMBERS` relies on
    // this: its flags have three places, and the fax would index a fourth.
    if (!label) continue;
    std::string line = phoneLine(*n.number, *n.picture, label);
    if (!line.empty()) out.push_back({n.phone, std::move(line)});
  }
  return out;
}

int printPhoneLines(PrintSurface& ps, const FontTable& fonts, const CellBox& box, const ClientRecord& c,
                    const Settings& s, int& y, int gap, bool withFax) {
  const int right = box.x + box.width;
  int printed = 0;
  for (const PhoneText& p : phoneTexts(c, s, PhoneLabels::Long)) {
    if (!withFax && p.phone == Phone::Fax) continue;
    // The gap goes in as the vertical position, and the returned y is kept; when every number is
    // blank or left out, y stays as the caller gave it.
    y = PRINTOUTAT(ps, PrintPoint{right, gap}, p.text, fonts[8], -1);
    ++printed;
  }
  return printed;
}

// Returns a reference, into the columns or to a shared free slot, so a result is valid only while
// the columns live unchanged. Both indexes are checked, as a column may hold fewer rows than the
// grid.
const SlotRecord& sheetSlot(const SheetColumns& columns, int row, int column) {
  static const SlotRecord kFree;
  if (column < 1 || column > static_cast<int>(columns.size())) return kFree;
  const std::vector<SlotRecord>& rows = columns[static_cast<size_t>(column - 1)].rows;
  if (row < 1 || row > static_cast<int>(rows.size())) return kFree;
  return rows[static_cast<size_t>(row - 1)];
}

namespace {

// The sheets' own text placement: never turned, centred by the form's rule.
int sheetText(PrintSurface& ps, PrintPoint pos, std::string_view text, const std::optional<PrintFont>& font,
              const SheetCellForm& form, int justification = 1) {
  return PRINTOUTAT(ps, pos, text, font, justification, 0, form.centring);
}

}  // namespace

std::optional<ClientRecord> PRINTCLIENTNAME(const SheetColumns& columns, int row, int nDay, PrintSurface& ps,
                                            const FontTable& fonts, int width, int y, int x,
                                            const ClientLookup& clients, const SheetCellForm& form) {
  const std::string& key = sheetSlot(columns, row, nDay).key;
  std::optional<ClientRecord> client = clients ? clients(key) : std::nullopt;
  std::string name = client ? lastNameFirst(client->firstName, client->lastName) : std::string();
  // With a width of 300 and the default margin of 40, a name 260 wide stays full and one of 261 is
  // shortened.
  if (PRINTWIDTH(name, ps, fonts[6]) > width - form.shortNameBelow && client)
    name = lastNameFirst(client->firstName, client->lastName, true);
  sheetText(ps, PrintPoint{x + 15, y}, name, std::nullopt, form);
  return client;
}

std::optional<ClientRecord> PRINTNAMEANDTYPE(const SheetColumns& columns, int row, int nDay, PrintSurface& ps,
                                             const FontTable& fonts, int width, int y, int x,
                                             const ClientLookup& clients, const Settings& s,
                                             const SheetCellForm& form) {
  const SlotRecord& slot = sheetSlot(columns, row, nDay);
  std::optional<ClientRecord> client = clients ? clients(slot.key) : std::nullopt;
  const std::string full = client ? lastNameFirst(client->firstName, client->lastName) : std::string();
  const std::string brief = client ? lastNameFirst(client->firstName, client->lastName, true) : std::string();
  const std::string type = lists::apptTypeName(s.aApptTypeList, slot.typeIndex);
  const int fullWidth = PRINTWIDTH(full, ps, fonts[6]);
  const int briefWidth = PRINTWIDTH(brief, ps, fonts[6]);
  const int typeWidth = PRINTWIDTH(type, ps, fonts[9]);
  // Starts from the short name with the type, the case left when neither branch below applies. In
  // a width of 300 the pair may take 255: a full name of 200 and a type of 80 do not fit, but a
  // short name of 120 does.
  const std::string* name = &brief;
  bool withType = true;
  if (fullWidth + typeWidth <= width - 45) {
    name = &full;
  } else if (briefWidth + typeWidth > width - 45) {
    // Dropping the type frees room, so the full name may return. In a width of 300, a short name
    // of 180 with a type of 80 is too wide, yet a full name of 200 is within 265 and prints alone.
    withType = false;
    if (fullWidth <= width - 35) name = &full;
  }
  sheetText(ps, PrintPoint{x + 15, y}, *name, fonts[6], form);
  if (withType) sheetText(ps, PrintPoint{x + width - 20, y}, type, fonts[9], form, -1);
  return client;
}

void PRINTPHONENUMBERS(PhoneFlags& flags, PrintSurface& ps, int& y, int x, int bottom, const FontTable& fonts,
                       const std::optional<ClientRecord>& client, const Settings& s, const SheetCellForm& form) {
  if (!s.Print_Phone_Numbers) return;
  const int step = PRINTHEIGHT(ps, fonts[16]) + 5;
  if (!client) return;
  for (const PhoneText& p : phoneTexts(*client, s, PhoneLabels::Short)) {
    bool& still = flags[static_cast<size_t>(p.phone)];
    if (!still) continue;
    // Leaving here keeps the remaining flags set, so a later call with the same flags prints those
    // numbers. With a step of 35, a bottom of 75 and y at 145, lines go to 110 and 75, and the
    // third number waits.
    if (y - step < bottom) break;  // the rest cannot fit either
    y -= step;
    sheetText(ps, PrintPoint{x + 20, y}, p.text, fonts[16], form);
    still = false;
  }
}

// Nothing records how much of a description was printed, so a continued part writes the title and
// starts the description again from its beginning.
void PRINTTASKTEXT(PrintSurface& ps, std::string_view notes, int x, int& y, int bottom, int width,
                   const FontTable& fonts, bool continued, const Settings& s, const SheetCellForm& form) {
  const TaskText task = taskText(notes);
  y -= 40;
  if (continued) sheetText(ps, PrintPoint{x + 10, y}, std::string(1, kCarriedOverMark), fonts[14], form);
  // The title moves right when continued to leave room for the mark before it.
  sheetText(ps, PrintPoint{continued ? x + 45 : x + 20, y}, task.title, fonts[6], form);
  if (!s.lPrintComments || task.description.empty()) return;
  y -= 30;
  y = PARAGRAPH(ps, task.description, fonts[15], PrintPoint{x + 20, y}, x + width - form.descriptionRightInset, 22,
                bottom + 10);
}

void PRINTCENTERBREAK(PrintSurface& ps, int x, int width, int top, int bottom, const SheetColumns& columns, int row,
                      int nDay, const FontTable& fonts, bool continued, const Settings& s,
                      const SheetCellForm& form) {
  const std::string label = breakLabelOfKey(sheetSlot(columns, row, nDay).key, s);
  const int h = PRINTHEIGHT(ps, fonts[14], label);
  if (continued) sheetText(ps, PrintPoint{x + 10, top - 40}, std::string(1, kCarriedOverMark), fonts[14], form);
  // The text is lowered by half its height from the middle of the box: with top 400, bottom 200
  // and height 30 it goes to 285.
  sheetText(ps, PrintPoint{x + width / 2, bottom + (top - bottom) / 2 - h / 2}, label, fonts[13], form, 0);
}

void printBookedBy(PrintSurface& ps, const FontTable& fonts, const CellBox& box, std::string_view stamp,
                   const Settings& s, int y) {
  PRINTOUTAT(ps, PrintPoint{box.x + box.width, y}, "Booked By " + BOOKEDBYTEXT(stamp, s), fonts[9], -1);
}

}  // namespace vt
