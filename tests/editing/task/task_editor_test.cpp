// The task editor on real widgets (offscreen): booking, reopening, lengths, refusals, the
// view-only form and the group path, on columns the test builds.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "app/prefs.h"
#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "core/qt_text.h"
#include "editing/appointment/appointment_editor.h"
#include "editing/task/task_editor.h"
#include "gui_driver.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/widgets.h"
#include "platform/os/sound_output.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"

namespace vt::test {
namespace {

// Drives the task editor with synthetic keys and clicks on three columns of rows held by the
// fixture. SetUp points the editor's column source, group hooks, alerts and sounds at the fixture.
// A test queues its steps first and then calls edit(), during which the steps run against the open
// editor. Afterwards it checks the returned result against the rows, and where needed the alerts,
// sounds and cursor.
class TaskEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings s;
    // The day runs from 480 to 660 minutes after midnight, so 180 / 15 gives the 12 rows each
    // column is resized to below. Row 1 is 8:00 and row 2 is 8:15.
    s.Schedule_Interval = 15;
    s.Day_Start = 480;
    s.Day_End = 660;
    s.Show_Durations = true;
    s.IsViewOnly = viewOnly;
    installSettings(s);
    prefs().nCurrentView = 1;
    prefs().Play_Sounds = true;
    runState().cUserName = "Tess";
    savedSound = soundOutput();
    setSoundOutput(sound);
    // Alerts are collected instead of shown, so a refusal can be checked by its text.
    commonServices().alertBox = [this](const AlertRequest& r) { alerts.push_back(r.text); };
    for (ScheduleColumn& c : columns) c.rows.resize(12);
    // View 1 gets the first column whatever number is asked for, which is why edit() can pass
    // column 0. Other views count columns from 1, and a number outside 1 to 3 gets null.
    appointmentColumnSource() = [this](int view, int column) -> ScheduleColumn* {
      if (view == 1) return &columns[0];
      return column >= 1 && column <= 3 ? &columns[size_t(column - 1)] : nullptr;
    };
    taskGroupHooks().memberCount = [] { return 3; };
    taskGroupHooks().moveCursor = [this](int column, int row) { cursor = {column, row}; };
  }
  void TearDown() override {
    // The column source and the group hooks capture this fixture, so they are emptied before it is
    // destroyed.
    appointmentColumnSource() = nullptr;
    taskGroupHooks() = {};
    setSoundOutput(savedSound);
  }

  // Runs the steps one by one while the editor is open.
  static void inSteps(std::vector<std::function<void()>> steps) {
    // The null check comes first because no editor exists until EDITATASK has built one.
    test::inSteps([] { return openTaskEditor() && openTaskEditor()->oTaskWindow->isVisible(); }, std::move(steps));
  }
  static const TaskEditorParts& ed() { return *openTaskEditor(); }
  static void key(int code) { pressKey(ed().oTaskWindow, code); }
  static void type(const char* text) {
    // The cast keeps characters above 127 from becoming negative key codes where char is signed.
    for (const char* p = text; *p; ++p) key(static_cast<unsigned char>(*p));
  }
  static std::string shown(QWidget* frame) {
    return staticText(frame->findChildren<QLabel*>().front());
  }
  static void shot(const char* name) {
    if (const char* dir = std::getenv("VT_SCREENSHOT_DIR")) {
      pump(300);
      EXPECT_EQ(std::system(("import -window root " + std::string(dir) + "/" + name + ".png").c_str()), 0);
    }
  }
  // Rows count from 1 as in the editor, so row 2 is rows[1]. A group task is opened from column 1.
  bool edit(int row, bool group = false) {
    return EDITATASK(nullptr, group ? 1 : 0, row, columns[0].rows[size_t(row - 1)], group);
  }

  bool viewOnly = false;
  std::array<ScheduleColumn, 3> columns;
  std::vector<std::string> alerts;
  task::Cell cursor;
  std::shared_ptr<RecordingSoundOutput> sound = std::make_shared<RecordingSoundOutput>();
  std::shared_ptr<SoundOutput> savedSound;
};

