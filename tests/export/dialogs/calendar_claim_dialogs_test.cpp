// The calendar exchange dialog and the claim dialog driven as a person would: the period, the
// save dialog's answer, the file written; the diagnosis codes typed and submitted.
#include "export/calendar_claim_dialogs.h"

#include <QApplication>
#include <QPushButton>

#include "../export_fixture.h"
#include "app/prefs.h"
#include "gui_driver.h"
#include "platform/gui/file_dialogs.h"
#include "platform/gui/keys.h"
#include "platform/gui/widgets.h"
#include "core/qt_text.h"
#include "ui/common/window_helpers.h"
#include "ui/fields/slepic.h"

namespace vt::test {
namespace {

// Each test registers its handler with whenModal before the call that opens the dialog, because
// that call returns only once the handler has closed the box. Handlers mostly copy what they see
// into locals, and the test checks those after the call returns.
class CalendarClaimDialogs : public ExportTest {
 protected:
  const Date d = Date::fromYmd(2009, 12, 21);
  // The base fixture is set up first, since the client, the day and the settings go into what it
  // prepares. The entry's 540 is minutes after midnight, 540 / 60 = 9:00, which the calendar test
  // finds again as T090000. The day and the current position must name the same code, JANEDOE0,
  // for the export to find the entry.
  void SetUp() override {
    ExportTest::SetUp();
    addClient({"SMITJOHN", "John", "Smith", "", "", "Albany", "NY", "12345", Date(), "", ""});
    addDay("JANEDOE0", d, day({entry(540, "SMITJOHN", 5, "Bring card")}));
    currentPosition() = {"Jane Doe", "JANEDOE0", d};
    prefs().nCurrentView = 1;
    // Any confirmation is answered yes at once, so no test waits for a person.
    commonServices().isConfirmed = [](const ConfirmRequest&) { return true; };
  }
  void TearDown() override {
    // The answers capture locals of the test by reference, so they are dropped before another test
    // could call them.
    saveFileDialogAnswer() = nullptr;
    ExportTest::TearDown();
  }
  // Pictures are taken only when VT_SCREENSHOTS names a folder; a failed save does not fail the
  // test.
  static void keepPicture(QWidget* box, const char* name) {
    if (const char* dir = std::getenv("VT_SCREENSHOTS")) box->grab().save(QString(dir) + "/" + name);
  }
  static SLEPic* field(QWidget* box, const char* name) { return box->findChild<SLEPic*>(name); }
  // Gives the date as year, month, day digits, such as 20091221, or an empty text when the field's
  // value is not a date.
  static std::string dateIn(SLEPic* f) {
    const FieldValue v = f->GetData();
    const Date* date = std::get_if<Date>(&v);
    return date ? DTOS(*date) : "";
  }
};

TEST_F(CalendarClaimDialogs, ThePeriodGoesToTheChosenFile) {
  const auto path = folder.file("Jane Doe.VCS");
  std::string offered;
  saveFileDialogAnswer() = [&](const SaveFileRequest& r) {
    offered = r.title + "|" + r.filterName + "|" + r.pattern;
    return std::optional<std::filesystem::path>(path);
  };
  std::string heading, start, end, shown;
  bool stayedOpen = false;
  whenModal([&](QWidget* box) {
    heading = staticText(box->findChild<QWidget*>("oHeading"));
    keepPicture(box, "calendar-export.png");
    start = dateIn(field(box, "oStartDate"));
    end = dateIn(field(box, "oEndDate"));
    shown = field(box, "oStartDate")->EditBuffer() + "|" + field(box, "oEndDate")->EditBuffer();
    // An empty start is refused: the dialog stays.
    field(box, "oStartDate")->SetData(Date());
    pressKey(box, ALT("S"));
    stayedOpen = box->isVisible();
    // The start date is put back so that the second attempt passes the check and the dialog
    // closes.
    field(box, "oStartDate")->SetData(d);
    clickButton(box, "~Start");
  });
  PDAEXPORT();
  EXPECT_EQ(heading, "Export Events for Jane Doe");
  EXPECT_EQ(start, "20091221");
  EXPECT_EQ(end, "20091221");
  EXPECT_EQ(shown, "12/21/2009|12/21/2009") << "the years in four digits, whatever the date format";
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(offered, " Calendar Exchange File|Calendar Exchange Files|*.VCS");
  const std::string text = ScratchFolder::read(path);
  EXPECT_NE(text.find("SUMMARY: John Smith (Exam)\r\nDESCRIPTION:Bring card\r\nDTSTART:20091221T090000"), std::string::npos)
      << text;

  // A folder that is not there: the alert, no file.
  alerts.clear();
  saveFileDialogAnswer() = [&](const SaveFileRequest&) {
    return std::optional<std::filesystem::path>(folder.file("gone/x.VCS"));
  };
  whenModal([](QWidget* box) { pressKey(box, key::kEnter); });  // Enter presses the focused Start
  PDAEXPORT();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], "Could Not Create File|" + folder.file("gone/x.VCS").string());

