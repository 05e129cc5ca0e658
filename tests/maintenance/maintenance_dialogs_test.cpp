// The purge, the rebuild and the quick update as the administrator meets them, on the offscreen
// platform: the dialogs driven by their buttons, the tables after them, the repair log on paper.
#include "maintenance/maintenance_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>

#include "app/prefs.h"
#include "core/qt_text.h"
#include "data/background_threads.h"
#include "gui_driver.h"
#include "platform/gui/keys.h"
#include "mail/mail_recorder.h"
#include "mail/mail_system.h"
#include "maintenance/backup_dialogs.h"
#include "maintenance/purge.h"
#include "maintenance/quick_update.h"
#include "maintenance/work_folder.h"
#include "maintenance_fixture.h"
#include "pdf_text.h"
#include "platform/gui/browse.h"
#include "platform/os/sound_output.h"
#include "ui/common/common_services.h"
#include "ui/common/window_helpers.h"
#include "ui/fields/slepic.h"

namespace vt::test {
namespace {

namespace fs = std::filesystem;

// Searches the top-level windows by object name and gives null when none matches. A window that
// still exists but is hidden counts as absent, so the tests can ask for null after a dialog has
// ended, whether or not its object is destroyed.
QWidget* shownWindow(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name && w->isVisible()) return w;
  return nullptr;
}

// With VT_SHOTS naming a folder, a window is saved there as a picture to be looked at.
void shoot(QWidget* window, const char* name) {
  // Without VT_SHOTS nothing happens. The result of save is ignored, so a picture that cannot be
  // written does not fail a test.
  if (const char* folder = std::getenv("VT_SHOTS")) window->grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

// Puts recorders in place of the message boxes, the pause and the view reload, so a test runs
// without waiting for a person and can read afterwards what was said, asked and reloaded. The
// dialogs themselves stay real: a test registers a handler with whenModal first and then makes the
// call that opens the dialog.
class MaintenanceDialogs : public OfficeTest {
 protected:
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    ::setenv("VT_PRINT_PDF", pdf.file("log.pdf").c_str(), 1);
    OfficeTest::SetUp();
    runState().cUserDirectory = user.path().string();
    runState().cUserConfigFile = user.file("prefs.CFG").string();
    apply();
    installCommonServices(sound_);
    prefs().Play_Sounds = false;
    prefs().UseDefaultPrinter = true;
    commonServices().alertBox = [this](const AlertRequest& r) { alerts.push_back(r.text); };
    // The same answer goes to every question of a run: false stops the rebuild at its first
    // question, true carries it through both.
    commonServices().isConfirmed = [this](const ConfirmRequest& r) {
      questions.push_back(r.text);
      return answer;
    };
    // The pause returns at once, so no test waits through it.
    maintenancePause() = [](int) {};
    maintenanceReloadView() = [this](int mode) { reloads.push_back(mode); };
    // The expected purge range is last year by the real clock, so the test days are dated from
    // today and not written as fixed years.
    lastYear = Date::today().year() - 1;
  }
  void TearDown() override {
    // The hooks outlive the fixture, and the reload hook holds a pointer to it. It must be cleared
    // here, or a later call would reach a destroyed object.
    maintenancePause() = [](int) {};
    maintenanceReloadView() = nullptr;
    uninstallCommonServices();
    OfficeTest::TearDown();
    ::unsetenv("VT_PRINT_PDF");
    ::unsetenv("XDG_DATA_HOME");
  }

  // Joins a year and four digits into the key form of the schedule's dates: 2009 and "0101" give
  // "20090101".
  std::string year(int y, const char* monthDay) { return std::to_string(y) + monthDay; }

  // These are built with the fixture object, before SetUp runs, so their paths already exist when
  // the environment variables are set from them.
  ScratchFolder home, user, pdf;
  std::shared_ptr<RecordingSoundOutput> sound_ = std::make_shared<RecordingSoundOutput>();
  std::vector<std::string> questions;
  // The mode passed to each view reload, in order: the purge passes 1 and the rebuild 2.
  std::vector<int> reloads;
  bool answer = true;
  int lastYear = 0;
};

// Three runs over one office: Cancel at the question, Esc at the choice, then Yes. The days added
// stand on both edges of the range, January 1 and December 31 of last year, and one day just past
// it, so a range that is off by a day at either end fails.
TEST_F(MaintenanceDialogs, PurgeStartAndYesRemoveLastYearAndCancelChangesNothing) {
  appendDay(schedule(), "SMITH", year(lastYear, "0101").c_str(), "first of last year");
  appendDay(schedule(), "SMITH", year(lastYear, "1231").c_str(), "last of last year");
  appendDay(schedule(), "JONES", year(lastYear + 1, "0101").c_str(), "this year");

  // Cancel at the question: nothing changes, the tables are reopened and the view reloaded.
  dataTables().closeAll();
  // The tables are closed before the bytes are read, here and at the later comparison, so both
  // pictures are of closed files and not of tables in use.
  const auto before = folderBytes(folder.path());
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  // The handler has to be registered before PURGECALENDARDAYS, which returns only when its dialog
  // has ended.
  whenModal([](QWidget* dialog) {
    EXPECT_EQ(dialog->objectName(), "PurgeDialog");
    shoot(dialog, "purge-choice");
    clickButton(dialog, "Start Purge");
    // The question appears in the same dialog after Start Purge, so the handler waits for a Yes
    // button there instead of for a second window. The pointer is captured by value because these
    // functions run after the outer one has returned.
    whenReady([dialog] { return findButton(dialog, "Yes") != nullptr; },
              [dialog] {
                shoot(dialog, "purge-question");
                clickButton(dialog, "Cancel");
              });
  });
  PURGECALENDARDAYS();
  EXPECT_EQ(reloads, std::vector<int>{1});
  // Esc at the choice cancels as the Cancel button does.
  whenModal([](QWidget* dialog) { pressKey(dialog, key::kEsc); });
  PURGECALENDARDAYS();
  EXPECT_EQ(reloads, (std::vector<int>{1, 1}));
  ASSERT_NE(dataTables().find(kScheduleAlias), nullptr);
  dataTables().closeAll();
  EXPECT_EQ(folderBytes(folder.path()), before);
  ASSERT_TRUE(OPENSYSTEMDATAFILES());

  std::string asked;
  whenModal([&asked](QWidget* dialog) {
    // The two date fields are only looked up, never filled in, so the range in the question below
    // is the one the dialog proposes by itself.
    auto* from = dialog->findChild<SLEPic*>("oFromDate");
    auto* to = dialog->findChild<SLEPic*>("oToDate");
    ASSERT_TRUE(from && to);
    clickButton(dialog, "Start Purge");
    whenReady([dialog] { return findButton(dialog, "Yes") != nullptr; },
              [dialog, &asked] {
                asked = fromQt(dialog->findChild<QLabel*>("oMessage")->text());
                clickButton(dialog, "Yes");
              });
  });
  PURGECALENDARDAYS();
  const std::string y = std::to_string(lastYear);
  EXPECT_EQ(asked, "Are You Sure You Want to Purge Schedule Days Between 01/01/" + y + " and 12/31/" + y + "?");
  EXPECT_EQ(reloads, (std::vector<int>{1, 1, 1}));
  const std::string found = readTable(folder.file("VTLData.DBF"), "acctid apptdate");
  // The outside reader also lists records marked deleted, with a star in front. The year must
  // therefore be gone from the rows altogether; a mark alone would not pass.
  EXPECT_EQ(found.find(std::to_string(lastYear)), std::string::npos) << found;
  EXPECT_NE(found.find("JONES|" + year(lastYear + 1, "0101")), std::string::npos) << found;
  // The fixture's days of December 2009 lie before the range and must survive it.
  EXPECT_NE(found.find("SMITH|20091221"), std::string::npos) << found;
  EXPECT_FALSE(shownWindow("PurgeDialog"));
}

TEST_F(MaintenanceDialogs, APurgeRefusedWhileTheScheduleIsHeldElsewhere) {
  // A second work area on the same file is enough to refuse the purge, without any lock on it. It
  // stays open to the end of the test. No dialog handler is registered, because the refusal comes
  // as an alert.
  auto held = tables::WorkArea::open(folder.file("VTLData.DBF"), "Elsewhere");
  PURGECALENDARDAYS();
  EXPECT_EQ(alerts, std::vector<std::string>{"The Schedule Cannot Be Purged|While Other Users Are Logged On!"});
  EXPECT_NE(dataTables().find(kScheduleAlias), nullptr);
}

TEST_F(MaintenanceDialogs, TheRepairLogRunsOnAsManyPagesAsItNeeds) {
  std::vector<std::string> log;
  // Seventy entries are meant to overflow one page. The ending "; Record Deleted!" looked for
  // below is not in these lines; the printing adds it.
  for (int n = 1; n <= 70; ++n) log.push_back("Error Reading Schedule Data for Person " + std::to_string(n) + " on 12/21/2009");
  PRINTERRORLOG(log);
  const fs::path file = pdf.file("log.pdf");
  ASSERT_TRUE(fs::exists(file));
  EXPECT_GE(pdfPageCount(file), 2);
  const std::string text = pdfText(file);
  EXPECT_NE(text.find("Database Repair"), std::string::npos);
  // The first, a middle and the last entry, so that text lost at a page break or at the end shows.
  for (int n : {1, 35, 70})
    EXPECT_NE(text.find("Person " + std::to_string(n) + " on 12/21/2009; Record Deleted!"), std::string::npos) << n;
  // On every page each entry stands above the footer.
  std::map<int, double> footerTop;
  // Positions grow down the page. The largest yMin among the matching words is kept for each page,
  // so the same word in a heading higher up does not count as the footer. A page without such a
  // word keeps 0, and the comparison below then fails.
  for (const PdfWord& w : pdfWords(file))
    if (w.text.rfind("Vantrel", 0) == 0) footerTop[w.page] = std::max(footerTop[w.page], w.yMin);
  for (const PdfWord& w : pdfWords(file))
    if (w.text == "Deleted!") {
      EXPECT_LT(w.yMax, footerTop[w.page]) << "page " << w.page;
    }
}

TEST_F(MaintenanceDialogs, TheRebuildAsksTwiceThenRebuildsAndReloads) {
  // With the first question answered no, the second is never asked and the files stay byte for
  // byte the same.
  answer = false;
  dataTables().closeAll();
  const auto before = folderBytes(folder.path());
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  FIXDATABASES();
  EXPECT_EQ(questions, std::vector<std::string>{"Are You Sure You Want to|Rebuild the System Databases?"});
  dataTables().closeAll();
  EXPECT_EQ(folderBytes(folder.path()), before);
  ASSERT_TRUE(OPENSYSTEMDATAFILES());

  answer = true;
  questions.clear();
  FIXDATABASES();
  EXPECT_EQ(questions, (std::vector<std::string>{"Are You Sure You Want to|Rebuild the System Databases?",
                                                 "Did You Back-Up Your Current Data?"}));
  EXPECT_EQ(reloads.back(), 2);
  EXPECT_TRUE(fs::exists(fileInFolder(folder.path(), "VTLData.CDX")));
  // Of the six schedule records only two remain. The day without text and the day without a person
  // are the two the closing message counts; the retired day and the user-list record are gone as
  // well but are not in that count.
  EXPECT_EQ(readTable(folder.file("VTLData.DBF"), "acctid apptdate"), "SMITH|20091221\nSMITH|20091222\n");
  // is_empty throws when the folder does not exist, so this line asks both for the folder and for
  // something in it.
  EXPECT_FALSE(fs::is_empty(fs::path(USERDATAPATH()) / "Pre-Repair"));
  // The end says that it is done and what it did.
  const long clients = dataTables().select(kClientAlias).recCount();
  ASSERT_FALSE(alerts.empty());
  EXPECT_EQ(alerts.back(), "The Databases Have Been Rebuilt!|" + std::to_string(clients) + " Client Record" +
                               (clients == 1 ? "" : "s") + " and 2 Schedule Records Were Kept.|2 Schedule Records "
                               "Without a Person, a Date or a Day Were Left Out.|The Safety Copies Are in|" +
                               (fs::path(USERDATAPATH()) / "Pre-Repair").string());
}

TEST_F(MaintenanceDialogs, TheQuickUpdateDialogChecksTheAddressBeforeGo) {
  // With the date fixed at March 10, 2010 the list runs from April 2009 to March 2010, and the
  // January in it is the one the dialog must offer.
  quickUpdateToday() = [] { return Date::fromYmd(2010, 3, 10); };
  std::string month;
  bool goBefore = true, goAfter = false;
  whenModal([&](QWidget* dialog) {
    auto* months = dialog->findChild<QComboBox*>("oMonths");
    auto* email = dialog->findChild<SLEPic*>("oEmail");
    ASSERT_TRUE(months && email);
    month = fromQt(months->currentText());
    goBefore = findButton(dialog, "Go")->isEnabled();
    // The focus moves only inside the active window.
    QApplication::setActiveWindow(dialog);
    email->setFocus();
    email->setText("John Smith@Mail.COM");
    // Moving the focus away is what ends the entry of the address; Go is expected to come on only
    // after that.
    months->setFocus();
    // Whether or not Go comes on, the dialog is closed in the end, so a fault fails the test
    // instead of leaving the dialog open.
    auto clock = std::make_shared<QElapsedTimer>();
    // The clock is shared because the waiting function outlives this handler. Its 20 seconds end
    // before the 30 given to whenReady, so Cancel is still pressed when Go stays off.
    clock->start();
    whenReady([dialog, clock] { return findButton(dialog, "Go")->isEnabled() || clock->elapsed() > 20000; },
              [&, dialog] {
                shoot(dialog, "quick-update");
                goAfter = findButton(dialog, "Go")->isEnabled();
                clickButton(dialog, "Cancel");
              },
              30000);
  });
  SENDQUICKUPDATE(nullptr);
  // The date hook is global and TearDown does not restore it, so the test puts today's date back
  // itself.
  quickUpdateToday() = [] { return Date::today(); };
  EXPECT_EQ(month, "January, 2010");
  EXPECT_FALSE(goBefore);
  EXPECT_TRUE(goAfter);
  EXPECT_FALSE(fs::exists(user.file(kQuickArchive)));
}

}  // namespace
}  // namespace vt::test