TEST_F(TaskEditorTest, BooksANewTaskAndReopensIt) {
  // This entry stops a task that starts on row 2 after row 4, which leaves lengths of 15, 30 and
  // 45 minutes.
  columns[0].rows[4].key = "SMITH000";  // an appointment on row 5
  columns[0].rows[4].length = 15;
  inSteps({[] {
             EXPECT_EQ(ed().oTaskWindow->title(), "  Schedule a Task at 08:15am");
             EXPECT_EQ(ed().oTaskLength->count(), 3);  // rows 2 to 4
             EXPECT_EQ(ed().oTaskLength->currentRow(), 0);
             EXPECT_EQ(fromQt(ed().oTaskLength->item(2)->text()), "45 Minutes");
             EXPECT_EQ(ed().oTaskWindow->focusWidget(), ed().oDescription);
             type("  call the bank  ");
             key(key::kEnter);  // on to the length list
           },
           [] {
             EXPECT_EQ(fromQt(ed().oDescription->text()), "Call the Bank");
             EXPECT_EQ(ed().oTaskWindow->focusWidget(), ed().oTaskLength);
             key(key::kDown);
             key(key::kDown);
           },
           [this] {
             // Cleared here so that the next step sees only the sound made by the key past the
             // end.
             sound->clear();
             key(key::kDown);  // past the last length: a clink, nothing changes
           },
           [this] {
             EXPECT_EQ(sound->played(), (std::vector<std::string>{"Update.Wav"}));
             EXPECT_EQ(ed().oTaskLength->currentRow(), 2);
             // Back from index 2 to index 1, so the task is saved with 30 minutes.
             key(key::kUp);
             key(key::kEnter);  // on to the comments: Enter adds no line
           },
           [] {
             type("ask for Jo");
             key(key::kEnter);  // moves on to the Save button, adding no line
           },
           [] {
             EXPECT_EQ(ed().oTaskWindow->focusWidget(), ed().oSaveButton);
             shot("task_editor");
             key(ALT("S"));
           }});
  ASSERT_TRUE(edit(2));
  const auto& rows = columns[0].rows;
  EXPECT_EQ(rows[1].key, "%Task002");
  EXPECT_EQ(rows[1].length, 30);
  EXPECT_EQ(rows[1].text, " Call the Bank");
  // The byte F7 parts the description from the comments. The literal is split because the "a" of
  // "ask" is a hex digit and would be read as part of the escape.
  EXPECT_EQ(rows[1].notes, "Call the Bank\xF7" "ask for Jo");
  EXPECT_EQ(rows[1].bookedBy, "Tess");
  // A continuation row holds its distance from the first row as a negative length, here -1 for row
  // 3. Row 4 stays free because 30 minutes fill two rows.
  EXPECT_EQ(rows[2].length, -1);
  EXPECT_TRUE(rows[3].isFree());

  // Reopened: the stored length at the top; a new description is trimmed but keeps its case.
  inSteps({[] {
             EXPECT_EQ(fromQt(ed().oDescription->text()), "Call the Bank");
             EXPECT_EQ(fromQt(ed().oComments->toPlainText()), "ask for Jo");
             EXPECT_EQ(ed().oTaskLength->currentRow(), 1);
             // The task's own rows 2 and 3 count as available along with free row 4, so the list
             // is as long as for a new task.
             EXPECT_EQ(ed().oTaskLength->count(), 3);
             // The typed text replaces the stored description rather than adding to it.
             type(" ring the bank ");
             key(key::kTab);
           },
           [] {
             EXPECT_EQ(fromQt(ed().oDescription->text()), "ring the bank");
             key(key::kUp);
           },
           [] { QTest::mouseClick(ed().oSaveButton, Qt::LeftButton); }});
  ASSERT_TRUE(edit(2));
  EXPECT_EQ(rows[1].text, " ring the bank");
  EXPECT_EQ(rows[1].length, 15);
  EXPECT_TRUE(rows[2].isFree());  // the second row given up
}

