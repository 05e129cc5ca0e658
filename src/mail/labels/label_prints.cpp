#include "mail/labels/label_prints.h"

#include <QApplication>

#include "app/services.h"
#include "app/settings.h"
#include "data/auto_refresh.h"
#include "data/background_threads.h"
#include "data/client_record.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "mail/labels/birthday_file.h"
#include "mail/labels/label_layout.h"
#include "platform/gui/file_dialogs.h"
#include "print/print_job.h"
#include "print/report_fonts.h"
#include "ui/common/sound_cues.h"

namespace vt::labels {

void drawClientLabelSheet(PrintSurface& ps, const LabelData& label) {
  const Settings& s = settings();
  const int top = labelTop(ps.paperSizes(), s);
  const PrintFont bold = CREATEFONT(ps, "Verdana", 10, true);
  const PrintFont regular = CREATEFONT(ps, "Verdana", 10);
  const PrintPoint offset = labelOffset(s);
  for (int k = 0; k < kLabelRows * kLabelColumns; ++k) drawLabel(ps, labelCell(k, top), label, offset, bold, regular);
}

std::function<bool()>& labelClientLookup() {
  static std::function<bool()> lookup = [] { return false; };
  return lookup;
}

void PRINTONECLIENTLABEL() {
  AUTOREFRESHPAUSE();
  AUTOEXCHANGESTOP();
  struct Resume {
    ~Resume() {
      AUTOREFRESHRESUME();
      AUTOEXCHANGESTART();
    }
  } resume;
  if (!labelClientLookup() || !labelClientLookup()()) return;
  std::optional<ClientRecord> client = currentClientRecord();
  if (!client) return;
  PresentationSpace job = STARTPRINTER();
  if (!job) {
    PRINTINGICON(false);
    return;
  }
  drawClientLabelSheet(*job, CLIENTLABELDATA(*client, settings()));
  if (CLOSEPRINTER(job)) DING();
}

void BIRTHDAYREMINDERS() {
  QWidget* owner = QApplication::activeWindow();
  const int month = birthdayMonth(Date::today());
  const std::string name = birthdayMonthName(month);
  const std::string title = "  Generate a " + settings().cClientLabel + " Birthday Merge File for " + name + "...";
  std::optional<std::filesystem::path> chosen =
      saveFileDialog(owner, {title, "Text", "*.Txt", "Txt"});
  if (!chosen || chosen->empty()) return;
  std::error_code ec;
  if (std::filesystem::exists(*chosen, ec) && !ISCONFIRMED(nullptr, "Overwrite Existing File?", 3001, "Ahew.Wav"))
    return;
  if (!writeBirthdayFile(*chosen, month)) {
    ALERTBOX(owner, "Could Not Create File|" + chosen->string());
    return;
  }
  DING();
}

}  // namespace vt::labels