namespace vt::test {
namespace {

TEST_F(MaintenanceDialogs, ThePostalCodeWindowNamesTheCountrysWordAndClosesOnlyByCancel) {
  EXPECT_EQ(zipCodeUpdateTitle(), "  Update Zipcode Database");
  // The country setting reaches the title only after apply.
  s.lIsUnitedKingdom = true;
  apply();
  EXPECT_EQ(zipCodeUpdateTitle(), "  Update Post Code Database");
  bool stillOpenAfterAltP = false;
  whenModal([&](QWidget* dialog) {
    EXPECT_EQ(fromQt(dialog->windowTitle()), "  Update Post Code Database");
    shoot(dialog, "postal-code");
    pressKey(dialog, ALT("P"));
    // Lets pending events run, so that a window closed by Alt+P would be seen as closed in the
    // next line.
    pump(50);
    stillOpenAfterAltP = dialog->isVisible();
    clickButton(dialog, "Cancel");
  });
  ZIPCODEUPDATE();
  EXPECT_TRUE(stillOpenAfterAltP);
  EXPECT_FALSE(shownWindow("ZipCodeUpdate"));
}

}  // namespace
}  // namespace vt::test

namespace vt::test {
namespace {

TEST_F(MaintenanceDialogs, TheMasterScheduleBrowseShowsDeletedRowsAndClosesWithItsWindow) {
  std::string title;
  int rows = 0;
  std::string lastRow;
  whenModal([&](QWidget* dialog) {
    title = fromQt(dialog->windowTitle());
    auto* browse = dialog->findChild<Browse*>("oBrowse");
    ASSERT_NE(browse, nullptr);
    // The last position is the row count: two SMITH days, the empty day, the day without a person,
    // the retired day and the user list make 6.
    rows = browse->lastPosition();
    lastRow = browse->column(1)->data(rows);
    shoot(dialog, "raw-browse");
    dialog->close();
  });
  FILEBROWSER(1);
  EXPECT_EQ(title, "Master Schedule File");
  EXPECT_EQ(rows, 6);  // the retired day and the user list included
  EXPECT_NE(lastRow.find('%'), std::string::npos);
  EXPECT_FALSE(shownWindow("RawBrowse"));
  // The browse shows deleted rows, but the shared schedule table must hide them again once the
  // window is closed.
  EXPECT_TRUE(schedule().deletedHidden());
}

}  // namespace
}  // namespace vt::test
