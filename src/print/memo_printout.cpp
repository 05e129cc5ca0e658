#include "print/memo_printout.h"

#include "app/settings.h"
#include "print/print_job.h"
#include "print/report_fonts.h"
#include "ui/common/memo_commands.h"

namespace vt {

void printMemoLines(const std::vector<std::string>& lines) {
  PresentationSpace ps = STARTPRINTER();
  if (!ps) return;
  const PaperSizes size = ps->paperSizes();
  ps->setFont(CREATEFONT(*ps, "Arial", 10, false, false));
  int page = 1;
  for (const PrintedLine& line :
       memoPrintLayout(lines, size.top(), size.bottom(), settings().nTopMarginOffset)) {
    for (; page < line.page; ++page) ps->newPage();
    ps->drawText({line.x, line.y}, line.text);
  }
  CLOSEPRINTER(ps);
}

void installMemoPrinter() { memoPrinter() = printMemoLines; }

}  // namespace vt
