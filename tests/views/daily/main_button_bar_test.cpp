// The button bar on a bare 640 x 480 window: places, ids, icons, the name label, press looks and
// what each button reaches.
#include "daily_fixture.h"

#include <QLabel>
#include <QTest>

#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "ui/common/display.h"
#include "views/daily/main_button_bar.h"

namespace vt::test {
namespace {

// Builds the button bar on the fixture's window and checks it through mainButtons(), which gives
// the tests the widgets that makeMainButtons created. Settings decide which buttons exist, so a
// test that needs others installs them before it calls build(). Clicks are sent as real mouse
// events or straight to BUTTONMANAGER. What they reach is read from dailyOperationTrail(), where
// operations are listed in the order they ran, including those a test has replaced with its own
// function.
class ButtonBarTest : public DailyWindowTest {
 protected:
  // The names go in after the base set-up and before build(), because the "To Do" help text and
  // the name label show them.
  void SetUp() override {
    DailyWindowTest::SetUp();
    runState().cUserName = "Ann";
    currentPosition().Person_Name = "Ann Smith";
  }
  // Switches on both optional buttons, configuration and to-do, so that the fullest row for a user
  // without groups is the normal case here.
  Settings settingsFor() override {
    Settings s = officeSettings();
    s.IsSystemAdmin = true;
    s.Show_ToDo_List = true;
    return s;
  }
  QWidget* build() {
    QWidget* strip = MAINBUTTONBAR(window.get());
    makeMainButtons(strip);
    window->show();
    return strip;
  }
  // The buttons left to right: {frame x, id}.
  static std::vector<std::pair<int, long>> row(QWidget* strip) {
    std::vector<std::pair<int, long>> out;
    // The position is read from the parent frame, since the label's own position is relative to
    // that frame.
    for (QLabel* label : strip->findChildren<QLabel*>())
      if (auto* b = dynamic_cast<ClickStatic*>(label)) out.push_back({currentPos(b->parentWidget()).x, b->cargo});
    // Pairs sort by x first, so the result does not depend on the order in which the buttons were
    // created.
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(ButtonBarTest, AdministratorWithToDoListAndNoGroups) {
  QWidget* strip = build();
  // The strip is 40 high and starts at 438, so it ends 2 pixels above the bottom of the 480 high
  // window. Its 628 pixels from x 6 leave 6 free on the right as well.
  EXPECT_EQ(currentPos(strip), (Pos{6, 480 - 42}));
  EXPECT_EQ(currentSize(strip), (Size{628, 40}));
  const int quitX = 628 - 40;
  // Left buttons stand 39 apart, a 37 wide frame and a gap of 2: the ninth is at 3 + 8 * 39 = 315.
  // The quit button is placed from the right edge instead, at 588, and ends 3 pixels before it.
  EXPECT_EQ(row(strip), (std::vector<std::pair<int, long>>{{3, 101}, {42, 102}, {81, 103}, {120, 105}, {159, 107},
                                                            {198, 116}, {237, 109}, {276, 123}, {315, 110},
                                                            {quitX, 108}}));
  MainButtons& b = mainButtons();
  EXPECT_EQ(b.GroupButton, nullptr);
  EXPECT_EQ(currentSize(b.PrintButton[0]), (Size{32, 32}));
  EXPECT_EQ(PrintButton[0], b.PrintButton[0]);
  EXPECT_EQ(currentSize(b.EditButton), (Size{30, 30}));
  EXPECT_EQ(currentSize(b.EditButton->parentWidget()), (Size{37, 36}));
  EXPECT_EQ(b.ToDoButton[0]->helpText(), "\"To Do\" List for Ann");
  EXPECT_EQ(b.ExitButton->helpText(), "Quit Vantrel");
  EXPECT_EQ(b.ClientButton->helpText(), "View/Update Client Database");
  // The name label: 3 pixels from the last left button and from the quit button.
  EXPECT_EQ(currentPos(b.nameLabel), (Pos{355, 2}));
  // The label takes what is left between the two groups: from 315 + 37 + 3 = 355 it is 230 wide
  // and ends at 585, 3 before the quit button at 588.
  EXPECT_EQ(currentSize(b.nameLabel), (Size{628 - 398, 32}));
  EXPECT_EQ(b.nameLabel->text(), "Ann Smith");
  EXPECT_EQ(b.nameLabel->font().bold(), true);
  EXPECT_EQ(b.nameLabel->font(), *fontFromName("11.Arial Bold"));
}

TEST_F(ButtonBarTest, GroupsAndAPlainUser) {
  Settings s = settingsFor();
  s.aGroupNames = {"Ann, Bob"};
  s.IsSystemAdmin = false;
  s.Show_ToDo_List = false;
  installSettings(s);
  QWidget* strip = build();
  auto r = row(strip);
  // Ten buttons less configuration and to-do, plus the group button, make nine. The check is an
  // ASSERT because r[5] is read next.
  ASSERT_EQ(r.size(), 9u);
  EXPECT_EQ(r[5], (std::pair<int, long>{198, 119}));
  EXPECT_EQ(mainButtons().ConfigButton, nullptr);
  EXPECT_EQ(mainButtons().GroupButton->helpText(), "Display Day's Schedule for Professional Groups");
  // The label follows the print button, the last on the left.
  EXPECT_EQ(currentPos(mainButtons().nameLabel).x, 276 + 40);
}

TEST_F(ButtonBarTest, PressAndReleaseLooksAndActions) {
  build();
  MainButtons& b = mainButtons();
  EXPECT_EQ(frameLook(b.EditButton->parentWidget()), 12);
  int lookWhilePressed = 0;
  // The replacement notes the frame's look at the moment the action runs. It holds a reference to
  // a local variable, so it must not be called after this test has ended.
  setViewOperation("EDITMANAGER", 1, [&](const OperationArgs&, std::string*) {
    lookWhilePressed = frameLook(b.EditButton->parentWidget());
    return true;
  });
  QTest::mousePress(b.EditButton, Qt::LeftButton);
  // Checked before the release is sent, which proves that the action runs on the press, with the
  // frame already sunk (15).
  EXPECT_EQ(lookWhilePressed, 15);
  QTest::mouseRelease(b.EditButton, Qt::LeftButton);
  EXPECT_EQ(frameLook(b.EditButton->parentWidget()), 14);

  prefs().nCurrentView = 1;
  QTest::mouseClick(b.WeekButton, Qt::LeftButton);
  EXPECT_EQ(prefs().nCurrentView, 2);
  // The week click has just set the view to 2; it goes back to 1 before the remaining clicks,
  // which are expected to reach the daily operations.
  prefs().nCurrentView = 1;
  QTest::mouseClick(b.PrintButton[0], Qt::LeftButton);
  QTest::mouseClick(b.ToDoButton[0], Qt::LeftButton);
  QTest::mouseClick(b.ConfigButton, Qt::RightButton);
  EXPECT_EQ(dailyOperationTrail(), (std::vector<std::string>{"EDITMANAGER(1, 1)", "PRINTDAILYSCHEDULE(1, Daily_Data)",
                                                             "TODOLIST(MainWindow)", "SHOWSERIALNUMBER(14, 16)"}));
}

TEST_F(ButtonBarTest, FindJumpsOnlyWhenTheDialogFoundAnAppointment) {
  build();
  ClickStatic* find = mainButtons().FindButton;
  setDailyOperation("FINDAPPOINTMENTS", [](const OperationArgs&, std::string*) { return false; });
  // The second argument is handed on to the search. As the operation returns false, the trail must
  // end there, with no calendar, menu or jump entry.
  BUTTONMANAGER(find, "SMTH0001");
  EXPECT_EQ(dailyOperationTrail(), (std::vector<std::string>{"FINDAPPOINTMENTS(MainWindow, SMTH0001)"}));
  EXPECT_EQ(frameLook(find->parentWidget()), 14);

  dailyOperationTrail().clear();
  // Plays a successful search: it writes the found key through code, changes the current person
  // and returns true.
  setDailyOperation("FINDAPPOINTMENTS", [](const OperationArgs&, std::string* code) {
    *code = "DOEJ0001";
    currentPosition().Person_Code = "WUCARL00";
    return true;
  });
  currentPosition().Person_Code = "SMITH000";
  currentPosition().Schedule_Date = monday();
  BUTTONMANAGER(find);
  // The order counts: calendar and person menu are brought up to the new position first, and the
  // jump to the found key comes last.
  EXPECT_EQ(dailyOperationTrail(), (std::vector<std::string>{"FINDAPPOINTMENTS(MainWindow, )", "UPDATECALENDARDATE(20261214)",
                                                             "UPDATEPERSONMENU()", "JUMPTOAPPT(DOEJ0001)"}));
}

TEST_F(ButtonBarTest, ShiftRightClickOnQuitSwitchesTheConsole) {
  build();
  ClickStatic* quit = mainButtons().ExitButton;
  // The starting value is kept so that the test holds whichever way the switch stands. The second
  // shift-click puts the shared run state back.
  const bool before = runState().Debugging;
  QTest::mouseClick(quit, Qt::RightButton);
  EXPECT_EQ(bool(runState().Debugging), before);
  QTest::mouseClick(quit, Qt::RightButton, Qt::ShiftModifier);
  EXPECT_NE(bool(runState().Debugging), before);
  QTest::mouseClick(quit, Qt::RightButton, Qt::ShiftModifier);
  EXPECT_EQ(bool(runState().Debugging), before);
}

}  // namespace
}  // namespace vt::test
