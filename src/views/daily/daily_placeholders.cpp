// A plain first form of the menus, the button strip and the day grid, enough for the daily view
// to run: the File menu's views and Exit, the person and Location menus, framed buttons, and a
// two-column table of the day.

#include <QAbstractItemView>
#include <algorithm>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QTableWidget>
#include <memory>

#include "app/prefs.h"
#include "app/quit.h"
#include "app/settings.h"
#include "clients/editor/client_editor.h"
#include "core/date.h"
#include "core/qt_text.h"
#include "data/time_grid.h"
#include "platform/gui/colors.h"
#include "platform/gui/menu.h"
#include "platform/gui/widgets.h"
#include "ui/common/current_view.h"
#include "ui/common/display.h"
#include "ui/common/sound_cues.h"
#include "views/common/daily_schedule.h"
#include "views/daily/daily_operations.h"
#include "views/daily/day_grid.h"
#include "views/daily/main_button_bar.h"
#include "views/daily/main_menu.h"
#include "views/daily/main_window.h"

namespace vt {

namespace {

struct Menus {
  Menu file{"~File"};
  Menu person{"~Person"};
  Menu location{"~Location"};
};

Menus& menus() {
  static Menus* m = new Menus;
  return *m;
}

QPointer<QTableWidget> gBrowser;
QPointer<QWidget> gLocationHeader;
int gLeftButtons = 0;

class PressFilter final : public QObject {
 public:
  explicit PressFilter(int id, QObject* parent) : QObject(parent), id_(id) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) {
      BUTTONMANAGER(id_);
      return true;
    }
    return false;
  }

 private:
  int id_;
};

}  // namespace

Menu*& oPersonMenu() {
  static Menu* menu = nullptr;
  return menu;
}

Menu*& oLocationMenu() {
  static Menu* menu = nullptr;
  return menu;
}

void CREATEMENUSYSTEM(QWidget* window) {
  const Settings& s = settings();
  Menus& m = menus();
  auto choose = [](int view) {
    return [view] {
      CLICK();
      prefs().nCurrentView = view;
    };
  };
  m.file.addItem("~Daily View", choose(1), mia::kChecked);
  m.file.addItem("~Weekly View", choose(2));
  if (!s.aGroupNames.empty()) m.file.addItem("~Group View", choose(3));
  m.file.addSeparator();
  m.file.addItem("E~xit", [] { SYSTEMQUIT(); });
  oFileSystemMenu() = &m.file;

  for (const Person& person : s.aPersonList) m.person.addItem(person.name);
  oPersonMenu() = &m.person;

  for (const Location& location : s.aLocationList) m.location.addItem(location.name);
  m.location.addItem("Lock Schedule Day");
  oLocationMenu() = &m.location;

  if (auto* frame = dynamic_cast<MainWindowFrame*>(window)) {
    addToMenuBar(frame->menuBar(), m.file);
    addToMenuBar(frame->menuBar(), m.person);
    addToMenuBar(frame->menuBar(), m.location);
  }
}

QWidget* MAINBUTTONBAR(QWidget* window) {
  QWidget* area = window;
  if (auto* frame = dynamic_cast<MainWindowFrame*>(window)) area = frame->drawingArea();
  const Size size = currentSize(area);
  gLeftButtons = 0;
  QWidget* bar = makeStatic(area, {6, size.h - 42}, {size.w - 12, 40}, st::kRaisedBox);
  bar->setObjectName("MainButtonBar");
  return bar;
}

QWidget* MAKEMAINBUTTON(QWidget* bar, int side, int id, int icon, const std::string& helpText, Size iconSize) {
  const Pos pos = side < 0 ? Pos{currentSize(bar).w - 40, 2} : Pos{3 + 39 * gLeftButtons++, 2};
  QWidget* frame = makeStatic(bar, pos, {37, 36}, st::kRaisedBox);
  frame->setObjectName(QString("button%1").arg(id));
  frame->setProperty("helpLink", toQt(helpText));  // shown by the program's tool tips
  const Size picture = iconSize.w > 0 ? iconSize : Size{32, 32};
  QLabel* iconStatic = makePictureStatic(frame, {(37 - picture.w) / 2, (36 - picture.h) / 2}, picture, st::kIcon, icon);
  frame->installEventFilter(new PressFilter(id, frame));
  if (iconStatic) iconStatic->setAttribute(Qt::WA_TransparentForMouseEvents);
  return frame;
}

