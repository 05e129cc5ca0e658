#include "print/sheet_cells.h"

#include "core/xstring.h"
#include "data/coded_lists.h"
#include "print/client_texts.h"
#include "print/text_placement.h"
#include "ui/fields/picture_format.h"

namespace vt {

namespace {

bool blank(std::string_view t) { return t.find_first_not_of(" \t\r\n") == std::string_view::npos; }

std::string_view skipSeparators(std::string_view t) {
  while (!t.empty() && t.front() == kTaskTextSeparator) t.remove_prefix(1);
  return t;
}

}  // namespace

RowKind rowKind(std::string_view key) {
  if (key.empty()) return RowKind::Free;
  if (key.find("%Task") != std::string_view::npos) return RowKind::Task;
  if (key.find("%Break") != std::string_view::npos) return RowKind::Break;
  return RowKind::Appointment;
}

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
  if (blank(number)) return {};
  return formatText(number, picture) + std::string(suffix);
}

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
  std::vector<std::string> lines = wrapLines("(Note: " + task.description + ")", wrapWidth);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  for (size_t i = 0; i < lines.size(); ++i)
    y = PRINTOUTAT(ps, PrintPoint{box.x, i == 0 ? -25 : -11}, lines[i], fonts[10]);
}

int printPhoneLines(PrintSurface& ps, const FontTable& fonts, const CellBox& box, const ClientRecord& c,
                    const Settings& s, int& y, int gap, bool withFax) {
  const int right = box.x + box.width;
  struct Phone {
    const std::string* number;
    const std::string* picture;
    const char* suffix;
  };
  const Phone phones[] = {{&c.busPhone, &s.aPhonePicture[0], " (Work)"},
                          {&c.dayPhone, &s.aPhonePicture[0], " (Home)"},
                          {&c.cellPhone, &s.aPhonePicture[1], " (Cell)"},
                          {&c.fax, &s.aPhonePicture[0], " (Fax)"}};
  int printed = 0;
  for (const Phone& p : phones) {
    if (!withFax && p.number == &c.fax) continue;
    const std::string line = phoneLine(*p.number, *p.picture, p.suffix);
    if (line.empty()) continue;
    y = PRINTOUTAT(ps, PrintPoint{right, gap}, line, fonts[8], -1);
    ++printed;
  }
  return printed;
}

void printBookedBy(PrintSurface& ps, const FontTable& fonts, const CellBox& box, std::string_view stamp,
                   const Settings& s, int y) {
  PRINTOUTAT(ps, PrintPoint{box.x + box.width, y}, "Booked By " + BOOKEDBYTEXT(stamp, s), fonts[9], -1);
}

}  // namespace vt
