// The office's own appointment fields in the appointment editor, on real widgets over real tables
// in a scratch data folder: placing, loading, the leave checks, the fee, the date picker and the
// user-field string saved into the slot record.

#include "data_fixture.h"
#include "app/prefs.h"
#include "editing/appointment/appointment_editor_p.h"
#include "editing/appointment/appointment_fields.h"
#include "editing/appointment/appointment_fields_rules.h"
#include "editing/datepicker/get_new_date.h"
#include "gui_driver.h"
#include "platform/gui/click_static.h"
#include "platform/gui/geometry.h"
#include "platform/gui/hover_highlight.h"
#include "platform/gui/widgets.h"
#include "platform/os/sound_output.h"
#include "ui/common/sound_cues.h"
#include "ui/fields/slepic.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>

namespace vt::test {
namespace {

using appt::AppointmentEditor;
using tables::WorkArea;

const std::string S(1, appt::kFieldEnd);

// The position given here is the place in the saved string, not the number in the widget name,
// which comes from the order in the field list.
CustomField def(int position, const char* caption, const char* type, const char* picture = "",
                const char* f5 = "", const char* f6 = "", const char* f7 = "") {
  CustomField f;
  f.position = position;
  f.caption = caption;
  f.type = type;
  f.picture = picture;
  f.field5 = f5;
  f.field6 = f6;
  f.field7 = f7;
  return f;
}

class ApptFields : public DataFolderTest {
 protected:
  // The base fixture comes first, then the settings are filled in and applied before the data
  // files are opened. The session and the hooks are global, so they are emptied here to keep one
  // test's state out of the next.
  void SetUp() override {
    DataFolderTest::SetUp();
    setDateFormat(DateFormat::american());
    s.Schedule_Interval = 15;
    s.Day_Start = 480;
    s.aApptTypeList = {{1, "Consultation", -1, 15, 40, ""}, {2, "Exam", 5, 45, 90, ""}};
    s.aAppointmentLength = {{"15 min", 15}, {"30 min", 30}};
    CustomField plan = def(4, "Plan", "L");
    plan.choices = {"Monthly", "Yearly", "3 Months"};
    // The spacer is the sixth entry, so list order and saved place part from there on: "Count" is
    // the widget ApptField7 but is saved at place 6. "Extra" is ApptField8 with place 12, beyond
    // the ten places of the string.
    s.aApptFields = {def(1, "Referral", "C"),
                     def(2, "Fee", "N", "@$ 999,999.99"),
                     def(3, "Follow-up", "D", "TODAY"),
                     plan,
                     def(5, "Paid", "M", "Cash", "Card!", "Check"),
                     CustomField{},
                     def(6, "Count", "N", "9999", "1"),
                     def(12, "Extra", "C")};
    // These indexes count from 0, so they reach Fee, Follow-up and Count.
    s.aApptFields[1].displayLength = 11;
    s.aApptFields[2].displayLength = 10;
    s.aApptFields[6].displayLength = 4;
    s.nApptFields = static_cast<int>(s.aApptFields.size());
    s.nApptFeeField = 2;
    apply();
    runState().cUserName = "Tess";
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    appendClients(clients(), {{"SMITJOHN", "John", "Smith"}});
    column.personCode = "ANNLEE00";
    column.date = Date::today() + 10;
    column.rows.resize(20);
    appointmentSession() = {};
    appointmentEditorHooks() = {};
    // The editor gets its today from this hook, so the date checks give the same result on
    // whatever day the tests run. The column's own date still follows the real clock.
    appointmentEditorHooks().today = [this] { return today; };
    setSoundOutput(sound);
    prefs().Play_Sounds = true;
  }
  void TearDown() override {
    // Takes the recorder out of the global sound output, so that later tests do not play into it.
    setSoundOutput(nullptr);
    DataFolderTest::TearDown();
  }
  WorkArea& clients() { return dataTables().select("Clients"); }

  // Runs the editor on a row counted from 1 and returns whether it was saved. The editor is modal
  // and blocks this call, so the steps are queued beforehand and run inside its event loop. They
  // have to end by saving or closing, otherwise the call does not return.
  bool run(int row, std::function<void(AppointmentEditor*)> steps) {
    appt::EditorRequest r;
    r.row = row;
    r.columnData = &column;
    r.clients = &clients();
    r.schedule = &dataTables().select("Schedule");
    whenReady([] { return dynamic_cast<AppointmentEditor*>(QApplication::activeModalWidget()) != nullptr; },
              [steps] {
                auto* e = dynamic_cast<AppointmentEditor*>(QApplication::activeModalWidget());
                // Qt reports keyboard focus only for widgets in the active window, and the leave
                // checks depend on hasFocus().
                QApplication::setActiveWindow(e);
                steps(e);
              });
    return appt::runAppointmentEditor(r, column.rows[static_cast<size_t>(row - 1)]);
  }
  template <class W>
  static W* control(AppointmentEditor* e, int index) {
    // The index counts list entries from 1, spacers included. The result is null when the name or
    // the widget class does not match.
    return e->findChild<W*>(QStringLiteral("ApptField%1").arg(index));
  }
  // Leaves `field` for `other`; true when the field kept the focus (refused).
  static bool leave(QWidget* field, QWidget* other) {
    other->setFocus(Qt::TabFocusReason);
    // A refused field takes the focus back once the focus change is over.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    return field->hasFocus();
  }
  // Types through key events, so the field's own key handling takes part. Empty text leaves the
  // field cleared, which the lower limit check uses.
  static void typeInto(SLEPic* field, const std::string& text) {
    field->setFocus(Qt::TabFocusReason);
    field->Clear();
    field->setCursorPosition(0);
    QTest::keyClicks(field, QString::fromStdString(text));
  }
  static void shot(const char* name) {
    // Pictures are taken only when the environment variable names a folder. The short wait lets
    // the window paint first, and a failing command fails the test.
    if (const char* dir = std::getenv("VT_SCREENSHOT_DIR")) {
      pump(300);
      EXPECT_EQ(std::system(("import -window root " + std::string(dir) + "/" + name + ".png").c_str()), 0);
    }
  }