void BUTTONMANAGER(int id, const std::string&) {
  switch (id) {
    case 107: CLICK(); prefs().nCurrentView = 2; break;
    case 119: CLICK(); prefs().nCurrentView = 3; break;
    case 105: UPDATECLIENTDATABASE(MainWindow); break;
    case 108: SYSTEMQUIT(); break;
    case 110: SYSTEM_CONFIGURE(MainWindow); break;
    default: CLINK(); break;
  }
}

void COLUMNHEADERS(QWidget* panel) {
  const Size size = currentSize(panel);
  makeStatic(panel, {8, size.h - 31}, {100, 24}, st::kText, "Time", st::kCenter | st::kVCenter);
  gLocationHeader = makeStatic(panel, {108, size.h - 31}, {295, 24}, st::kText, "", st::kCenter | st::kVCenter);
  gLocationHeader->setObjectName("oLocationHeader");
}

void showDailyLocation() {
  const ScheduleColumn* column = dailyColumn();
  if (!gLocationHeader || !column) return;
  const Settings& s = settings();
  std::string caption = column->date.isEmpty() ? std::string() : DTOC(column->date);
  const size_t item = static_cast<size_t>(column->location);
  if (item >= 1 && item <= s.aLocationList.size()) caption += "  -  " + s.aLocationList[item - 1].name;
  setStaticText(gLocationHeader, caption);
  if (Menu* menu = oLocationMenu())
    for (int i = 1; i < menu->numItems(); ++i) menu->checkItem(i, i == column->location);
}

QWidget* makeDayBrowser(QWidget* panel, Pos pos, Size size) {
  auto* table = new QTableWidget(LastAppointment(), 2, panel);
  table->setObjectName("oMainBrowser");
  table->horizontalHeader()->hide();
  table->verticalHeader()->hide();
  table->verticalHeader()->setDefaultSectionSize(18);
  table->setWordWrap(false);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setColumnWidth(0, 110);
  table->setColumnWidth(1, size.w - 110 - 20);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setPosAndSize(table, pos, size);
  QObject::connect(table, &QTableWidget::cellDoubleClicked, [] {
    CLICK();
    EDITMANAGER();
  });
  gBrowser = table;
  table->setCurrentCell(0, 1);
  table->show();
  return table;
}

int dayBrowserRow() { return gBrowser ? gBrowser->currentRow() + 1 : 1; }

void dayBrowserGoTop() {
  if (gBrowser) gBrowser->setCurrentCell(0, 1);
}

void dayBrowserGoBottom() {
  if (gBrowser) gBrowser->setCurrentCell(gBrowser->rowCount() - 1, 1);
}

void dayBrowserSkip(int rows) {
  if (!gBrowser) return;
  const int row = std::clamp(gBrowser->currentRow() + rows, 0, std::max(0, gBrowser->rowCount() - 1));
  gBrowser->setCurrentCell(row, 1);
}

void dayBrowserRefreshAll() {
  const ScheduleColumn* column = dailyColumn();
  if (!gBrowser || !column) return;
  const auto& periods = aTimePeriods();
  for (int r = 0; r < gBrowser->rowCount(); ++r) {
    const size_t i = static_cast<size_t>(r);
    auto* time = new QTableWidgetItem(i < periods.size() ? toQt(periods[i].label) : QString());
    gBrowser->setItem(r, 0, time);
    if (i >= column->rows.size()) continue;
    const SlotRecord& slot = column->rows[i];
    auto* text = new QTableWidgetItem(toQt(slot.text));
    text->setForeground(colorOf(slot.colours.fg));
    text->setBackground(colorOf(slot.colours.bg == 0 ? -2 : slot.colours.bg));
    gBrowser->setItem(r, 1, text);
  }
}

bool SNAP_TO_START(const AppEvent&) { return true; }

}  // namespace vt
