#pragma once
// Two stations on one day, for the menus of the schedule views: for each case the view shows the
// case's day, the menu is opened on it, the other station stores its own entry on the rows the
// chosen item would use and the view reads the days again as its refresh does, and then the item
// is chosen. The item stores nothing (every stored day stays exactly as it was), the user is told
// that the day was changed at another station, and nothing the item would start (an editor, a
// claim, a repeat booking) is started. A control with nothing changed in between runs the same item.

#include <QApplication>
#include <QMenu>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/services.h"
#include "gui_driver.h"
#include "views/common/column_edit.h"
#include "views/common/column_loader.h"
#include "views/common/day_record.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/main_menu.h"

namespace vt::test {

struct MenuRaceCase {
  std::vector<std::string> path;  // the item's caption (its start), through its submenus
  std::string day;                // the entries of the day the menu is opened on
  int theirDay = 0;               // the other station's day, counted from the menu's day
  std::string theirs;             // the entries the other station stores there
  bool header = false;            // an item of the column header's pop-up, not of the slot menu
};

struct MenuRace {
  // The other station stores entries as the day `offset` days from the menu's day (a day of no
  // entries is stored too).
  std::function<void(int offset, const std::string& entries)> store;
  // The view shows the stored days; the cursor on the menu's cell, the paste buffer holding an entry.
  std::function<void()> show;
  // The slot menu of the menu's cell.
  std::function<MenuModel()> slotMenu;
  // Opens the header's pop-up of the menu's column (it returns once the pop-up has closed).
  std::function<void()> openHeaderMenu;
  // The view reads its days again, as its refresh does.
  std::function<void()> refresh;
  // The stored days the items may touch, as one text.
  std::function<std::string()> stored;
  // What the user was told since it was last forgotten.
  std::function<std::vector<std::string>()> told;
  std::function<void()> forget;
  // What the items started by name (recordStarts).
  std::vector<std::string>* started = nullptr;
};

// An entry of a stored day: its start minute, key and length, as the views store it.
inline std::string raceEntry(long start, const std::string& key, long minutes) {
  const std::string F(1, dayrec::kFieldEnd), T(1, dayrec::kTokenEnd);
  return std::to_string(start) + F + key + F + (key[0] == '%' ? "0" : "1") + F + std::to_string(minutes) + F + F + F +
         F + F + " " + F + T;
}

// What a view's menus offer beyond the items every view has.
struct RaceItems {
  bool dayMoves = false;     // the week's moves to the days before and after
  bool claim = false;        // the claim item of the status submenu
  bool breaks = true;        // a break kind "Lunch" to insert
  bool groupTask = false;    // the group's "Insert a ..." wording and its task for every member
  bool headers = false;      // the column header's pop-up (locked, located, cleared)
};

// The cases of every item of a view's menus, on the grid rows `startOf` gives the start minute of:
// an entry of 40 minutes on row 10 (a free row 10 for the inserts), and a copied entry on row 20,
// so that the paste is offered. The other station books the rows the item would use: the row below
// or above, the same rows of the day before or after, or our entry's rows with its own entry.
inline std::vector<MenuRaceCase> raceCases(const std::function<long(int row)>& startOf, const RaceItems& items) {
  auto entry = [&startOf](int row, const std::string& key, long minutes) {
    return raceEntry(startOf(row), key, minutes);
  };
  const std::string copied = entry(20, "ADMS0001", 20);
  const std::string ours = copied + entry(10, "SMTH0001", 40);
  const std::string onOurRows = copied + entry(10, "DOEJ0009", 60);
  const std::string onTheFreeRow = copied + entry(10, "DOEJ0009", 20);
  std::vector<MenuRaceCase> cases = {
      {{"Move Appointment Down"}, ours, 0, ours + entry(12, "DOEJ0009", 20)},
      {{"Move Appointment Up"}, ours, 0, ours + entry(9, "DOEJ0009", 20)},
      {{"Lengthen Appointment"}, ours, 0, ours + entry(12, "DOEJ0009", 20)},
      {{"Shorten Appointment"}, ours, 0, onOurRows},
      {{"Clear Appointment"}, ours, 0, onOurRows},
      {{"Cut Appointment"}, ours, 0, onOurRows},
      {{"Edit Appointment"}, ours, 0, onOurRows},
      {{"Appointment Status", "Client Did Not Show"}, ours, 0, onOurRows},
      {{"Schedule Appointment Forward", "1 Year: "}, ours, 0, onOurRows},
      {{"Add Appointment"}, copied, 0, onTheFreeRow},
      {{std::string(items.groupTask ? "Insert a " : "Insert ") + "Non\xFA" "Client Task"}, copied, 0, onTheFreeRow},
      {{"Paste Appointment"}, copied, 0, onTheFreeRow},
  };
  if (items.dayMoves) {
    cases.push_back({{"Move Appointment Left"}, ours, -1, entry(11, "DOEJ0009", 20)});
    cases.push_back({{"Move Appointment Right"}, ours, 1, entry(10, "DOEJ0009", 20)});
  }
  if (items.claim) cases.push_back({{"Appointment Status", "Kept, Submit to EZClaim"}, ours, 0, onOurRows});
  if (items.breaks) cases.push_back({{"Insert Lunch"}, copied, 0, onTheFreeRow});
  if (items.groupTask) cases.push_back({{"Insert a Group Task"}, copied, 0, onTheFreeRow});
  if (items.headers)
    for (const char* item : {"Lock Schedule Day", "Annex", "Clear Entire Day"})
      cases.push_back({{item}, ours, 0, ours + entry(14, "DOEJ0009", 20), true});
  return cases;
}

// The user is told through the alert boxes `alerts` records.
inline void toldByAlerts(MenuRace& race, std::vector<AlertRequest>& alerts) {
  race.told = [&alerts] {
    std::vector<std::string> texts;
    for (const AlertRequest& a : alerts) texts.push_back(a.text);
    return texts;
  };
  race.forget = [&alerts] { alerts.clear(); };
}

// The editors, the claim and the repeat booking by name: each records in `started` that it ran and
// answers that it did; an editor books its row (a task's key for the task editor) in the column
// `column` gives for the editor's column argument.
inline void recordStarts(std::vector<std::string>& started, std::function<ScheduleColumn*(int c)> column) {
  for (const char* editor : {"EDITAPPOINTMENT", "EDITATASK"})
    setDailyOperation(editor, [&started, column, editor](const OperationArgs& a, std::string*) {
      started.push_back(editor);
      const int row = std::stoi(a.at(2));
      SlotRecord& r = column(std::stoi(a.at(1)))->rows.at(size_t(row - 1));
      r.key = std::string(editor) == "EDITATASK" ? taskKeyFor(row) : "EDIT0001";
      r.length = 20;
      return true;
    });
  for (const char* other : {"SENTTOEZCLAIM", "SCHEDULEFORWARD"})
    setDailyOperation(other, [&started, other](const OperationArgs&, std::string*) {
      started.push_back(other);
      return true;
    });
  // The claim line the dialog hands back is taken by the claim file.
  setDailyOperation("WRITETOEZCLAIM", [](const OperationArgs&, std::string*) { return true; });
}

inline const MenuItemModel* itemAt(const MenuModel& menu, const std::vector<std::string>& path) {
  const MenuModel* m = &menu;
  const MenuItemModel* found = nullptr;
  for (const std::string& start : path) {
    found = nullptr;
    if (m)
      for (const MenuItemModel& i : m->items)
        if (i.caption.rfind(start, 0) == 0) found = &i;
    m = found ? found->sub.get() : nullptr;
  }
  return found;
}

inline void runMenuRace(const MenuRace& race, const std::vector<MenuRaceCase>& cases) {
  const std::string changedText(kDayChangedElsewhereText);
  for (const MenuRaceCase& c : cases) {
    for (bool changed : {false, true}) {
      SCOPED_TRACE(c.path.back() + (changed ? ", the day changed meanwhile" : ", nothing changed"));
      for (int offset : {-1, 0, 1}) race.store(offset, offset == 0 ? c.day : "");
      race.show();
      std::string before;
      // While the menu is open: the other station's store and the refresh.
      auto meanwhile = [&] {
        if (changed) {
          race.store(c.theirDay, c.theirs);
          race.refresh();
        }
        before = race.stored();
        race.forget();
        race.started->clear();
      };
      bool chosen = false;
      if (c.header) {
        whenReady([] { return QApplication::activePopupWidget() != nullptr; },
                  [&] {
                    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    QAction* item = nullptr;
                    for (QAction* a : menu->actions())
                      if (a->text().startsWith(QString::fromLatin1(c.path.back()))) item = a;
                    meanwhile();
                    menu->close();
                    if (!item) return;
                    chosen = true;
                    item->trigger();
                  });
        race.openHeaderMenu();
      } else {
        const MenuModel menu = race.slotMenu();
        const MenuItemModel* item = itemAt(menu, c.path);
        if (item && item->action) {
          meanwhile();
          chosen = true;
          item->action();
        }
      }
      ASSERT_TRUE(chosen) << "the item is offered";
      size_t told = 0;
      for (const std::string& text : race.told()) told += text == changedText;
      if (changed) {
        EXPECT_EQ(race.stored(), before) << "every stored day stays as it was";
        EXPECT_EQ(told, 1u) << "the user is told";
        EXPECT_TRUE(race.started->empty()) << race.started->front();
      } else {
        EXPECT_TRUE(race.stored() != before || !race.started->empty()) << "the item ran";
        EXPECT_EQ(told, 0u);
      }
    }
  }
}

}  // namespace vt::test
