#include "import/import_dialogs.h"
#include "import/import_report.h"

#include "import/dbase_import.h"
#include "platform/gui/file_dialogs.h"
#include "import/lacerte_import.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QEventLoop>
#include <QTimer>

#include <filesystem>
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

// Where the mapping dialog puts its parts, and what it is called.
struct MappingLayout {
  int height = 640;
  std::string title;
  std::string objectName;
  bool customPage = false;  // the custom client fields on a second tab page
  int nameFrameDrop = 74;   // the file-name frame stands this far below the top
  int rowsY = 50;           // the rows' frame: its bottom, and its height less than the window's
  int rowsLess = 124;
  int firstRowDrop = 35;    // the first row stands 25 lower than this below the frame's top
};

// MAPFIELD: one row of the mapping dialog on `page`, the row position R lowered by 25 first: the
// target's caption and its drop-down of the source's columns, the entry `chosen` selected (0: "Do
// Not Map Field"). The drop-down keeps the row's accepted names.
QComboBox* MAPFIELD(const ImportTarget& row, QWidget* page, int& R, const std::vector<std::string>& columns,
                    int chosen) {
  R -= 25;
  messageText(page, {10, R}, {140, 20}, row.caption + ":", st::kRight | st::kVCenter, "10.Arial", clr::kDarkBlue);
  auto* combo = new QComboBox(page);
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->addItem(toQt("\xFA Do Not Map Field \xFA"));
  for (const std::string& c : columns) combo->addItem(toQt(c));
  combo->setCurrentIndex(chosen);
  combo->setProperty("accepted", toQt(row.accepted));
  combo->setObjectName(QString("oTarget%1").arg(row.target));
  setForeground(combo, clr::kDarkRed);
  setPosAndSize(combo, {155, R}, {185, 20});
  combo->show();
  return combo;
}

// The mapping dialog: one row per target with its drop-down of the source's columns, each
// preselected with `chosen`; the columns chosen when the user accepts, nothing when cancelled
// (Cancel, c, Alt+C, the close box). A drop-down whose entry field names no entry counts as not
// mapped.
std::optional<std::vector<int>> mapColumns(const MappingLayout& layout, const std::vector<ImportTarget>& rows,
                                           const std::vector<int>& chosen, const std::vector<std::string>& columns,
                                           const std::string& path, QWidget* focusBefore) {
  const Settings& s = settings();
  const int W = 400;
  const int H = layout.height;
  Dialog box(focusBefore, CENTERPOS({W, H}, desktopSize()), {W, H}, layout.title);
  box.setObjectName(toQt(layout.objectName));
  setFontName(&box, "8.Arial");
  QWidget* nameFrame = makeStatic(&box, {8, H - layout.nameFrameDrop}, {W - 25, 39}, st::kGroupBox);
  messageText(nameFrame, {2, 2}, {W - 34, 25}, shortPath(shownPath(path)), st::kCenter | st::kVCenter, "10.Arial Bold",
             clr::kDarkRed)
      ->setObjectName("oFileName");

  QWidget* page1 = nullptr;
  QWidget* page2 = nullptr;
  QTabWidget* tabs = nullptr;
  int pageHeight = H - layout.rowsLess;
  int rowsTop = pageHeight;  // the rows are placed down from here
  if (!layout.customPage) {
    page1 = makeStatic(&box, {8, layout.rowsY}, {W - 25, pageHeight}, st::kGroupBox);
  } else {
    pageHeight = H - 130;
    tabs = new QTabWidget(&box);
    setPosAndSize(tabs, {8, 50}, {W - 25, pageHeight});
    page1 = new QWidget;
    page2 = new QWidget;
    tabs->addTab(page1, toQt("Standard " + s.cClientLabel + " Fields"));
    tabs->addTab(page2, toQt("Custom " + s.cClientLabel + " Fields"));
    tabs->show();
    // The pages' height is known only once the tab row is. The rows' drop counts from the top of
    // the tab row, which stands inside the pages' height: so the last row (Comments) stays clear
    // of the page's frame.
    rowsTop = pageHeight;
    pageHeight -= tabs->tabBar()->sizeHint().height() + 2;
    page1->resize(W - 29, pageHeight);
    page2->resize(W - 29, pageHeight);
  }

  std::vector<QComboBox*> combos;
  int R1 = rowsTop - layout.firstRowDrop;
  int R2 = rowsTop - layout.firstRowDrop;
  for (size_t i = 0; i < rows.size(); ++i) {
    QWidget* page = rows[i].customPosition > 0 && page2 ? page2 : page1;
    combos.push_back(MAPFIELD(rows[i], page, page == page1 ? R1 : R2, columns, chosen[i]));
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

  ModalWindow modal(&box);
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
  modal.end();
  if (IsCancelled) return std::nullopt;
  std::vector<int> columnsChosen;
  for (QComboBox* c : combos) columnsChosen.push_back(std::max(selectedEntry(c), 0));
  return columnsChosen;
}

}  // namespace

