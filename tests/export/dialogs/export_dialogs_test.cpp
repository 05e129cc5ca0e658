// The three export dialogs driven as a person would: the format, the period, the save dialog's
// answer, and what the dialog shows when the file is written.
#include "export/export_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "../export_fixture.h"
#include "app/services.h"
#include "data/background_threads.h"
#include "platform/gui/colors.h"
#include "platform/gui/events.h"
#include "platform/gui/file_dialogs.h"
#include "platform/gui/widgets.h"
#include "ui/common/notices.h"
#include "ui/fields/slepic.h"

namespace vt::test {
namespace {

class ExportDialogTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    addClient({"SMITJOHN", "John", "Smith", "Mary", "", "Albany", "NY ", "12345", Date(), "Two\r\nlines", ""});
    addDay("JANEDOE0", Date::fromYmd(2008, 3, 3),
           day({dayrec::stampToken("    5.25"), dayrec::locationToken(2), entry(570, "SMITJOHN")}));
    addDay("JANEDOE0", Date::fromYmd(2009, 12, 30), day({dayrec::locationToken(2)}));
    exporting::outcomePause() = [this](int hundredths) {
      pauses.push_back(hundredths);
      if (QWidget* m = find<QWidget>("oMessage")) outcome = staticText(m);
      if (const char* dir = std::getenv("VT_SCREENSHOT_DIR"))
        if (QWidget* d = shownDialog())
          d->grab().save(QString::fromStdString(std::string(dir) + "/" + d->objectName().toStdString() + "-done.png"));
    };
    commonServices().isConfirmed = [this](const ConfirmRequest& r) {
      questions.push_back(r.text);
      return true;
    };
    stopsBefore = autoExchangeStops();
    startsBefore = autoExchangeStarts();
  }
  void TearDown() override {
    saveFileDialogAnswer() = nullptr;
    exporting::outcomePause() = [](int h) { pauseWithoutInput(h); };
    ExportTest::TearDown();
  }

  // The export dialog on screen.
  static QWidget* shownDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->objectName().contains("Export")) return w;
    return nullptr;
  }
  template <class T>
  static T* find(const char* name) {
    QWidget* modal = shownDialog();
    if (!modal) return nullptr;
    if (modal->objectName() == name) return qobject_cast<T*>(modal);
    return modal->findChild<T*>(name);
  }

  // Runs `act` once the dialog `name` shows, from inside its loop.
  void whenShown(const char* name, std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
      QWidget* modal = shownDialog();
      if (!modal || modal->objectName() != name) return;
      timer->stop();
      timer->deleteLater();
      if (const char* dir = std::getenv("VT_SCREENSHOT_DIR"))
        modal->grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
      act(modal);
    });
    timer->start();
  }

  // Runs `act` from inside the dialog's loop once the loop has handed on every input it took.
  static void whenHandled(std::function<void()> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
      if (EventLoop* loop = EventLoop::innermost(); loop && loop->pending()) return;
      timer->stop();
      timer->deleteLater();
      act();
    });
    timer->start();
  }

  static void pressEsc(QWidget* target) {
    QApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  }

  std::vector<int> pauses;
  std::string outcome;
  std::vector<std::string> questions;
  int stopsBefore = 0, startsBefore = 0;
};

TEST_F(ExportDialogTest, ClientExportWritesTheChosenFileAndIgnoresEsc) {
  saveFileDialogAnswer() = [this](const SaveFileRequest& r) {
    EXPECT_EQ(r.title, " Client Extract File");
    EXPECT_EQ(r.pattern, "*.CSV *.TXT");
    return std::optional<std::filesystem::path>(folder.file("clients"));
  };
  bool stillOpenAfterEsc = false;
  whenShown("ExportClientData", [&](QWidget* dialog) {
    auto* box = find<QCheckBox>("oNoHeaders");
    find<QRadioButton>("oDBFFile")->click();
    EXPECT_FALSE(box->isEnabled());
    find<QRadioButton>("oCSVFile")->click();
    EXPECT_TRUE(box->isEnabled());
    EXPECT_FALSE(box->isChecked());
    pressEsc(dialog);
    QTimer::singleShot(50, [&, dialog] {
      stillOpenAfterEsc = dialog->isVisible();
      find<QPushButton>("oStartButton")->click();
    });
  });
  EXPORTCLIENTDATA();
  EXPECT_TRUE(stillOpenAfterEsc);
  EXPECT_EQ(outcome, "Client Export File Created!");
  EXPECT_EQ(pauses, std::vector<int>{200});
  // A name typed without an extension gets the chosen format's.
  EXPECT_FALSE(std::filesystem::exists(folder.file("clients.dbf")));
  const auto written = folder.file("clients.csv");
  EXPECT_EQ(ScratchFolder::read(written).rfind("\"CLIENTID\",", 0), 0u);
  EXPECT_EQ(pythonCsv(written).find("column counts"), std::string::npos);
  EXPECT_EQ(autoExchangeStops() - stopsBefore, 1);
  EXPECT_EQ(autoExchangeStarts() - startsBefore, 1);
}