  // Esc: nothing asked, nothing written.
  offered.clear();
  whenModal([](QWidget* box) { pressKey(box, key::kEsc); });
  PDAEXPORT();
  EXPECT_EQ(offered, "");
}

// The offered file name comes from the person's name, but never names another folder.
TEST_F(CalendarClaimDialogs, TheOfferedFileNameIsAPlainName) {
  struct NameCase {
    const char* person;
    const char* offered;
  };
  // Each slash, backslash, tab or line feed becomes one underscore while dots and spaces stay, so
  // "../..\x" is offered as ".._.._x.VCS".
  for (const NameCase& c : {NameCase{"a/b", "a_b.VCS"}, NameCase{"../..\\x", ".._.._x.VCS"},
                            NameCase{"Ann\tLee\n", "Ann_Lee_.VCS"}, NameCase{"Jane Doe", "Jane Doe.VCS"}}) {
    currentPosition() = {c.person, "JANEDOE0", d};
    std::string offered = "(none)";
    saveFileDialogAnswer() = [&](const SaveFileRequest&) {
      offered = saveFileDialogDefaultName();
      // An empty answer stands for a cancelled save dialog, so only the offered name is tested.
      return std::optional<std::filesystem::path>();
    };
    whenModal([](QWidget* box) { clickButton(box, "~Start"); });
    PDAEXPORT();
    EXPECT_EQ(offered, c.offered) << c.person;
  }
}

TEST_F(CalendarClaimDialogs, ClaimCodesAreCompactedAndWritten) {
  s.cClientExchangeFolder = folder.path().string();
  apply();
  runState().cUserName = "Ann";
  std::string title;
  whenModal([&](QWidget* box) {
    title = fromQt(box->windowTitle());
    // The codes are typed into the second and fourth boxes with gaps between. The claim holds them
    // trimmed, in capitals and moved up to the first two places, with the two empty ones last.
    field(box, "oDiagnosis2")->SetData(std::string(" v70.0 "));
    field(box, "oDiagnosis4")->SetData(std::string("250.00"));
    keepPicture(box, "claim.png");
    pressKey(box, ALT("S"));
  });
  // The note's line break becomes a bar in the claim, which keeps the record on one line.
  EXPECT_TRUE(SENTTOEZCLAIM("SMITJOHN", d, "Follow-up\r\nBring card"));
  EXPECT_EQ(title, " Submit Claim for John Smith");
  const std::string claim = "\"SMITJOHN\",12/21/2009,\"V70.0\",\"250.00\",\"\",\"\",\"Follow-up|Bring card\",\"Ann\"\r\n";
  EXPECT_EQ(ScratchFolder::read(folder.file("Vantrel.AXF")), claim);

  // Esc writes nothing; a view-only user sees "OK" and cannot submit.
  whenModal([](QWidget* box) { pressKey(box, key::kEsc); });
  EXPECT_FALSE(SENTTOEZCLAIM("SMITJOHN", d, ""));
  s.IsViewOnly = true;
  apply();
  // Starts as the opposite of what is expected, so the check fails if the handler never runs.
  bool submitEnabled = true;
  std::string cancelCaption;
  whenModal([&](QWidget* box) {
    submitEnabled = box->findChild<QPushButton*>("oSubmitButton")->isEnabled();
    cancelCaption = buttonText(box->findChild<QPushButton*>("oCancelButton"));
    // Alt+S must have no effect for a view-only user, so Esc is what closes the dialog.
    pressKey(box, ALT("S"));
    pressKey(box, key::kEsc);
  });
  EXPECT_FALSE(SENTTOEZCLAIM("SMITJOHN", d, ""));
  EXPECT_FALSE(submitEnabled);
  EXPECT_EQ(cancelCaption, "OK");
  EXPECT_EQ(ScratchFolder::read(folder.file("Vantrel.AXF")), claim) << "still the one line";
}

}  // namespace
}  // namespace vt::test