QStringList importFileFilters() {
  // The names the exports give their files come first, so that an office's own export is listed.
  const QString patterns = toQt(std::string(kCsvFilePatterns));
  return {"CSV Export Files (" + patterns + " " + patterns.toLower() + ")", "Text Files (*.TXT *.txt)"};
}

std::function<std::string(QWidget*, const std::string&)>& importFileChooser() {
  static std::function<std::string(QWidget*, const std::string&)> chooser =
      [](QWidget* owner, const std::string& title) {
        QFileDialog dialog(owner, toQt(title));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(importFileFilters());
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        startFileDialogIn(dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::string();
        return pathFromQt(dialog.selectedFiles().front());
      };
  return chooser;
}

void resetImportTableShape() {
  lIsComments().reset();
  lIsPrefPhone().reset();
}

// ---- the Append/Overwrite question ----

std::string noImportFileText(const std::string& path) {
  return "The File " + shownPath(path) + "|Is No Regular File (a Pipe, a Device or a Folder),|Which the Import Cannot Read.";
}

std::string overwriteNote(const std::string& clientLabel) {
  return "Overwrite Removes Every " + clientLabel + ". Appointments Booked for Them Stay, Shown as Unknown " +
         clientLabel + "s; New " + clientLabel + "s Get Codes of Their Own.";
}

int IMPORTMETHOD(int& answer, QWidget* owner, std::string_view title) {
  // Under the question's two lines a note says what becomes of the bookings of the clients an
  // Overwrite removes; the window is taller by the note's room.
  constexpr int kNoteHeight = 36;
  const Size size{365, std::max(140, 12 * 2 + 75) + kNoteHeight - 6};
  Dialog box(owner, CENTERPOS(size, desktopSize()), size, " " + std::string(title));
  box.setObjectName("ImportMethod");
  box.onClose = [&] {
    CLICK();
    answer = 3;
  };
  QWidget* frame = whiteFrame(&box, {10, (size.h - 113) / 2}, {86, 96});
  QLabel* picture = makePictureStatic(frame, {3, 3}, {80, 84}, st::kBitmap, 3001);
  setBackground(picture, clr::kWhite);
  QWidget* text = messageText(&box, {108, 56 + kNoteHeight}, {237, 40},
                             "Do You Want to Append Records or" + CRLF() + "Overwrite the Existing Database?",
                             st::kCenter | st::kVCenter | st::kWordBreak, "10.Arial Bold", clr::kDarkRed);
  setBackground(text, clr::kWhite);
  text->setObjectName("oText");
  QWidget* note = messageText(&box, {108, 52}, {237, kNoteHeight}, overwriteNote(settings().cClientLabel),
                              st::kCenter | st::kVCenter | st::kWordBreak, "8.Arial", clr::kDarkBlue);
  note->setObjectName("oOverwriteNote");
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
  ModalWindow modal(&box);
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
  modal.end();
  return answer;
}

// ---- the run with its progress window ----

namespace {

// The progress window of a run: a picture, a text, the bar; `run` does the work with the bar's
// steps, then the window shows `closing` (when given) until `linger` has run.
struct ProgressLook {
  std::string title;
  Size size{400, 130};
  Pos textPos{100, 50};
  Size textSize{280, 35};
  std::string text;
  int icon = 0;  // an icon at the left instead of the bitmap in its frame
};

template <class Run>
auto withProgressWindow(QWidget* owner, const ProgressLook& look, int maximum, const Run& run) {
  auto box = std::make_unique<Dialog>(owner, CENTERPOS(look.size, desktopSize()), look.size, look.title);
  box->setObjectName("ImportProgress");
  box->setCloseBox(false);
  if (look.icon > 0) {
    makePictureStatic(box.get(), {30, (look.size.h - 68) / 2}, {48, 48}, st::kIcon, look.icon);
  } else {
    QWidget* frame = whiteFrame(box.get(), {10, 15}, {80, 84});
    makePictureStatic(frame, {2, 3}, {76, 73}, st::kBitmap, 3004);
  }
  QWidget* text = messageText(box.get(), look.textPos, look.textSize, look.text,
                             st::kCenter | st::kVCenter | st::kWordBreak, "10.ArialBold", clr::kDarkRed);
  text->setObjectName("oText");
  auto* bar = new ProgressBar(box.get(), nullptr, look.icon > 0 ? Pos{100, 25} : Pos{110, 20}, {260, 17});
  bar->color = clr::kDarkRed;
  bar->minimum(1);
  bar->maximum(std::max(maximum, 1));
  ModalWindow modal(box.get(), owner);
  bar->create();
  box->setFocus();
  const auto result = run(ImportProgress{[bar](int most) { bar->maximum(std::max(most, 1)); }, [bar] { bar->increment(); }},
                          [text](const std::string& line) {
                            setStaticText(text, line);
                            QApplication::processEvents();
                          });
  bar->destroy();
  modal.end();
  box.reset();
  return result;
}

// The messages after a run: the table held elsewhere, a write that failed, records refused.
void reportImport(QWidget* owner, const ImportResult& result, const std::string& fileName) {
  const Settings& s = settings();
  const std::string& failure = result.failure;
  const std::string& safetyCopy = result.safetyCopy;
  for (const std::string& p : result.problems) DEBUG("Import: " + p);
  switch (result.status) {
    case ImportResult::Status::TableInUse:
      // Where waiting is no cure, the user is told what is: it stays on the screen.
      if (result.refusal.empty())
        ERRORMESSAGE(s.cClientLabel + " File is in Use!");
      else
        ALERTBOX(owner, result.refusal);
      break;
    case ImportResult::Status::WriteFailed:
      ALERTBOX(owner, "The import stopped: a " + s.cClientLabel + " record could not be written (" + failure + ")." +
                          (safetyCopy.empty() ? std::string()
                                              : "|The " + s.cClientLabel + " table as it was before the import is in|" +
                                                    shownPath(safetyCopy)));
      break;
    case ImportResult::Status::Done:
      break;
  }
  // A safety copy made without a client's memo it could not read names it, and the cure.
  if (!result.safetyCopyLacks.empty()) ALERTBOX(owner, safetyCopyLacksText(safetyCopy, result.safetyCopyLacks));
  // What was stored, changed, cut or skipped, row by row; also after a run that stopped early.
  if (result.status != ImportResult::Status::TableInUse) importReportViewer()(owner, result, fileName);
}

}  // namespace

std::function<void(int seconds)>& importClosingPause() {
  static std::function<void(int)> pause = [](int seconds) {
    QEventLoop wait;
    QTimer::singleShot(seconds * 1000, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
  };
  return pause;
}

std::string chooseImportTable(QWidget* owner, const std::string& title, const std::vector<std::string>& filters) {
  QFileDialog dialog(owner, toQt(title));
  dialog.setFileMode(QFileDialog::ExistingFile);
  QStringList list;
  for (const std::string& f : filters) list << toQt(f);
  dialog.setNameFilters(list);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // The filters' names say what they show; their any-case patterns are no reading matter.
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  startFileDialogIn(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::string();
  return pathFromQt(dialog.selectedFiles().front());
}

std::function<std::string(QWidget*, const std::string&, const std::vector<std::string>&)>& importTableChooser() {
  static std::function<std::string(QWidget*, const std::string&, const std::vector<std::string>&)> chooser =
      chooseImportTable;
  return chooser;
}

void runCsvImport(const ImportContext& ctx, const std::string& fileName, CsvFile& file) {
  const Settings& s = settings();
  QPointer<QWidget> focusBefore = QApplication::focusWidget();
  int answer = 0;
  if (IMPORTMETHOD(answer, focusBefore, "Import " + s.cClientLabel + " Data") == 3) return;
  const ImportMethod method = answer == 1 ? ImportMethod::Append : ImportMethod::Overwrite;

  ProgressLook look;
  look.title = (method == ImportMethod::Append ? "  Appending/Updating " : "  Importing/Overwriting ") + s.cClientLabel +
               " Data...";
  look.textSize = {look.size.w - 120, 35};
  look.text = "Importing " + s.cClientLabel + " Information from" + CRLF() + shownPath(fileName);
  const ImportResult result = withProgressWindow(
      focusBefore, look, file.lineCount() - 1, [&](const ImportProgress& progress, const auto& show) {
        ImportResult r = IMPORTDATA(ctx, fileName, file, method, progress);
        show(r.message);
        return r;
      });
  reportImport(focusBefore, result, fileName);
}

// ---- the file choice and the mapping dialog ----

namespace {

std::string clientFileInUseText() { return settings().cClientLabel + " File is in Use!"; }

// The client table, locked whole for an import; none, once the user is told the file is in use,
// when another station holds it.
tables::WorkArea* lockClientsForImport() {
  tables::WorkArea* clients = dataTables().find(kClientAlias);
  if (clients && clients->flock()) return clients;
  ERRORMESSAGE(clientFileInUseText());
  return nullptr;
}

// The locked client table once the file is chosen (the choice may have had the tables opened
// anew), in code order; none, with the lock given back, when no file was chosen.
tables::WorkArea* clientsForChosenFile(const std::string& path) {
  tables::WorkArea* clients = dataTables().find(kClientAlias);
  if (path.empty() || !clients) {
    if (clients) clients->unlock();
    return nullptr;
  }
  clients->setOrder("ClientCode");
  return clients;
}

}  // namespace

void IMPORTCSVFILE(QWidget*) {
  const Settings& s = settings();
  QPointer<QWidget> focusBefore = QApplication::focusWidget();
  tables::WorkArea* clients = lockClientsForImport();
  if (!clients) return;
  if (!lIsComments()) lIsComments() = clients->fieldIndex("Comments") >= 0;
  if (!lIsPrefPhone()) lIsPrefPhone() = clients->fieldIndex("PrefPhone") >= 0;

  BackgroundThreadsStopped paused;
  const std::string path = importFileChooser()(focusBefore, " Import " + s.cClientLabel + " Data");
  clients = clientsForChosenFile(path);
  if (!clients) return;
  CsvFile file;
  std::string error;
  if (!file.open(path, CsvEncoding::Detect, &error)) {
    // A file that cannot be read ends the import as if none had been chosen.
    clients->unlock();
    if (file.refusedAsUtf16())
      ALERTBOX(focusBefore, "The File " + shownPath(path) + " Is Unicode Text (UTF-16),|Which the Import Cannot Read.|"
                            "Save It as \"CSV UTF-8\" and Import That File.");
    else if (file.refusedAsNoFile())
      ALERTBOX(focusBefore, noImportFileText(path));
    else
      ALERTBOX(focusBefore, "The File " + shownPath(path) + " Could Not Be Opened");
    return;
  }
  std::vector<std::string> columns;
  READCSVLINE(file, columns);

  const bool prefPhone = *lIsPrefPhone();
  const std::vector<ImportTarget> rows = importFieldMap(s, prefPhone);
  const std::vector<int> chosen = chooseImportColumns(rows, columns);
  const bool custom = s.nClientFields > 0;

  const int spouseLess = s.Show_Spouse_Data ? 0 : 25 * std::max(0, 3 - static_cast<int>(s.aSpouseFields.size()));
  MappingLayout layout;
  layout.height = 640 + (prefPhone ? 25 : 0) - spouseLess;
  layout.title = "  Import " + s.cClientLabel + " Data from CSV File";
  layout.objectName = "ImportCsvFile";
  layout.customPage = custom;
  const std::optional<std::vector<int>> columnsChosen = mapColumns(layout, rows, chosen, columns, path, focusBefore);

  if (columnsChosen) {
    ImportContext ctx;
    ctx.setColumns(rows, *columnsChosen);
    ctx.lIsComments = *lIsComments();
    ctx.lIsPrefPhone = prefPhone;
    runCsvImport(ctx, path, file);
  }
  giveFocus(focusBefore);
  OPENSYSTEMDATAFILES(false);
  if (auto* browse = dynamic_cast<Browse*>(CURRENTBROWSER())) browse->refreshAll();
  GONG();
}

// ---- the dBase import ----

namespace {

// Any letter case of a file-name pattern, as a name filter writes it ("*.DBF" -> "*.[Dd][Bb][Ff]").
std::string anyCase(std::string_view pattern) {
  std::string out;
  for (const char c : pattern) {
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const char low = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (up != low) out += std::string("[") + up + low + "]";
    else out += c;
  }
  return out;
}

// A file filter that matches the pattern in any letter case and reads as the name and the pattern.
std::string anyCaseFilter(std::string_view name, std::string_view pattern) {
  return std::string(name) + " (" + std::string(pattern) + ") (" + anyCase(pattern) + ")";
}

// The source table, read-only; nothing when it cannot be opened as a table. What is no regular
// file is not opened at all (a pipe would hold the import until some program wrote into it): the
// user is told, and `told` says so.
std::unique_ptr<tables::WorkArea> openSourceTable(const std::string& path, const std::string& alias, QWidget* owner,
                                                  bool& told) {
  told = false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    ALERTBOX(owner, noImportFileText(path));
    told = true;
    return nullptr;
  }
  try {
    auto area = tables::WorkArea::open(path, alias, {.shared = true, .readOnly = true});
    area->setDeletedHidden(true);
    return area;
  } catch (const std::exception& e) {
    DEBUG("Import: " + shownPath(path) + " could not be opened as a table: " + e.what());
    return nullptr;
  }
}

// Whether the chosen table is the client table itself (by any name or link that leads to it).
bool isTheClientTable(const std::string& path, const tables::WorkArea& clients) {
  std::error_code ec;
  return std::filesystem::equivalent(path, clients.path(), ec) && !ec;
}

std::string ownClientTableText(const std::string& path) {
  const std::string& label = settings().cClientLabel;
  return shownPath(path) + "|Is This Office's Own " + label + " Table:|It Cannot Be Imported into Itself.|Nothing Was Changed.";
}

}  // namespace

void IMPORTDBASEFILE() {
  const Settings& s = settings();
  QPointer<QWidget> focusBefore = QApplication::focusWidget();
  tables::WorkArea* clients = lockClientsForImport();
  if (!clients) return;
  BackgroundThreadsStopped paused;
  const std::string path =
      importTableChooser()(focusBefore, " Import " + s.cClientLabel + " Data", {anyCaseFilter("dBase Files", "*.DBF")});
  clients = clientsForChosenFile(path);
  if (!clients) return;
  // The table would be read while it is emptied or filled: the import says so and does nothing.
  if (isTheClientTable(path, *clients)) {
    clients->unlock();
    ALERTBOX(focusBefore, ownClientTableText(path), 1777, "Whistle.Wav");
    return;
  }
  if (!clients->flock()) {
    ERRORMESSAGE(clientFileInUseText());
    return;
  }
  bool told = false;
  std::unique_ptr<tables::WorkArea> source = openSourceTable(path, "ImportFile", focusBefore, told);
  if (!source) {
    clients->unlock();
    if (!told) ERRORMESSAGE("File Type Invalid!");
    return;
  }
  std::vector<std::string> columns;
  for (size_t i = 0; i < source->fieldCount(); ++i) columns.push_back(source->field(static_cast<int>(i)).name);
  const bool isComments = clients->fieldIndex("Comments") >= 0;
  const std::vector<ImportTarget> rows = dbase_import::fieldMap(s, isComments);
  const std::vector<int> chosen = chooseImportColumns(rows, columns);

  const bool repurposed = !s.aSpouseFields.empty() || !s.cSpouseDate.empty();
  const int spouseRows = s.Show_Spouse_Data && !repurposed
                             ? 75
                             : 25 * static_cast<int>(std::min<size_t>(s.aSpouseFields.size(), 2)) + (s.cSpouseDate.empty() ? 0 : 25);
  MappingLayout layout;
  layout.height = 500 + spouseRows + (isComments ? 25 : 0);
  layout.title = "  Import " + s.cClientLabel + " Data from " + shownPath(path);
  layout.objectName = "ImportDBaseFile";
  layout.nameFrameDrop = 65;
  layout.rowsY = 45;
  layout.rowsLess = 110;
  layout.firstRowDrop = 20;
  const std::optional<std::vector<int>> columnsChosen = mapColumns(layout, rows, chosen, columns, path, focusBefore);

  if (columnsChosen) {
    int answer = 0;
    if (IMPORTMETHOD(answer, focusBefore, "Import " + s.cClientLabel + " Data") != 3) {
      const ImportMethod method = answer == 1 ? ImportMethod::Append : ImportMethod::Overwrite;
      ImportContext ctx;
      ctx.kind = ImportKind::DBase;
      ctx.setColumns(rows, *columnsChosen);
      for (int& column : ctx.aMapping) column = std::max(column, 0);
      ctx.lIsComments = isComments;
      ctx.lIsPrefPhone = false;
      ProgressLook look;
      look.title = (method == ImportMethod::Append ? "  Appending " : "  Importing ") + s.cClientLabel + " Data...";
      look.textPos = {100, 55};
      look.textSize = {280, 30};
      look.text = "Importing " + s.cClientLabel + " Information from" + CRLF() + shownPath(path);
      const ImportResult result = withProgressWindow(
          focusBefore, look, static_cast<int>(source->recCount()), [&](const ImportProgress& progress, const auto& show) {
            ImportResult r = dbase_import::IMPORTDATA(ctx, path, *source, method, progress);
            show(r.message);
            if (r.status == ImportResult::Status::Done) {
              DING();
              importClosingPause()(3);
            }
            return r;
          });
      GONG();
      reportImport(focusBefore, result, path);
    }
  }
  source.reset();
  giveFocus(focusBefore);
  OPENSYSTEMDATAFILES(false);
}

// ---- the tax program's client file ----

void LOADLACERTECLIENTS() {
  QWidget* window = CURRENTWINDOW();
  QPointer<QWidget> focusBefore = QApplication::focusWidget();
  tables::WorkArea* clients = dataTables().find(kClientAlias);
  if (!clients || !clients->flock()) {
    PLAYSOUND("Whistle.Wav");
    return;
  }
  const auto release = [] {
    if (tables::WorkArea* c = dataTables().find(kClientAlias)) c->unlock();
  };
  const std::string path =
      importTableChooser()(focusBefore, " Import Lacerte Client Database",
                           {anyCaseFilter("Lacerte Databases", "DATA1I*.DBF"), anyCaseFilter("dBase Files", "*.DBF")});
  if (path.empty()) return release();
  // The file is tested before anything else happens: a table of another layout is refused.
  bool told = false;
  std::unique_ptr<tables::WorkArea> source = openSourceTable(path, "Source", focusBefore, told);
  if (!source || !lacerte::structureProblem(*source).empty()) {
    if (source) DEBUG("Import: " + shownPath(path) + ": " + lacerte::structureProblem(*source));
    release();
    if (!told) ERRORMESSAGE("File Type Invalid!");
    return;
  }
  int answer = 0;
  if (IMPORTMETHOD(answer, window, "Import Lacerte Clients") == 3) return release();
  const ImportMethod method = answer == 1 ? ImportMethod::Append : ImportMethod::Overwrite;

  ProgressLook look;
  look.title = "  Importing " + shownPath(path) + "...";
  look.size = {400, 125};
  look.textPos = {90, 45};
  look.textSize = {look.size.w - 120, 40};
  look.text = "Importing Lacerte Client Data...";
  look.icon = 1004;
  lacerte::LacerteResult result;
  {
    BackgroundThreadsStopped paused;
    result = withProgressWindow(nullptr, look, static_cast<int>(source->recCount()),
                                [&](const ImportProgress& progress, const auto&) {
                                  lacerte::LacerteResult r = lacerte::runLacerteImport(*source, method, progress);
                                  importClosingPause()(3);
                                  DING();
                                  return r;
                                });
    source.reset();
  }
  giveFocus(focusBefore);
  ImportResult report;
  report.status = result.status;
  report.failure = result.failure;
  report.safetyCopy = result.safetyCopy;
  report.safetyCopyLacks = result.safetyCopyLacks;
  report.added = result.added;
  report.merged = result.updated;
  report.skipped = result.skipped + result.refused;
  report.refused = result.refused;
  report.problems = result.problems;
  report.notes = result.notes;
  reportImport(focusBefore, report, path);
}

}  // namespace vt