// The keyboard alone: the client dialog opens with "Export Now" focused and Enter presses it; Enter
// on "Cancel" cancels.
TEST_F(ExportDialogTest, EnterPressesTheFocusedButton) {
  saveFileDialogAnswer() = [this](const SaveFileRequest&) {
    return std::optional<std::filesystem::path>(folder.file("keys.txt"));
  };
  const auto pressEnter = [](QWidget* dialog) {
    QApplication::postEvent(dialog->focusWidget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
  };
  whenShown("ExportClientData", [&](QWidget* dialog) {
    EXPECT_EQ(dialog->focusWidget(), find<QPushButton>("oStartButton"));
    pressEnter(dialog);
  });
  EXPORTCLIENTDATA();
  EXPECT_EQ(outcome, "Client Export File Created!");
  EXPECT_EQ(ScratchFolder::read(folder.file("keys.txt")).rfind("\"CLIENTID\",", 0), 0u);

  outcome.clear();
  whenShown("ExportClientData", [&](QWidget* dialog) {
    find<QPushButton>("oCancelButton")->setFocus();
    pressEnter(dialog);
  });
  EXPORTCLIENTDATA();
  EXPECT_TRUE(outcome.empty());
  EXPECT_TRUE(pauses.size() == 1u);
}

TEST_F(ExportDialogTest, AppointmentExportShowsTheStoredPeriodAndWritesATable) {
  std::filesystem::path target = folder.file("appts");
  saveFileDialogAnswer() = [&](const SaveFileRequest&) { return std::optional(target); };
  whenShown("ExportAppointmentData", [&](QWidget*) {
    EXPECT_EQ(find<SLEPic>("oStartDate")->text().toStdString(), "03/03/2008");
    EXPECT_EQ(find<SLEPic>("oEndDate")->text().toStdString(), "12/30/2009");
    find<QRadioButton>("oDBFFile")->click();
    find<QPushButton>("oStartButton")->click();
  });
  EXPORTAPPOINTMENTDATA();
  EXPECT_EQ(outcome, "Export File Created!");
  EXPECT_NE(pythonDbf(folder.file("appts.dbf")).find("\"SMITJOHN\""), std::string::npos);

  // A folder that is not there: the failure text, no file, both threads running again.
  target = folder.file("none/appts.txt");
  whenShown("ExportAppointmentData", [&](QWidget*) { find<QPushButton>("oStartButton")->click(); });
  EXPORTAPPOINTMENTDATA();
  EXPECT_EQ(outcome, "Export File Could Not Be Written!");
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(autoExchangeStops() - stopsBefore, 2);
  EXPECT_EQ(autoExchangeStarts() - startsBefore, 2);
}

TEST_F(ExportDialogTest, CancelledSaveDialogAndEscTouchNoThread) {
  saveFileDialogAnswer() = [](const SaveFileRequest&) { return std::optional<std::filesystem::path>(); };
  whenShown("ExportAppointmentData", [&](QWidget*) { find<QPushButton>("oStartButton")->click(); });
  EXPORTAPPOINTMENTDATA();
  whenShown("MailMergeExport", [&](QWidget* dialog) {
    EXPECT_EQ(find<SLEPic>("oStartDate")->text().toStdString(), DTOC(Date::today() + 14));
    EXPECT_EQ(find<SLEPic>("oEndDate")->text().toStdString(), DTOC(Date::today() + 28));
    EXPECT_EQ(find<QCheckBox>("oNoHeaders"), nullptr);
    pressEsc(dialog);
  });
  MAILMERGEEXPORT();
  EXPECT_TRUE(pauses.empty());
  EXPECT_EQ(autoExchangeStops(), stopsBefore);
}

// A link another account planted under the chosen name, also one pointing nowhere: the user is
// told it is there, with its name, instead of being asked to overwrite; nothing is written.
TEST_F(ExportDialogTest, ALinkUnderTheChosenNameIsNamedAndNothingIsWritten) {
  ScratchFolder outside;
  const auto target = folder.file("merge.txt");
  std::filesystem::create_symlink(outside.file("profile"), target);
  alerts.clear();
  saveFileDialogAnswer() = [&](const SaveFileRequest&) { return std::optional(target); };
  whenShown("MailMergeExport", [&](QWidget* dialog) {
    find<QPushButton>("oStartButton")->click();
    pressEsc(dialog);  // the refusal leaves the dialog open
  });
  MAILMERGEEXPORT();
  EXPECT_EQ(alerts, std::vector<std::string>{nonRegularFileText(target)});
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(autoExchangeStops(), stopsBefore);
  EXPECT_TRUE(std::filesystem::is_symlink(target));
  EXPECT_FALSE(std::filesystem::exists(outside.file("profile")));
}

TEST_F(ExportDialogTest, MailMergeOverAnEmptyPeriodSaysSoAndLeavesNoFile) {
  const auto target = folder.file("merge.txt");
  ScratchFolder::read(folder.write("merge.txt", "old"));
  saveFileDialogAnswer() = [&](const SaveFileRequest&) { return std::optional(target); };
  whenShown("MailMergeExport", [&](QWidget*) { find<QPushButton>("oStartButton")->click(); });
  MAILMERGEEXPORT();
  EXPECT_EQ(questions, std::vector<std::string>{"Overwrite \"merge.txt\""});
  EXPECT_EQ(outcome, "No Appointments Found!");
  EXPECT_EQ(pauses, std::vector<int>{300});
  EXPECT_FALSE(std::filesystem::exists(target));
}

// Leaving "Period End" checks it against "Period Start" of the dialog on screen: an end before the
// start turns pink, an emptied end takes back its refill date; the dialog then still exports.
TEST_F(ExportDialogTest, LeavingTheEndFieldComparesWithTheStartFieldOnScreen) {
  std::filesystem::path target = folder.file("period.txt");
  saveFileDialogAnswer() = [&](const SaveFileRequest&) { return std::optional(target); };
  std::vector<bool> pinkAfterLeaving;
  std::string refilled;
  whenShown("ExportAppointmentData", [&](QWidget*) {
    auto* start = find<SLEPic>("oStartDate");
    auto* end = find<SLEPic>("oEndDate");
    const auto pink = [end] { return end->palette().color(QPalette::Base) == colorOf(clr::kPink); };
    end->SetData(Date::fromYmd(2008, 3, 2));  // the day before the start
    Q_EMIT end->inputFocusLost();
    pinkAfterLeaving.push_back(pink());
    start->SetData(Date::fromYmd(2008, 3, 1));
    Q_EMIT end->inputFocusLost();
    pinkAfterLeaving.push_back(pink());
    end->SetData(Date());
    Q_EMIT end->inputFocusLost();
    refilled = end->text().toStdString();
    find<QPushButton>("oStartButton")->click();
  });
  EXPORTAPPOINTMENTDATA();
  EXPECT_EQ(pinkAfterLeaving, (std::vector<bool>{true, false}));
  EXPECT_EQ(refilled, "12/30/2009");  // the last stored day
  EXPECT_EQ(outcome, "Export File Created!");
}

// The period typed in full, four-digit years and all, in the program's two-digit date format:
// both exports write the rows of the typed days and no others, in particular none of the days of
// the same dates twenty years apart that a cut year would read.
TEST_F(ExportDialogTest, TypedFourDigitYearsGiveTheRowsOfTheTypedDays) {
  setDateFormat(DateFormat::american());
  for (int y : {2020, 2026})
    for (int d : {15, 16, 17}) addDay("JANEDOE0", Date::fromYmd(y, 12, d), day({dayrec::locationToken(2), entry(600, "SMITJOHN")}));
  // The keys join the dialog's own loop, which hands them to the field.
  const auto type = [](SLEPic* field, const char* digits) {
    field->setFocus();
    QTest::keyClicks(field, digits);
  };
  struct Case {
    const char* dialog;
    void (*run)();
    const char* done;
  } cases[] = {{"ExportAppointmentData", EXPORTAPPOINTMENTDATA, "Export File Created!"},
               {"MailMergeExport", MAILMERGEEXPORT, "Mail Merge File Created!"}};
  for (const Case& c : cases) {
    const auto target = folder.file(std::string(c.dialog) + ".dbf");
    saveFileDialogAnswer() = [&](const SaveFileRequest&) { return std::optional(target); };
    std::string shownStart, shownEnd;
    whenShown(c.dialog, [&](QWidget* dialog) {
      QApplication::setActiveWindow(dialog);
      EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
      find<QRadioButton>("oDBFFile")->click();
      type(find<SLEPic>("oStartDate"), "12152026");
      whenHandled([&] {
        shownStart = find<SLEPic>("oStartDate")->text().toStdString();
        type(find<SLEPic>("oEndDate"), "12162026");
        whenHandled([&] {
          shownEnd = find<SLEPic>("oEndDate")->text().toStdString();
          find<QPushButton>("oStartButton")->click();
        });
      });
    });
    c.run();
    EXPECT_EQ(shownStart, "12/15/2026") << c.dialog;
    EXPECT_EQ(shownEnd, "12/16/2026") << c.dialog;
    EXPECT_EQ(outcome, c.done) << c.dialog;
    const std::string rows = pythonDbf(target);
    for (const char* date : {"20261215", "20261216"}) EXPECT_NE(rows.find(date), std::string::npos) << c.dialog << " " << date;
    for (const char* date : {"20261217", "20201215", "20201216"}) EXPECT_EQ(rows.find(date), std::string::npos) << c.dialog << " " << date;
  }
}

TEST_F(ExportDialogTest, PeriodFieldCheck) {
  const Date refill = Date::fromYmd(2008, 3, 3), start = Date::fromYmd(2009, 1, 10);
  const auto empty = exporting::checkPeriodField(Date(), refill, start);
  EXPECT_TRUE(empty.refilled && empty.accepted && empty.date == refill);
  EXPECT_FALSE(exporting::checkPeriodField(start - 1, refill, start).accepted);
  EXPECT_TRUE(exporting::checkPeriodField(start, refill, start).accepted);
  EXPECT_TRUE(exporting::checkPeriodField(start - 100, refill, std::nullopt).accepted);
}

}  // namespace
}  // namespace vt::test