  Date today = Date::fromYmd(2026, 12, 14);
  ScheduleColumn column;
  std::shared_ptr<RecordingSoundOutput> sound = std::make_shared<RecordingSoundOutput>();
};

TEST_F(ApptFields, PlacesLoadsChecksAndSavesTheValues) {
  SlotRecord& slot = column.rows[4];
  slot.key = "SMITJOHN";
  slot.length = 15;
  slot.bookedBy = "Tess";
  slot.notes = " ";
  // Place 1 holds the text, place 4 the list choice by number and place 6 the count. Place 5 is
  // empty, so the options fall back to the caption marked with "!".
  slot.customValues = "Walk-in" + S + S + S + "2" + S + S + "5" + S;
  std::vector<std::string> log;
  const bool saved = run(5, [&](AppointmentEditor* e) {
    // The base height is 315, to which the eight entries add 25 each and the box another 20.
    EXPECT_EQ(e->size(), QSize(400, 315 + 8 * 25 + 20));
    QWidget* box = e->findChild<QWidget*>("ApptFieldLabel1")->parentWidget();
    // Rows from the top: 8 entries (a spacer among them) from y 192 down to 17.
    EXPECT_EQ(currentPos(e->findChild<QWidget*>("ApptFieldLabel1")), (Pos{10, 191}));
    // The seventh of eight rows is one step above the bottom: 17 + 25 = 42.
    EXPECT_EQ(currentPos(control<SLEPic>(e, 7)), (Pos{118, 42}));
    EXPECT_EQ(e->findChild<QWidget*>("ApptFieldLabel6"), nullptr);  // the spacer keeps its row empty
    EXPECT_EQ(staticText(e->findChild<QWidget*>("ApptFieldLabel3")), "Follow-up:");
    EXPECT_EQ(currentSize(control<SLEPic>(e, 2)).w, 110);
    EXPECT_EQ(currentSize(control<SLEPic>(e, 3)).w, 90);
    EXPECT_EQ(currentSize(control<QComboBox>(e, 4)).w, currentSize(box).w - 150);

    // Loaded: the text, no fee (a client is booked), the second choice, the default option.
    EXPECT_EQ(control<SLEPic>(e, 1)->text(), "Walk-in");
    EXPECT_EQ(std::get<double>(control<SLEPic>(e, 2)->GetData()), 0.0);
    EXPECT_EQ(control<QComboBox>(e, 4)->currentText(), "Yearly");
    EXPECT_TRUE(e->findChild<QRadioButton*>("ApptField5Option2")->isChecked());
    EXPECT_EQ(e->findChild<QRadioButton*>("ApptField5Option2")->text(), "Card");
    shot("appointment_fields");

    // A date before today is refused: the old value, the failure colours, the clink, the focus.
    SLEPic* date = control<SLEPic>(e, 3);
    typeInto(date, "12/13/2026");
    // Emptied after the typing, so the list below holds just what leaving the field played.
    sound->clear();
    EXPECT_TRUE(leave(date, control<SLEPic>(e, 1)));
    EXPECT_EQ(sound->played(), (std::vector<std::string>{"Update.Wav"}));
    EXPECT_EQ(std::get<Date>(date->GetData()), Date());
    EXPECT_EQ(textColour(date), 0);
    EXPECT_EQ(date->property("vtBackground").toInt(), 3);
    typeInto(date, "12/14/2026");
    EXPECT_FALSE(leave(date, control<SLEPic>(e, 1)));
    EXPECT_EQ(textColour(date), 1);
    // A date without its year takes this year before the check.
    typeInto(date, "12/20");
    const std::string typed = date->text().toStdString();
    EXPECT_FALSE(leave(date, control<SLEPic>(e, 1))) << typed << " " << (alerts.empty() ? "" : alerts.back());
    EXPECT_EQ(std::get<Date>(date->GetData()), Date::fromYmd(2026, 12, 20));

    // The count's lower limit 1 refuses an empty field; a negative fee shows in pink.
    SLEPic* count = control<SLEPic>(e, 7);
    typeInto(count, "");
    EXPECT_TRUE(leave(count, control<SLEPic>(e, 1)));
    // The accepted 3 replaces the loaded 5 and turns up at place 6 of the saved string.
    typeInto(count, "3");
    EXPECT_FALSE(leave(count, control<SLEPic>(e, 1)));
    SLEPic* fee = control<SLEPic>(e, 2);
    typeInto(fee, "-5");
    EXPECT_FALSE(leave(fee, control<SLEPic>(e, 1)));
    EXPECT_EQ(textColour(fee), 3);

    // Leading blanks move to the end; the field at place 12 is edited but not saved.
    typeInto(control<SLEPic>(e, 1), "  Dr. Lee");
    EXPECT_FALSE(leave(control<SLEPic>(e, 1), control<SLEPic>(e, 8)));
    // The text keeps its nine characters here; the two blanks now at the end are dropped when the
    // string is joined.
    EXPECT_EQ(control<SLEPic>(e, 1)->text(), "Dr. Lee  ");
    typeInto(control<SLEPic>(e, 8), "kept here");
    EXPECT_FALSE(leave(control<SLEPic>(e, 8), control<SLEPic>(e, 1)));
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
  });
  ASSERT_TRUE(saved);
  // The choice loaded as "2" is written back as its text. Place 5 stays empty because the default
  // option was shown but not clicked, and the string ends at place 6 because place 12 does not
  // fit.
  EXPECT_EQ(slot.customValues, "Dr. Lee" + S + "-5" + S + DTOC(Date::fromYmd(2026, 12, 20)) + S + "Yearly" + S + S + "3" + S);
}

TEST_F(ApptFields, OptionsListsAndTheFeeOfTheChosenType) {
  SlotRecord& slot = column.rows[4];
  slot.customValues = S + S + S + "Foo" + S + "3" + S;
  const bool saved = run(5, [&](AppointmentEditor* e) {
    // No client yet: the fee field shows type 1's fee.
    EXPECT_EQ(std::get<double>(control<SLEPic>(e, 2)->GetData()), 40.0);
    // A stored text that is not among the choices selects nothing but stays visible as the
    // placeholder, and the joined string below still carries it.
    EXPECT_EQ(control<QComboBox>(e, 4)->currentIndex(), -1);
    EXPECT_EQ(control<QComboBox>(e, 4)->placeholderText(), "Foo");
    EXPECT_TRUE(e->findChild<QRadioButton*>("ApptField5Option3")->isChecked());
    e->typeBox()->setCurrentIndex(1);
    // Qt sends activated() for a user's choice, not for setCurrentIndex(), so the signal is sent
    // by hand to make the editor take over the fee of 90.
    Q_EMIT e->typeBox()->activated(1);
    EXPECT_EQ(std::get<double>(control<SLEPic>(e, 2)->GetData()), 90.0);
    // Joins the values of the open editor without saving. Count has no value, so the string is cut
    // after place 5.
    EXPECT_EQ(PUTAPPTFIELDDATA(), S + "90" + S + S + "Foo" + S + "3" + S);
    sound->clear();
    QTest::mouseClick(e->findChild<QRadioButton*>("ApptField5Option1"), Qt::LeftButton);
    EXPECT_EQ(sound->played(), (std::vector<std::string>{"Click.Wav"}));
    EXPECT_EQ(PUTAPPTFIELDDATA(), S + "90" + S + S + "Foo" + S + "1" + S);
    e->close();
  });
  EXPECT_FALSE(saved);
  EXPECT_EQ(slot.customValues, S + S + S + "Foo" + S + "3" + S);  // a cancel keeps the stored values
}

TEST_F(ApptFields, RightClickOnADateOpensThePicker) {
  SlotRecord& slot = column.rows[4];
  slot.key = "SMITJOHN";
  slot.length = 15;
  slot.notes = " ";
  slot.customValues = " ";
  Date picked;
  const bool saved = run(5, [&](AppointmentEditor* e) {
    SLEPic* date = control<SLEPic>(e, 3);
    date->setFocus();
    // The steps are queued before the right click is signalled and wait for the picker to become
    // visible.
    inSteps([] { return openDatePicker() && openDatePicker()->window->isVisible(); },
            {[&] {
               EXPECT_EQ(openDatePicker()->window->title(), " Enter Follow-up");
               shot("date_picker_over_editor");
               const MonthSheet& sheet = openDatePicker()->sheet;
               picked = sheet.monthStart + 20;
               // Cells and day buttons share one index, so the button to click is found by
               // comparing the cells' dates.
               for (int n = 0; n < kMonthCells; ++n)
                 if (sheet.cells[size_t(n)].date == picked) QTest::mouseClick(openDatePicker()->days[n], Qt::LeftButton);
             }});
    Q_EMIT date->customContextMenuRequested({5, 5});
    // Moving the focus on is part of taking over the picked date, so the test waits for it, two
    // seconds at most, before saving.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !date->hasFocus(); }, 2000));  // the Tab moved on
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
  });
  ASSERT_TRUE(saved);
  EXPECT_EQ(appt::fieldPiece(slot.customValues, 3), DTOC(picked));
}

}  // namespace
}  // namespace vt::test
