#include "views/daily/main_button_bar.h"

#include <QLabel>
#include <QPointer>

#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/quit.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/keys.h"
#include "platform/gui/widgets.h"
#include "ui/common/display.h"
#include "ui/common/message_boxes.h"
#include "ui/common/sound_cues.h"
#include "views/common/daily_schedule.h"
#include "views/common/ui/daily_later.h"
#include "views/daily/daily_navigation.h"
#include "views/daily/day_grid.h"

namespace vt {

namespace {

void focusBrowse() {
  if (Browse* b = dayBrowse()) b->setFocus();
}

}  // namespace

void BUTTONMANAGER(QWidget* control, std::string clientCode) {
  auto* button = dynamic_cast<ClickStatic*>(control);
  const long id = button ? button->cargo : 0;
  const Date keptDate = currentPosition().Schedule_Date;
  const std::string keptPerson = currentPosition().Person_Code;
  const int keptRow = dayBrowse() ? dayBrowse()->cargo : 1;

  LOWERBUTTON(control);
  const RaisedOnError raised{control};
  CLICK();
  switch (id) {
    case btn::kEdit: EDITMANAGER(); break;
    case btn::kClear: CLEARAPPOINTMENT(); break;
    case btn::kToday: runDailyOperation("CALENDARHOME"); break;
    case btn::kClients: UPDATECLIENTDATABASE(MainWindow, false, ""); break;
    case btn::kWeek: prefs().nCurrentView = 2; break;
    case btn::kGroup: prefs().nCurrentView = 3; break;
    case btn::kFind: {
      if (!runDailyOperation("FINDAPPOINTMENTS", {"MainWindow", clientCode}, &clientCode)) {
        RAISEBUTTON(control);
        focusBrowse();
        return;
      }
      const CurrentPosition& now = currentPosition();
      if (now.Schedule_Date != keptDate || now.Person_Code != keptPerson) {
        UPDATECALENDARDATE(now.Schedule_Date);
        UPDATEPERSONMENU();
        loadShownDay();  // the column takes the found day and person
      }
      runDailyOperation("JUMPTOAPPT", {clientCode});
      DING();
      break;
    }
    case btn::kPrint:
      runDailyOperation("PRINTDAILYSCHEDULE", {std::to_string(locationHeaderCargo().location), "Daily_Data"});
      break;
    case btn::kToDo: runDailyOperation("TODOLIST", {"MainWindow"}); break;
    case btn::kConfig: SYSTEM_CONFIGURE(MainWindow); break;
    case btn::kQuit: SYSTEMQUIT(); break;
    case btn::kClientButton: {
      const ScheduleColumn* column = dailyColumn();
      if (column && keptRow >= 1 && keptRow <= int(column->rows.size()))
        DISPLAYCLIENTSUMMARY(MainWindow, column->rows[size_t(keptRow - 1)]);
      break;
    }
    case btn::kDayBack:
    case btn::kDayForward:
      runDailyOperation("SKIPADAY", {id == btn::kDayBack ? "-1" : "1"});
      focusBrowse();
      return;  // the release gives the frame its plain look back
    default: break;
  }
  RAISEBUTTON(control);
  focusBrowse();
}

MainButtons& mainButtons() {
  static MainButtons b;
  return b;
}

void makeMainButtons(QWidget* strip) {
  const Settings& s = settings();
  const std::string shortName = systemShortName();
  MainButtons& b = mainButtons();
  b = MainButtons{};
  const ButtonPress press = [](ClickStatic* button) { BUTTONMANAGER(button); };
  auto MAKEMAINBUTTON = [&press](QWidget* bar, int side, int id, int icon, const std::string& help,
                                 std::optional<Size> iconSize = std::nullopt) {
    return vt::MAKEMAINBUTTON(bar, side, id, icon, help, iconSize, press);
  };
  b.EditButton = MAKEMAINBUTTON(strip, 1, btn::kEdit, 1001, "Edit Highlighted Appointment");
  b.EraseButton = MAKEMAINBUTTON(strip, 1, btn::kClear, 1002, "Clear Highlighted Appointment");
  b.TodayButton = MAKEMAINBUTTON(strip, 1, btn::kToday, 1025, "Jump to Today's Schedule");
  b.ClientButton = MAKEMAINBUTTON(strip, 1, btn::kClients, 1004, "View/Update " + s.cClientLabel + " Database");
  b.WeekButton = MAKEMAINBUTTON(strip, 1, btn::kWeek, 1011, "Display Schedule for a Full Week");
  if (!s.aGroupNames.empty())
    b.GroupButton = MAKEMAINBUTTON(strip, 1, btn::kGroup, 1019, "Display Day's Schedule for " + s.cProfession + " Groups");
  b.FindButton = MAKEMAINBUTTON(strip, 1, btn::kFind, 1008, "Find a Scheduled Appointment");
  b.PrintButton[0] = MAKEMAINBUTTON(strip, 1, btn::kPrint, 2001, "Print Daily Schedule Summary", Size{32, 32});
  PrintButton[0] = b.PrintButton[0];  // where the printing indicator shows
  if (s.Show_ToDo_List)
    b.ToDoButton[0] = MAKEMAINBUTTON(strip, 1, btn::kToDo, 1023, "\"To Do\" List for " + runState().cUserName);
  ToDoButton[0] = b.ToDoButton[0];
  if (s.IsSystemAdmin) {
    b.ConfigButton = MAKEMAINBUTTON(strip, 1, btn::kConfig, 1888, "Change " + shortName + " Configuration");
    ClickStatic* config = b.ConfigButton;
    config->rbDown = [](Pos pos) {
      runDailyOperation("SHOWSERIALNUMBER", {std::to_string(pos.x), std::to_string(pos.y)});
    };
  }
  b.ExitButton = MAKEMAINBUTTON(strip, -1, btn::kQuit, 1999, "Quit " + shortName);
  ClickStatic* exitButton = b.ExitButton;
  exitButton->rbDown = [exitButton](Pos) {
    if (keyboardStateOf(exitButton->pressModifiers()) == kbd::kShift) DEBUGONOFF();
  };

  // The name label fills the room between the last left-side button and the quit button.
  ClickStatic* lastLeft = b.ConfigButton ? b.ConfigButton : b.ToDoButton[0] ? b.ToDoButton[0] : b.PrintButton[0];
  const int g = b.PrintButton[0]->width() + 8;
  const int x = titleFieldStart(lastLeft, b.PrintButton[0]);
  auto* label = static_cast<QLabel*>(makeStatic(strip, {x, 2}, {strip->width() - x - g - 3, strip->height() - 8},
                                                st::kText, currentPosition().Person_Name, st::kCenter | st::kVCenter));
  label->setObjectName("oButtonBarName");
  setForeground(label, clr::kDarkBlue);
  setFontName(label, "11.Arial Bold");
  fitCaptionToBox(label);  // a long name of a person stays readable
  b.nameLabel = label;
}

void setButtonBarName(const std::string& personName) {
  if (mainButtons().nameLabel) setStaticText(mainButtons().nameLabel, personName);
}

}  // namespace vt