TEST_F(TaskEditorTest, CancelsAndRefusesAnEmptyDescription) {
  // A copy, so that later edits to the column cannot change what it is compared with.
  const ScheduleColumn before = columns[0];
  inSteps({[] { type("Lunch"); }, [] { key(key::kTab); }, [] { key(key::kEsc); }});  // Esc in the length list
  EXPECT_FALSE(edit(3));
  inSteps({[] { type("Lunch"); }, [] { key(ALT("C")); }});
  EXPECT_FALSE(edit(3));
  inSteps({[] { QTest::mouseClick(ed().oCancelButton, Qt::LeftButton); }});
  EXPECT_FALSE(edit(3));
  EXPECT_TRUE(alerts.empty());
  // Blanks alone are trimmed to nothing, so Save raises the alert and books nothing.
  inSteps({[] { type("   "); }, [] { key(ALT("S")); }});
  EXPECT_FALSE(edit(3));
  EXPECT_EQ(alerts, (std::vector<std::string>{"A Description is Required to Schedule a Task!"}));
  EXPECT_EQ(columns[0].rows, before.rows);
}

TEST_F(TaskEditorTest, GroupTaskGoesIntoEveryMemberUnlessARowIsTaken) {
  // Any view but 1 makes the column source tell the three members apart.
  prefs().nCurrentView = 3;
  columns[2].rows[4].key = "%Break005";
  inSteps({[] {
             EXPECT_EQ(ed().oTaskWindow->title(), "  Schedule a Group Task at 09:00am");
             type("Staff meeting");
             key(key::kTab);
           },
           [] {
             key(key::kDown);  // two slots: rows 5 and 6
             key(ALT("S"));
           }});
  EXPECT_FALSE(edit(5, true));
  EXPECT_EQ(sound->played().back(), "Whistle.Wav");
  // Both numbers count from 1: columns[2].rows[4] is member 3, row 5.
  EXPECT_EQ(cursor, (task::Cell{3, 5}));
  // Row 6 would have been the task's second slot. It is free in each column, also for the members
  // whose rows were not taken.
  for (const ScheduleColumn& c : columns) EXPECT_TRUE(c.rows[5].isFree());

  columns[2].rows[4] = SlotRecord{};
  inSteps({[] { type("Staff meeting"); }, [] { key(ALT("S")); }});
  ASSERT_TRUE(edit(5, true));
  for (const ScheduleColumn& c : columns) {
    EXPECT_EQ(c.rows[4].key, "%Task005");
    EXPECT_EQ(c.rows[4].text, " Staff Meeting");
  }
}

class ViewOnlyTaskEditorTest : public TaskEditorTest {
 protected:
  void SetUp() override {
    // Must be set before the base SetUp, which copies it into the installed settings.
    viewOnly = true;
    TaskEditorTest::SetUp();
  }
};

TEST_F(ViewOnlyTaskEditorTest, ShowsTheTaskWithOnlyOK) {
  // Written straight into the rows, since this form has no Save button. At 15 minutes a row, 60
  // minutes fill rows 4 to 7.
  task::saveTaskRows(columns[0], ColumnSettings::from(settings()), {4, "%Task004", "Audit", "Bring files", 60, "Tess"});
  const ScheduleColumn before = columns[0];
  inSteps({[] {
             EXPECT_EQ(ed().oSaveButton, nullptr);
             EXPECT_EQ(buttonText(ed().oCancelButton), "OK");
             EXPECT_EQ(shown(ed().descriptionShown), "Audit");
             EXPECT_EQ(shown(ed().lengthShown), "1 Hour");
             shot("task_editor_view_only");
             key(ALT("S"));  // nothing
           },
           [] {
             // Alt+S in the step before has not ended the editor, so the click on OK is what
             // closes it.
             EXPECT_FALSE(ed().ReadExit);
             QTest::mouseClick(ed().oCancelButton, Qt::LeftButton);
           }});
  // OK stands in the Cancel button's place and gives the same false result.
  EXPECT_FALSE(edit(4));
  EXPECT_EQ(columns[0].rows, before.rows);
}

}  // namespace
}  // namespace vt::test
