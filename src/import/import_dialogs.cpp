#include "import/import_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <memory>
#include <optional>

#include "app/debug_console.h"
#include "app/services.h"
#include "app/settings.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/background_threads.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "platform/gui/browse.h"
#include "platform/gui/colors.h"
#include "platform/gui/events.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "platform/gui/widgets.h"
#include "platform/tables/work_area.h"
#include "text/format.h"
#include "ui/common/current_view.h"
#include "ui/common/message_boxes.h"
#include "ui/common/notices.h"
#include "ui/common/progress_bar.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"

namespace vt {

namespace {

// The table-shape flags: unknown until the first import of the run looks at the client table.
std::optional<bool>& lIsComments() {
  static std::optional<bool> flag;
  return flag;
}
std::optional<bool>& lIsPrefPhone() {
  static std::optional<bool> flag;
  return flag;
}

// A long path shown as its beginning, "..." and its file name.
std::string shortPath(const std::string& path) {
  if (path.size() <= 36) return path;
  const size_t first = path.find_first_of("/\\", 1);
  const size_t last = path.find_last_of("/\\");
  if (first == std::string::npos || last <= first) return path;
  return path.substr(0, first + 1) + "..." + path.substr(last);
}

// The entry of a drop-down whose text stands in its entry field; -1 when none does.
int selectedEntry(const QComboBox* box) {
  return box->findText(box->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
}

}  // namespace

std::function<std::string(QWidget*, const std::string&)>& importFileChooser() {
  static std::function<std::string(QWidget*, const std::string&)> chooser =
      [](QWidget* owner, const std::string& title) {
        QFileDialog dialog(owner, toQt(title));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters({"CSV Export Files (*.CSV *.csv)", "Text Files (*.TXT *.txt)"});
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::string();
        return dialog.selectedFiles().front().toStdString();
      };
  return chooser;
}

void resetImportTableShape() {
  lIsComments().reset();
  lIsPrefPhone().reset();
}

// ---- the Append/Overwrite question ----

int IMPORTMETHOD(int& answer, QWidget* owner, std::string_view title) {
  const Size size{365, std::max(140, 12 * 2 + 75)};
  Dialog box(owner, CENTERPOS(size, desktopSize()), size, " " + std::string(title));
  box.setObjectName("ImportMethod");
  box.onClose = [&] {
    CLICK();
    answer = 3;
  };
  QWidget* frame = whiteFrame(&box, {10, (size.h - 113) / 2}, {86, 96});
  QLabel* picture = makePictureStatic(frame, {3, 3}, {80, 84}, st::kBitmap, 3001);
  setBackground(picture, clr::kWhite);
  QWidget* text = messageText(&box, {108, 50}, {237, 40},
                             "Do You Want to Append Records or" + CRLF() + "Overwrite the Existing Database?",
                             st::kCenter | st::kVCenter | st::kWordBreak, "10.Arial Bold", clr::kDarkRed);
  setBackground(text, clr::kWhite);
  text->setObjectName("oText");
  const char* captions[] = {"Append", "Overwrite", "Cancel"};
  QPushButton* buttons[3];
  for (int n = 1; n <= 3; ++n) {
    buttons[n - 1] = makePushButton(&box, {110 + 80 * (n - 1), 18}, {70, 25}, captions[n - 1], [&answer, n] {
      CLICK();
      answer = n;
    });
    buttons[n - 1]->setFocusPolicy(Qt::StrongFocus);
  }
  playSoundIfOn("Ahem.Wav");
  QPointer<QWidget> focusBefore = QApplication::focusWidget();
  box.setWindowModality(Qt::ApplicationModal);
  box.show();
  buttons[2]->setFocus();
  EventLoop loop(&box);
  while (answer == 0) {
    AppEvent e = loop.next();
    if (e.number == ev::kKeyboard) {
      QWidget* focus = box.focusWidget();
      const auto at = std::find(std::begin(buttons), std::end(buttons), focus);
      if (at != std::end(buttons)) {
        // The arrow keys move among the three buttons, as one keyboard group.
        const long k = e.mp1;
        if (k == key::kLeft || k == key::kUp || k == key::kRight || k == key::kDown) {
          const int step = k == key::kLeft || k == key::kUp ? 2 : 1;
          buttons[(at - std::begin(buttons) + step) % 3]->setFocus();
          continue;
        }
        if (k == key::kEsc || k == key::kEnter || (k >= 32 && k < 256)) {
          KEYHANDLER(static_cast<int>(k), focus);
          continue;
        }
      } else if (e.mp1 == key::kEsc) {
        postAppEvent(ev::kClose, 0, &box);
        continue;
      }
    }
    EventLoop::handle(e);
  }
  box.setWindowModality(Qt::NonModal);
  box.hide();
  giveFocus(focusBefore);
  return answer;
}

// ---- the run with its progress window ----

void runCsvImport(const ImportContext& ctx, const std::string& fileName, CsvFile& file) {
  const Settings& s = settings();
  QPointer<QWidget> focusBefore = QApplication::focusWidget();
  int answer = 0;
  if (IMPORTMETHOD(answer, focusBefore, "Import " + s.cClientLabel + " Data") == 3) return;
  const ImportMethod method = answer == 1 ? ImportMethod::Append : ImportMethod::Overwrite;

  const Size size{400, 130};
  auto box = std::make_unique<Dialog>(focusBefore, CENTERPOS(size, desktopSize()), size,
                                      (method == ImportMethod::Append ? "  Appending/Updating " : "  Importing/Overwriting ") +
                                          s.cClientLabel + " Data...");
  box->setObjectName("ImportProgress");
  box->setCloseBox(false);
  QWidget* frame = whiteFrame(box.get(), {10, 15}, {80, 84});
  makePictureStatic(frame, {2, 3}, {76, 73}, st::kBitmap, 3004);
  QWidget* text = messageText(box.get(), {100, 50}, {size.w - 120, 35},
                             "Importing " + s.cClientLabel + " Information from" + CRLF() + fileName,
                             st::kCenter | st::kVCenter | st::kWordBreak, "10.ArialBold", clr::kDarkRed);
  text->setObjectName("oText");
  auto* bar = new ProgressBar(box.get(), nullptr, {110, 20}, {260, 17});
  bar->color = clr::kDarkRed;
  bar->minimum(1);
  bar->maximum(std::max(file.lineCount() - 1, 1));
  box->setWindowModality(Qt::ApplicationModal);
  box->show();
  bar->create();
  box->setFocus();

  const ImportResult result =
      IMPORTDATA(ctx, fileName, file, method,
                 {[bar](int maximum) { bar->maximum(std::max(maximum, 1)); }, [bar] { bar->increment(); }});
  setStaticText(text, result.message);
  QApplication::processEvents();
  for (const std::string& p : result.problems) DEBUG("Import: " + p);

  bar->destroy();
  box->setWindowModality(Qt::NonModal);
  box->hide();
  box.reset();
  giveFocus(focusBefore);

  switch (result.status) {
    case ImportResult::Status::TableInUse:
      ERRORMESSAGE(s.cClientLabel + " File is in Use!");
      break;
    case ImportResult::Status::WriteFailed:
      ALERTBOX(focusBefore, "The import stopped: a " + s.cClientLabel + " record could not be written (" +
                                result.failure + ").|The " + s.cClientLabel + " table as it was before the import is in|" +
                                result.safetyCopy);
      break;
    case ImportResult::Status::Done:
      break;
  }
  if (result.refused > 0) {
    std::string text2 = importCount(result.refused) + " " + s.cClientLabel + " Record" + (result.refused == 1 ? "" : "s") +
                        " could not be imported:";
    int shown = 0;
    for (const std::string& p : result.problems)
      if (p.find("skipped") == std::string::npos && shown++ < 5) text2 += "|" + p;
    ALERTBOX(focusBefore, text2);
  }
}

// ---- the file choice and the mapping dialog ----

void IMPORTCSVFILE(QWidget*) {
  const Settings& s = settings();
  QPointer<QWidget> focusBefore = QApplication::focusWidget();
  const std::string inUse = s.cClientLabel + " File is in Use!";
  tables::WorkArea* clients = dataTables().find(kClientAlias);
  if (!clients || !clients->flock()) {
    ERRORMESSAGE(inUse);
    return;
  }
  if (!lIsComments()) lIsComments() = clients->fieldIndex("Comments") >= 0;
  if (!lIsPrefPhone()) lIsPrefPhone() = clients->fieldIndex("PrefPhone") >= 0;

  BackgroundThreadsStopped paused;
  const std::string path = importFileChooser()(focusBefore, " Import " + s.cClientLabel + " Data");
  clients = dataTables().find(kClientAlias);
  if (path.empty() || !clients) {
    if (clients) clients->unlock();
    return;
  }
  clients->setOrder("ClientCode");
  CsvFile file;
  std::string error;
  if (!file.open(path, CsvEncoding::Detect, &error)) {
    // A file that cannot be read ends the import as if none had been chosen.
    clients->unlock();
    ALERTBOX(focusBefore, "The File " + path + " Could Not Be Opened");
    return;
  }
  std::vector<std::string> columns;
  READCSVLINE(file, columns);

  const bool prefPhone = *lIsPrefPhone();
  const std::vector<ImportTarget> rows = importFieldMap(s, prefPhone);
  const std::vector<int> chosen = chooseImportColumns(rows, columns);
  const bool custom = s.nClientFields > 0;

  const int W = 400;
  const int spouseLess = s.Show_Spouse_Data ? 0 : 25 * std::max(0, 3 - static_cast<int>(s.aSpouseFields.size()));
  const int H = 640 + (prefPhone ? 25 : 0) - spouseLess;
  Dialog box(focusBefore, CENTERPOS({W, H}, desktopSize()), {W, H},
             "  Import " + s.cClientLabel + " Data from CSV File");
  box.setObjectName("ImportCsvFile");
  setFontName(&box, "8.Arial");
  QWidget* nameFrame = makeStatic(&box, {8, H - 74}, {W - 25, 39}, st::kGroupBox);
  messageText(nameFrame, {2, 2}, {W - 34, 25}, shortPath(path), st::kCenter | st::kVCenter, "10.Arial Bold",
             clr::kDarkRed)
      ->setObjectName("oFileName");

  QWidget* page1 = nullptr;
  QWidget* page2 = nullptr;
  QTabWidget* tabs = nullptr;
  int pageHeight = H - 124;
  if (!custom) {
    page1 = makeStatic(&box, {8, 50}, {W - 25, pageHeight}, st::kGroupBox);
  } else {
    pageHeight = H - 130;
    tabs = new QTabWidget(&box);
    setPosAndSize(tabs, {8, 50}, {W - 25, pageHeight});
    page1 = new QWidget;
    page2 = new QWidget;
    tabs->addTab(page1, toQt("Standard " + s.cClientLabel + " Fields"));
    tabs->addTab(page2, toQt("Custom " + s.cClientLabel + " Fields"));
    tabs->show();
    // The pages' height is known only once the tab row is: the rows are placed from it.
    pageHeight -= tabs->tabBar()->sizeHint().height() + 2;
    page1->resize(W - 29, pageHeight);
    page2->resize(W - 29, pageHeight);
  }

  std::vector<QComboBox*> combos;
  int R1 = pageHeight - 35;
  int R2 = pageHeight - 35;
  const QString doNotMap = toQt("\xFA Do Not Map Field \xFA");
  for (size_t i = 0; i < rows.size(); ++i) {
    const ImportTarget& row = rows[i];
    QWidget* page = row.customPosition > 0 && page2 ? page2 : page1;
    int& R = page == page1 ? R1 : R2;
    R -= 25;
    messageText(page, {10, R}, {140, 20}, row.caption + ":", st::kRight | st::kVCenter, "10.Arial", clr::kDarkBlue);
    auto* combo = new QComboBox(page);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItem(doNotMap);
    for (const std::string& c : columns) combo->addItem(toQt(c));
    combo->setCurrentIndex(chosen[i]);
    combo->setProperty("accepted", toQt(row.accepted));
    combo->setObjectName(QString("oTarget%1").arg(row.target));
    setForeground(combo, clr::kDarkRed);
    setPosAndSize(combo, {155, R}, {185, 20});
    combo->show();
    combos.push_back(combo);
  }
  if (page2 && R2 > 34) makeStatic(page2, {20, 20}, {page2->width() - 40, R2 - 30}, st::kGroupBox);

  bool lGetNextEvent = true;
  bool IsCancelled = false;
  QPushButton* accept = makePushButton(&box, {12, 10}, {60, 25}, "~Accept", [&] {
    CLICK();
    lGetNextEvent = false;
    DING();
  });
  accept->setToolTip("Accept Data Mappings");
  accept->setObjectName("oAcceptButton");
  QPushButton* cancel = makePushButton(&box, {77, 10}, {60, 25}, "~Cancel", [&] {
    CLICK();
    lGetNextEvent = false;
    IsCancelled = true;
  });
  cancel->setToolTip("Cancel Data Import");
  cancel->setObjectName("oCancelButton");
  box.onClose = [&] {
    CLICK();
    lGetNextEvent = false;
    IsCancelled = true;
  };
  if (tabs)
    QObject::connect(tabs, &QTabWidget::currentChanged, &box, [&](int index) {
      CLICK();
      if (index == 0 && !combos.empty()) combos.front()->setFocus();
      if (index == 1)
        for (size_t i = 0; i < rows.size(); ++i)
          if (rows[i].customPosition > 0) {
            combos[i]->setFocus();
            break;
          }
    });

  // The Accept check watches target 1 (and target 2 unless company names are allowed); every
  // other drop-down left empty falls back on "Do Not Map Field".
  const auto watched = [&](size_t i) { return rows[i].target == 1 || (rows[i].target == 2 && !s.Allow_Company_Names); };
  const auto acceptStatus = [&] {
    bool ok = true;
    for (size_t i = 0; i < rows.size(); ++i)
      if (watched(i) && selectedEntry(combos[i]) < 0) ok = false;
    accept->setEnabled(ok);
  };
  QObject::connect(qApp, &QApplication::focusChanged, &box, [&](QWidget* old, QWidget*) {
    for (size_t i = 0; i < combos.size(); ++i) {
      if (!old || (old != combos[i] && old != combos[i]->lineEdit())) continue;
      if (watched(i))
        acceptStatus();
      else if (combos[i]->currentText().isEmpty())
        combos[i]->setCurrentIndex(0);
    }
  });
  acceptStatus();

  box.setWindowModality(Qt::ApplicationModal);
  box.show();
  if (!combos.empty()) combos.front()->setFocus();
  DING();
  {
    EventLoop loop(&box);
    while (lGetNextEvent) {
      AppEvent e = loop.next();
      if (e.number == ev::kKeyboard) {
        if (e.mp1 == ALT("C") || e.mp1 == 'c' || e.mp1 == 'C') {
          PRESSBUTTON(cancel);
          continue;
        }
        if (e.mp1 == ALT("A") || e.mp1 == 'a' || e.mp1 == 'A') {
          PRESSBUTTON(accept);
          continue;
        }
      }
      EventLoop::handle(e);
    }
  }
  QObject::disconnect(qApp, &QApplication::focusChanged, &box, nullptr);
  box.setWindowModality(Qt::NonModal);

  if (!IsCancelled) {
    ImportContext ctx;
    std::vector<int> columnsChosen;
    // A drop-down whose entry field names no entry counts as not mapped.
    for (QComboBox* c : combos) columnsChosen.push_back(std::max(selectedEntry(c), 0));
    ctx.setColumns(rows, columnsChosen);
    ctx.lIsComments = *lIsComments();
    ctx.lIsPrefPhone = prefPhone;
    box.hide();
    runCsvImport(ctx, path, file);
  }
  box.hide();
  giveFocus(focusBefore);
  OPENSYSTEMDATAFILES(false);
  if (auto* browse = dynamic_cast<Browse*>(CURRENTBROWSER())) browse->refreshAll();
  GONG();
}

}  // namespace vt
