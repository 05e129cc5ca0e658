/*
 * Runs the two menu actions from the user's choice to the closing sound: a full sheet of one
 * client's label, and the birthday merge file with its progress window. Both lean on scope
 * objects, so that the threads resume and the window closes on every way out. The client look-up
 * and the closing pause are replaceable functions, reached by reference.
 */
#include "mail/labels/label_prints.h"

#include <QLabel>
#include <QPointer>
#include <algorithm>
#include <memory>

#include "app/services.h"
#include "app/settings.h"
#include "data/auto_refresh.h"
#include "data/background_threads.h"
#include "data/client_record.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "mail/labels/birthday_file.h"
#include "mail/labels/label_layout.h"
#include "platform/gui/colors.h"
#include "platform/gui/file_dialogs.h"
#include "platform/gui/widgets.h"
#include "print/print_job.h"
#include "print/report_fonts.h"
#include "ui/common/current_view.h"
#include "ui/common/message_boxes.h"
#include "ui/common/notices.h"
#include "ui/common/progress_bar.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"

namespace vt::labels {

void drawClientLabelSheet(PrintSurface& ps, const LabelData& label) {
  const Settings& s = settings();
  const int top = labelTop(ps.paperSizes(), s);
  const PrintFont bold = CREATEFONT(ps, "Verdana", 10, true);
  const PrintFont regular = CREATEFONT(ps, "Verdana", 10);
  // Taken once for the sheet, as each call also writes a debug trace.
  const PrintPoint offset = labelOffset(s);
  for (int k = 0; k < kLabelRows * kLabelColumns; ++k) drawLabel(ps, labelCell(k, top), label, offset, bold, regular);
}

std::function<bool()>& labelClientLookup() {
  // Callers replace the look-up by assigning to the returned reference; the static is built at the
  // first call.
  static std::function<bool()> lookup = [] { return false; };
  return lookup;
}

void PRINTONECLIENTLABEL() {
  AUTOREFRESHPAUSE();
  AUTOEXCHANGESTOP();
  // Set up after both calls above, so each return below resumes the refresh first and then the
  // exchange.
  struct Resume {
    ~Resume() {
      AUTOREFRESHRESUME();
      AUTOEXCHANGESTART();
    }
  } resume;
  // The first test guards against an emptied function, whose call would throw.
  if (!labelClientLookup() || !labelClientLookup()()) return;
  std::optional<ClientRecord> client = currentClientRecord();
  if (!client) return;
  PresentationSpace job = STARTPRINTER();
  if (!job) {
    // This way out never reaches CLOSEPRINTER, so the icon is switched off here.
    PRINTINGICON(false);
    return;
  }
  drawClientLabelSheet(*job, CLIENTLABELDATA(*client, settings()));
  // The ding depends on the job's closing, so a job that fails to close stays silent.
  if (CLOSEPRINTER(job)) DING();
}

std::function<void(int hundredths)>& birthdayPause() {
  static std::function<void(int)> pause = [](int hundredths) { pauseWithoutInput(hundredths); };
  return pause;
}

namespace {

// The small window that shows the scan: the title of the save dialog, a picture, the message and
// the bar over the client table's records. Fixed, without a close box, application-modal.
struct BirthdayWindow {
  // Owns the window. `message` and `bar` point to controls placed on its drawing area and must not
  // be used after it is gone.
  std::unique_ptr<Dialog> box;
  QWidget* message = nullptr;
  ProgressBar* bar = nullptr;

  BirthdayWindow(QWidget* owner, const std::string& title, const std::string& monthName, long records) {
    const Size size{400, 120};
    box = std::make_unique<Dialog>(owner, CENTERPOS(size, desktopSize()), size, title);
    box->setObjectName("BirthdayFileWindow");
    box->setCloseBox(false);
    box->setModalState(2);
    QWidget* area = box->drawingArea();
    // The frame stands 10 from the left, centred in the height, so that all of it shows on the
    // drawing area; the picture is fitted into its place inside.
    const Size inner = clientSizeOf(size);
    QWidget* frame = makeStatic(area, {10, std::max(0, (inner.h - 84) / 2)}, {84, 84}, st::kGroupBox);
    QLabel* picture = makePictureStatic(frame, {2, 3}, {78, 72}, st::kBitmap, 3012);
    picture->setPixmap(picture->pixmap().scaled(78, 72, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->setAlignment(Qt::AlignCenter);
    message = messageText(area, {100, 50}, {280, 30}, "  Generating Birthday File for " + monthName + "...",
                          st::kCenter | st::kVCenter, "10.ArialBold", clr::kDarkRed);
    message->setObjectName("BirthdayFileMessage");
    bar = new ProgressBar(area, box.get(), {120, 25}, {240, 17}, false);
    bar->setObjectName("BirthdayFileProgress");
    bar->color = clr::kDarkBlue;
    bar->minimum(1);
    // At least 1, so that an empty table does not put the maximum below the minimum.
    bar->maximum(double(std::max(records, 1L)));
    bar->current(1);
    box->show();
    bar->create();
    box->setFocus();
  }
  ~BirthdayWindow() {
    // The bar goes first, while the window it was built on still exists; `box` is deleted after
    // this body.
    bar->destroy();
    box->hide();
  }
};

}  // namespace

void BIRTHDAYREMINDERS() {
  // Turns null if the owner is destroyed while the dialogs or the scan run, hence the test before
  // the focus is given back.
  QPointer<QWidget> owner = CURRENTWINDOW();
  const int month = birthdayMonth(Date::today());
  const std::string name = birthdayMonthName(month);
  const std::string title = "  Generate a " + settings().cClientLabel + " Birthday Merge File for " + name + "...";
  std::optional<std::filesystem::path> chosen =
      saveFileDialog(owner, {title, "Text", "*.Txt", "Txt"}, name + " Birthday File");
  // No path, or an empty one, ends the action before anything is written.
  if (!chosen || chosen->empty()) return;
  if (!mayWriteChosenFile(owner, *chosen, "Overwrite Existing File?")) return;
  // Serves just the bar's range here, with 1 standing in when the table is not found;
  // writeBirthdayFile finds the table again itself.
  tables::WorkArea* clients = dataTables().find(kClientAlias);
  bool written = false;
  {
    BirthdayWindow window(owner, title, name, clients ? static_cast<long>(clients->recCount()) : 1L);
    ProgressBar* bar = window.bar;
    // Copies the bar's pointer, which stays valid because `window` outlives this call.
    written = writeBirthdayFile(*chosen, month, [bar] { bar->increment(); });
    if (written) {
      setStaticText(window.message, "Done!");
      DING();
      // 300 hundredths are three seconds. The pause lies inside the block because the window
      // closes at its end.
      birthdayPause()(300);
    }
  }
  if (owner) giveFocus(owner);
  // Told after the block, when the application-modal progress window is gone.
  if (!written) ALERTBOX(owner, "Could Not Create File|" + chosen->string());
}

}  // namespace vt::labels
