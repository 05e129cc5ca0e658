// The reminder run's dialog and the announcement dialog driven as a person would, on real tables,
// with the mail system recorded, and one reminder run whose mails go to an SMTP server on
// 127.0.0.1.
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <chrono>

#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/background_threads.h"
#include "gui_driver.h"
#include "mail/announcements.h"
#include "mail/mail_text.h"
#include "mail/not_sent_list.h"
#include "pdf_text.h"
#include "print/memo_printout.h"
#include "ui/common/mail_program_notice.h"
#include "ui/common/message_boxes.h"
#include "ui/common/memo_commands.h"
#include "mail/reminder_run.h"
#include "platform/gui/colors.h"
#include "platform/gui/file_dialogs.h"
#include "platform/gui/geometry.h"
#include "platform/gui/widgets.h"
#include "platform/tables/work_area.h"
#include "reminder_fixture.h"
#include "smtp_peer.h"
#include "ui/common/window_helpers.h"
#include "ui/fields/slepic.h"

namespace vt::test {
namespace {

// A date as the dialog's date fields show it: their template gives the year four digits.
std::string fieldText(Date d) {
  DateFormat format = dateFormat();
  format.century = true;
  return DTOC(d, format);
}

QWidget* shown(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == name) return w;
  return nullptr;
}

// The dialog once it shows and has become the active window (so focus changes reach its fields).
bool active(const char* name) {
  QWidget* d = shown(name);
  return d && QApplication::activeWindow() == d;
}

// Moves the focus to `to` and waits until the field left runs its exit check.
void focusTo(QWidget* to) {
  to->setFocus();
  if (!QTest::qWaitFor([to] { return to->hasFocus(); }, 10000)) ADD_FAILURE() << "the focus did not move";
  pump(10);
}

// Leaves the From field (its check enables Start) and presses Start.
void leaveFromAndStart(QWidget* d) {
  focusTo(d->findChild<SLEPic*>("oEndDate"));
  auto* start = d->findChild<QPushButton*>("oStartButton");
  if (QTest::qWaitFor([start] { return start->isEnabled(); }, 10000)) {
    start->click();
  } else {
    ADD_FAILURE() << "Start stayed disabled";
    d->findChild<QPushButton*>("oCancelButton")->click();
  }
}

// Saves a picture of the window when VT_SCREENSHOT_DIR names a folder.
void screenshot(QWidget* w, const std::string& name) {
  if (const char* dir = std::getenv("VT_SCREENSHOT_DIR"))
    w->grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
}

void pressEsc(QWidget* target) {
  QApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
}

// A mail server that keeps each message at once and says so `seconds` later.
SmtpPeer::Options keptAndAnsweredLate(double seconds) {
  SmtpPeer::Options o;
  o.keptDelaySeconds = seconds;
  return o;
}

class ReminderRunTest : public ReminderTest {
 protected:
  void SetUp() override {
    ReminderTest::SetUp();
    s.cClientLabel = "Patient";
    s.cSMTPFrom = "Front Desk <desk@office.test>";
    apply();
    range = defaultReminderRange(Date::today());
    addClient("SMTH0001", "John", "Smith", "smith@x.org");
    addClient("QPUB0001", "John Q.", "Public", "q@x.org");
    addClient("NOML0001", "No", "Mail", "");
    mailHooks().pause = [this](int n) {
      pauses.push_back(n);
      if (n == 300 && reminderRun() && reminderRun()->oMessage) {
        outcome = staticText(reminderRun()->oMessage);
        screenshot(reminderRun()->oDialog, "SendReminders-done");
      }
    };
    stops = autoExchangeStops();
    starts = autoExchangeStarts();
    savedViewer = notSentViewer();
    notSentViewer() = [this](QWidget*, const NotSentList& list) { unreached.push_back(list.lines); };
  }
  void TearDown() override {
    notSentViewer() = savedViewer;
    postCardRuns().clear();
    ReminderTest::TearDown();
  }
  void bookFive() {
    addDay("JANEDOE0", range.from + 1,
           {dayrec::locationToken(2), entry(480, "SMTH0001"), entry(540, "QPUB0001"), entry(600, "NOML0001"),
            entry(660, "SMTH0001"), entry(720, "QPUB0001"), entry(780, "SMTH0001")});
  }

  ReminderRange range;
  std::string outcome;
  int stops = 0, starts = 0;
  std::function<void(QWidget*, const NotSentList&)> savedViewer;
  std::vector<std::vector<std::string>> unreached;
};

TEST_F(ReminderRunTest, TheDialogProposesTheWeeksAndEscTouchesNothing) {
  bookFive();
  std::string title;
  bool startEnabled = true;
  std::string from, to;
  Size size;
  whenReady([] { return active("SendReminders"); }, [&] {
    QWidget* d = shown("SendReminders");
    screenshot(d, "SendReminders");
    title = d->windowTitle().toStdString();
    size = layoutSize(d);
    startEnabled = d->findChild<QPushButton*>("oStartButton")->isEnabled();
    from = d->findChild<SLEPic*>("oStartDate")->text().toStdString();
    to = d->findChild<SLEPic*>("oEndDate")->text().toStdString();
    EXPECT_EQ(d->findChild<QCheckBox*>("oEMailFilter"), nullptr);
    pressEsc(d->findChild<SLEPic*>("oStartDate"));
  });
  SENDREMINDERS(kEMailRun);
  EXPECT_EQ(title, "  Generate E\xC2\xB7Mail Appointment Reminders");
  EXPECT_EQ(size, (Size{375, 175}));
  EXPECT_FALSE(startEnabled);
  EXPECT_EQ(from, fieldText(range.from));
  EXPECT_EQ(to, fieldText(range.to));
  EXPECT_TRUE(mail->calls.empty());
  EXPECT_EQ(autoExchangeStops(), stops);
  EXPECT_EQ(autoExchangeStarts(), starts);
  EXPECT_EQ(reminderRun(), nullptr);
}

TEST_F(ReminderRunTest, LeavingTheDateFieldsChecksThem) {
  std::vector<std::string> seen;
  whenReady([] { return active("SendReminders"); }, [&] {
    QWidget* d = shown("SendReminders");
    auto* fromField = d->findChild<SLEPic*>("oStartDate");
    auto* toField = d->findChild<SLEPic*>("oEndDate");
    auto* start = d->findChild<QPushButton*>("oStartButton");
    // The From moved past the To: the To follows, Start can be pressed.
    focusTo(fromField);
    fromField->SetData(range.to + 7);
    focusTo(toField);
    seen.push_back(toField->text().toStdString());
    seen.push_back(start->isEnabled() ? "start" : "no start");
    // A From before today is refused and keeps the focus.
    focusTo(fromField);
    fromField->SetData(Date::today() - 1);
    toField->setFocus();
    (void)QTest::qWaitFor([fromField] { return fromField->palette().color(QPalette::Base) == colorOf(clr::kPink); },
                          10000);
    seen.push_back(fromField->hasFocus() ? "kept" : "left");
    seen.push_back(std::to_string(fromField->palette().color(QPalette::Base) == colorOf(clr::kPink)));
    seen.push_back(played().empty() ? "" : played().back());
    d->findChild<QPushButton*>("oCancelButton")->click();
  });
  SENDREMINDERS(kEMailRun);
  EXPECT_EQ(seen, (std::vector<std::string>{fieldText(range.to + 20), "start", "kept", "1", "Update.Wav"}));
  EXPECT_EQ(autoExchangeStops(), stops);
}

TEST_F(ReminderRunTest, AStoppedRunSaysHowManyWentAndEverythingIsRestarted) {
  bookFive();
  mail->smtp = true;
  mail->failureKind = SendFailure::Server;
  mail->failureWords = "the server closed the connection";
  int n = 0;
  mail->onCall = [&](const std::string& call) {
    if (call.starts_with("SMTP_SEND")) mail->sendResult = ++n < 3;
  };
  whenReady([] { return active("SendReminders"); }, [&] {
    leaveFromAndStart(shown("SendReminders"));
  });
  // The clients the run did not reach are listed for the office to mail by hand.
  notSentViewer() = savedViewer;
  std::string listed;
  whenReady([] { return shown("MemoEditor") != nullptr; }, [&] {
    QWidget* list = shown("MemoEditor");
    listed = fromQt(list->findChild<QPlainTextEdit*>("oMemo")->toPlainText());
    screenshot(list, "RemindersNotSent");
    list->findChild<QPushButton*>("oCancelMemoButton")->click();
  });
  SENDREMINDERS(kEMailRun);
  const std::string day = DTOC(range.from + 1);
  EXPECT_EQ(listed, "John Smith <smith@x.org>  " + day + " 11:00am: not sent, the mail server failed: the server closed the connection\n"
                    "John Q. Public <q@x.org>  " + day + " 12:00pm: not tried, sending stopped at the mail server's failure\n"
                    "John Smith <smith@x.org>  " + day + " 1:00pm: not tried, sending stopped at the mail server's failure");
  EXPECT_EQ(outcome, "Sending Stopped\r\n2 of 5 Sent");
  EXPECT_EQ(mail->htmlMails.size(), 3u);
  EXPECT_EQ(mail->calls.back(), "SMTP_CLOSE");
  EXPECT_EQ(autoExchangeStops(), stops + 1);
  EXPECT_EQ(autoExchangeStarts(), starts + 1);
  // The stop sounds as it is told, before the list is closed with its click.
  ASSERT_GE(played().size(), 2u);
  EXPECT_EQ(played()[played().size() - 2], "Wah Wah.Wav");
  EXPECT_EQ(played().back(), "Click.Wav");
}

TEST_F(ReminderRunTest, NothingFoundAndPostCards) {
  whenReady([] { return active("SendReminders"); }, [&] { pressKey(shown("SendReminders"), ALT("C")); });
  SENDREMINDERS(kEMailRun);
  EXPECT_EQ(autoExchangeStops(), stops);
  // An empty period: said so, tables reopened and threads started again.
  whenReady([] { return active("SendReminders"); }, [&] {
    QWidget* d = shown("SendReminders");
    focusTo(d->findChild<SLEPic*>("oEndDate"));
    if (!QTest::qWaitFor([d] { return d->findChild<QPushButton*>("oStartButton")->isEnabled(); }, 10000))
      ADD_FAILURE() << "Start stayed disabled";
    pressKey(d, ALT("S"));
    if (!d->findChild<QPushButton*>("oStartButton")->isEnabled()) pressKey(d, ALT("C"));
  });
  SENDREMINDERS(kEMailRun);
  EXPECT_EQ(outcome, "\r\nNo Appointments Found!");
  EXPECT_EQ(autoExchangeStarts(), starts + 1);
  // Post cards with the e-mail filter: the client without an address; Start and Cancel are back
  // for the printer, whose suspend toggle re-labels Start.
  bookFive();
  std::vector<std::string> seen;
  postCardPrinter() = [&](const ReminderList& list) {
    ReminderRunState* run = reminderRun();
    seen.push_back(std::to_string(list.size()) + " " + list[0].clientCode);
    seen.push_back(run->oStartButton->isVisible() && run->oCancelButton->isVisible() ? "buttons" : "no buttons");
    run->IsSuspended = SETSUSPEND(run->IsSuspended);
    seen.push_back(buttonText(run->oStartButton) + " " + staticText(run->oMessage));
    run->IsSuspended = SETSUSPEND(run->IsSuspended);
    seen.push_back(buttonText(run->oStartButton) + " " + staticText(run->oMessage));
  };
  whenReady([] { return active("SendReminders"); }, [&] {
    QWidget* d = shown("SendReminders");
    screenshot(d, "SendReminders-postcards");
    d->findChild<QCheckBox*>("oEMailFilter")->click();
    leaveFromAndStart(d);
  });
  SENDREMINDERS(kPostCardRun);
  postCardPrinter() = [](const ReminderList& list) { postCardRuns().push_back(list); };
  EXPECT_EQ(seen, (std::vector<std::string>{"1 NOML0001", "buttons", "~Resume Printing Suspended!",
                                            "~Suspend Printing Postcards..."}));
}

// A period whose bookings all belong to clients no longer on file says so, and how many, whole,
// until the user has read it: OK ends the run, no pause does.
TEST_F(ReminderRunTest, BookingsOfClientsNoLongerOnFileAreToldUntilOk) {
  addDay("JANEDOE0", range.from + 1, {dayrec::locationToken(2), entry(480, "GONE0001"), entry(540, "GONE0002")});
  whenReady([] { return active("SendReminders"); }, [&] { leaveFromAndStart(shown("SendReminders")); });
  std::string text;
  bool whole = false;
  whenReady(
      [] {
        QWidget* d = shown("SendReminders");
        QPushButton* ok = d ? d->findChild<QPushButton*>("oOkButton") : nullptr;
        return ok && ok->isVisible();
      },
      [&] {
        QWidget* d = shown("SendReminders");
        auto* message = qobject_cast<QLabel*>(reminderRun()->oMessage);
        text = staticText(message);
        const QRect needed = QFontMetrics(message->font())
                                 .boundingRect(QRect(0, 0, message->width(), 10000),
                                               int(Qt::TextWordWrap | Qt::AlignHCenter), message->text());
        whole = needed.height() <= message->height();
        screenshot(d, "SendReminders-skipped");
        d->findChild<QPushButton*>("oOkButton")->click();
      });
  SENDREMINDERS(kEMailRun);
  EXPECT_EQ(text, noAppointmentsText(2));
  EXPECT_TRUE(whole) << "the whole text shows";
  EXPECT_EQ(std::count(pauses.begin(), pauses.end(), 300), 0) << "no pause ended it";
  EXPECT_TRUE(mail->calls.empty());
  EXPECT_EQ(autoExchangeStarts(), starts + 1);
}

TEST_F(ReminderRunTest, RemindersArriveAtTheMailServer) {
  SmtpPeer peer;
  ASSERT_TRUE(peer.running());
  auto recorder = sendThroughLocalRelay(peer);
  addDay("ROBROE00", range.from + 2, {dayrec::locationToken(1), entry(600, "SMTH0001"), entry(630, "QPUB0001")});
  whenReady([] { return active("SendReminders"); }, [&] {
    leaveFromAndStart(shown("SendReminders"));
  });
  SENDREMINDERS(kEMailRun);
  EXPECT_EQ(outcome, "Messages\r\nSent!");
  ASSERT_TRUE(peer.waitForMessages(2));
  const auto got = peer.messages();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].recipients, std::vector<std::string>{"smith@x.org"});
  EXPECT_EQ(got[1].recipients, std::vector<std::string>{"q@x.org"});
  EXPECT_EQ(got[0].peer, got[1].peer) << "one connection for the run";
  const std::string summary = mailSummary(got[0].file);
  EXPECT_NE(summary.find("Appointment Reminder for " + DTOC(range.from + 2)), std::string::npos) << summary;
  EXPECT_NE(summary.find("Dear John,"), std::string::npos) << summary;
  EXPECT_NE(summary.find("in our <b><font color=\"#000080\">Main Office</font></b>."), std::string::npos) << summary;
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(privateMailFolder()) / "eReminder.HTML"));
}

// A mail server that checks each message at length before it says it has it took the reminder:
// it counts as sent, not listed for the office to mail again (which would send it twice). The
// waits are the program's made short; the server's lateness is real.
TEST_F(ReminderRunTest, AReminderTheServerTookLateIsSent) {
  SmtpPeer::Options late;
  late.dataDelaySeconds = 6;
  SmtpPeer peer(late);
  ASSERT_TRUE(peer.running());
  auto recorder = sendThroughLocalRelay(peer);
  const SmtpTimeLimits limits = smtpTimeLimits();
  smtpTimeLimits().replies = {3, 3, 3, 60};  // every answer but the end of a message's within 3 s
  addDay("ROBROE00", range.from + 2, {dayrec::locationToken(1), entry(600, "SMTH0001")});
  whenReady([] { return active("SendReminders"); }, [&] { leaveFromAndStart(shown("SendReminders")); });
  SENDREMINDERS(kEMailRun);
  smtpTimeLimits() = limits;
  EXPECT_EQ(outcome, "Messages\r\nSent!");
  EXPECT_TRUE(unreached.empty());
  ASSERT_TRUE(peer.waitForMessages(1));
  EXPECT_EQ(peer.messages()[0].recipients, std::vector<std::string>{"smith@x.org"});
}

// A mail server that keeps a message at once but says so only long after: the run's time passes
// while it is silent. The office is not told that reminder was not sent (mailing it again would
// send it twice): the list says the server may have it, and it has; the rest of the run stops.
TEST_F(ReminderRunTest, AReminderTheServerHadWhenTheRunsTimePassedIsListedAsOneItMayHave) {
  SmtpPeer peer(keptAndAnsweredLate(120));
  ASSERT_TRUE(peer.running());
  auto recorder = sendThroughLocalRelay(peer);
  limitRunTime(5);
  addDay("ROBROE00", range.from + 2, {dayrec::locationToken(1), entry(600, "SMTH0001"), entry(630, "QPUB0001")});
  whenReady([] { return active("SendReminders"); }, [&] { leaveFromAndStart(shown("SendReminders")); });
  const auto started = std::chrono::steady_clock::now();
  SENDREMINDERS(kEMailRun);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_LT(took, 60) << "the run waited on the silent server";
  EXPECT_EQ(outcome, "Sending Stopped\r\n0 of 2 Sent");
  const std::string day = DTOC(range.from + 2);
  ASSERT_EQ(unreached.size(), 1u);
  EXPECT_EQ(unreached[0], (std::vector<std::string>{
                              "John Smith <smith@x.org>  " + day +
                                  " 10:00am: not confirmed, the mail server may have it: the run's time passed before "
                                  "the server said it took the whole message; ask before sending it again",
                              "John Q. Public <q@x.org>  " + day +
                                  " 10:30am: not tried, sending stopped at the mail server's failure"}));
  EXPECT_EQ(notices, std::vector<std::string>{"SMTP: The Message to John Smith May Have Been Sent:\nthe run's time "
                                              "passed before the server said it took the whole message."});
  ASSERT_TRUE(peer.waitForMessages(1));
  EXPECT_EQ(peer.messages()[0].recipients, std::vector<std::string>{"smith@x.org"});
}

// Every address a mail server takes gets its reminder, whatever its local part holds; an address no
// server takes and one the server refuses are named with why, in a list that is printed and saved.
TEST_F(ReminderRunTest, EveryAddressAServerTakesGetsItsReminderAndTheOthersAreNamed) {
  SmtpPeer::Options options;
  options.rejectRecipients = {"gone@example.com"};
  SmtpPeer peer(options);
  ASSERT_TRUE(peer.running());
  auto recorder = sendThroughLocalRelay(peer);
  addClient("OBRS0001", "Stella", "O'Brien", "Stella.O'Brien@Example.com");
  addClient("PLUS0001", "Ann", "Plus", "ann+clinic@example.com");
  addClient("BLNK0001", "Bo", "Blank", "bo blank@example.com");
  addClient("DOTS0001", "Jo", "Dots", "j.q.dots@example.com");
  addClient("QUOT0001", "Max", "Power", "\"max power\"@example.com");
  addClient("GONE0002", "Al", "Gone", "gone@example.com");
  addDay("ROBROE00", range.from + 2,
         {dayrec::locationToken(1), entry(600, "OBRS0001"), entry(630, "PLUS0001"), entry(660, "BLNK0001"),
          entry(690, "DOTS0001"), entry(720, "QUOT0001"), entry(750, "GONE0002")});
  ScratchFolder out;
  const std::filesystem::path pdf = out.file("list.pdf");
  const std::filesystem::path saved = out.file("Reminders Not Sent.Txt");
  setenv("VT_PRINT_PDF", pdf.c_str(), 1);
  memoPrinter() = printMemoLines;
  saveFileDialogAnswer() = [&](const SaveFileRequest&) { return std::optional<std::filesystem::path>(saved); };
  notSentViewer() = savedViewer;
  std::string title, heading;
  whenReady([] { return active("SendReminders"); }, [&] { leaveFromAndStart(shown("SendReminders")); });
  whenReady([] { return shown("MemoEditor") != nullptr; }, [&] {
    QWidget* list = shown("MemoEditor");
    title = fromQt(list->windowTitle());
    heading = staticText(list->findChild<QWidget*>("oHeadingText"));
    screenshot(list, "RemindersNotSent-addresses");
    pressKey(list, CTRL("P"));
    whenReady([&] { return std::filesystem::exists(pdf) || !alerts.empty(); },
              [list] { list->findChild<QPushButton*>("oSaveMemoButton")->click(); });
  });
  SENDREMINDERS(kEMailRun);
  unsetenv("VT_PRINT_PDF");
  memoPrinter() = nullptr;
  saveFileDialogAnswer() = nullptr;

  EXPECT_EQ(outcome, "Messages\r\n4 of 6 Sent");
  ASSERT_TRUE(peer.waitForMessages(4));
  const auto got = peer.messages();
  std::vector<std::string> recipients;
  for (const auto& m : got) recipients.insert(recipients.end(), m.recipients.begin(), m.recipients.end());
  EXPECT_EQ(recipients, (std::vector<std::string>{"stella.o'brien@example.com", "ann+clinic@example.com",
                                                  "j.q.dots@example.com", "\"max power\"@example.com"}));
  ASSERT_EQ(got.size(), 4u);
  const std::string summary = mailSummary(got[0].file);
  EXPECT_NE(summary.find("\nto: stella.o'brien@example.com\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("Dear Stella,"), std::string::npos) << summary;

  const std::string day = DTOC(range.from + 2);
  const std::string listed = "Bo Blank <bo blank@example.com>  " + day + " 11:00am: not sent, the address holds a blank\r\n"
                             "Al Gone <gone@example.com>  " + day +
                             " 12:30pm: refused: the server answered \"550 5.1.1 No such mailbox here\"\r\n";
  EXPECT_EQ(title, "  Reminders Not Sent");
  EXPECT_EQ(heading, "These Patients Got No Reminder: Please Mail Them by Hand\n"
                     "Save Keeps the List in a Text File; Ctrl+P or the Right-Click Menu Prints It.");
  EXPECT_EQ(alerts, std::vector<std::string>{});
  EXPECT_EQ(ScratchFolder::read(saved), listed);
  const std::string printed = pdfText(pdf);
  EXPECT_NE(printed.find("Bo Blank <bo blank@example.com>"), std::string::npos) << printed;
  EXPECT_NE(printed.find("No such mailbox here"), std::string::npos) << printed;
}

// The list of those not reached, saved where it cannot be written (a folder that is not there, its
// name accented): the refusal names the file in its letters.
TEST_F(ReminderRunTest, TheListSavedWhereItCannotBeIsNamedInItsLetters) {
  ScratchFolder out;
  const std::filesystem::path file = out.file("G\xC3\xA4rten/Reminders Not Sent.Txt");
  saveFileDialogAnswer() = [&](const SaveFileRequest&) { return std::optional<std::filesystem::path>(file); };
  whenReady([] { return shown("MemoEditor") != nullptr; },
            [] { shown("MemoEditor")->findChild<QPushButton*>("oSaveMemoButton")->click(); });
  savedViewer(nullptr, {"Reminders Not Sent", "These Patients Got No Reminder: Please Mail Them by Hand",
                        {"Al Gone <gone@x.org>  not sent"}});
  saveFileDialogAnswer() = nullptr;
  EXPECT_EQ(alerts, std::vector<std::string>{"Unable to Save the File|" + out.path().string() + "/G\x84rten/Reminders Not Sent.Txt"});
  EXPECT_FALSE(std::filesystem::exists(file));
}

// One closed mailbox stops nobody's reminder: a recipient refused with 550, one put off with 451 at
// every try and one put off once are told apart; every other client gets the reminder, the refused
// ones are listed with the server's answer, and the one put off once gets it at the next try.
TEST_F(ReminderRunTest, ARefusedMailboxIsListedAndEveryOtherReminderGoes) {
  addClient("ROEA0001", "Ada", "Roe", "ada@x.org");
  addClient("GONE0001", "Al", "Gone", "gone@x.org");
  addClient("BUSY0001", "Bo", "Busy", "busy@x.org");
  addClient("ONCE0001", "Cy", "Once", "once@x.org");
  addClient("DOEB0001", "Bea", "Doe", "bea@x.org");
  addDay("ROBROE00", range.from + 2,
         {dayrec::locationToken(1), entry(600, "ROEA0001"), entry(630, "GONE0001"), entry(660, "BUSY0001"),
          entry(690, "ONCE0001"), entry(720, "DOEB0001")});
  SmtpPeer::Options options;
  options.rejectRecipients = {"gone@x.org"};
  options.deferRecipients = {"busy@x.org", "once@x.org=1"};
  SmtpPeer peer(options);
  ASSERT_TRUE(peer.running());
  auto recorder = sendThroughLocalRelay(peer);
  whenReady([] { return active("SendReminders"); }, [&] { leaveFromAndStart(shown("SendReminders")); });
  SENDREMINDERS(kEMailRun);

  EXPECT_EQ(outcome, "Messages\r\n3 of 5 Sent");
  ASSERT_TRUE(peer.waitForMessages(3));
  std::vector<std::string> recipients;
  for (const auto& m : peer.messages()) recipients.insert(recipients.end(), m.recipients.begin(), m.recipients.end());
  EXPECT_EQ(recipients, (std::vector<std::string>{"ada@x.org", "once@x.org", "bea@x.org"}));
  const std::string day = DTOC(range.from + 2);
  ASSERT_EQ(unreached.size(), 1u);
  EXPECT_EQ(unreached[0], (std::vector<std::string>{
                              "Al Gone <gone@x.org>  " + day + " 10:30am: refused: the server answered \"550 5.1.1 No such mailbox here\"",
                              "Bo Busy <busy@x.org>  " + day + " 11:00am: refused: the server answered \"451 4.2.1 Mailbox busy, try again later\""}));
  // A mailbox put off is tried again after a pause: the busy one twice more, the other once.
  EXPECT_EQ(std::count(pauses.begin(), pauses.end(), kRecipientRetryPause), 3);
  EXPECT_EQ(notices, (std::vector<std::string>{
                         "SMTP: The Message to Al Gone Was Not Sent:\nthe server answered \"550 5.1.1 No such mailbox here\".",
                         "SMTP: The Message to Bo Busy Was Not Sent:\nthe server answered \"451 4.2.1 Mailbox busy, try again later\"."}));
}

// A full mailbox is told at the end of the message's data, not at its address: that refusal too is
// the one client's. The others get their reminders, and the one is listed with the server's answer.
TEST_F(ReminderRunTest, AMailboxFullAfterTheDataIsThatClientsAndTheRunGoesOn) {
  const char* const ids[] = {"ROEA0001", "DOEB0001", "WALK0001", "KING0001", "LANE0001", "MOSS0001"};
  addClient(ids[0], "Ada", "Roe", "ada@x.org");
  addClient(ids[1], "Bea", "Doe", "bea@x.org");
  addClient(ids[2], "Emily", "Walker", "emily.walker@x.org");
  addClient(ids[3], "Cal", "King", "cal@x.org");
  addClient(ids[4], "Dee", "Lane", "dee@x.org");
  addClient(ids[5], "Eve", "Moss", "eve@x.org");
  addDay("ROBROE00", range.from + 2,
         {dayrec::locationToken(1), entry(600, ids[0]), entry(630, ids[1]), entry(660, ids[2]), entry(690, ids[3]),
          entry(720, ids[4]), entry(750, ids[5])});
  SmtpPeer::Options options;
  options.rejectDataFor = {"emily.walker@x.org"};
  SmtpPeer peer(options);
  ASSERT_TRUE(peer.running());
  auto recorder = sendThroughLocalRelay(peer);
  for (bool html : {true, false}) {
    SCOPED_TRACE(html ? "HTML" : "plain text");
    s.lUseHTMLEMail = html;
    apply();
    const size_t before = peer.messages().size();
    unreached.clear();
    notices.clear();
    whenReady([] { return active("SendReminders"); }, [&] { leaveFromAndStart(shown("SendReminders")); });
    SENDREMINDERS(kEMailRun);

    EXPECT_EQ(outcome, "Messages\r\n5 of 6 Sent");
    ASSERT_TRUE(peer.waitForMessages(before + 5));
    std::vector<std::string> recipients;
    const auto got = peer.messages();
    for (size_t i = before; i < got.size(); ++i) recipients.push_back(got[i].recipients.front());
    EXPECT_EQ(recipients, (std::vector<std::string>{"ada@x.org", "bea@x.org", "cal@x.org", "dee@x.org", "eve@x.org"}));
    ASSERT_EQ(unreached.size(), 1u);
    EXPECT_EQ(unreached[0], std::vector<std::string>{"Emily Walker <emily.walker@x.org>  " + DTOC(range.from + 2) +
                                                     " 11:00am: refused: the server answered \"552 5.2.2 Mailbox full\""});
    EXPECT_EQ(notices, std::vector<std::string>{
                           "SMTP: The Message to Emily Walker Was Not Sent:\nthe server answered \"552 5.2.2 Mailbox full\"."});
  }
}

// A mail server that fails: a refused connection, a connection dropped once a message's data had
// gone, unanswered. The run stops there and counts what went, naming the failure as the server's;
// the message the server had whole is listed as one it may have (mailing it again might send it
// twice). A 554 for the third message beside them is that client's, named by the client, and the
// run goes on.
TEST_F(ReminderRunTest, AFailingMailServerStopsTheRunAndIsNamedAsTheServers) {
  addClient("ROEA0001", "Ada", "Roe", "ada@x.org");
  addClient("DOEB0001", "Bea", "Doe", "bea@x.org");
  addDay("ROBROE00", range.from + 2,
         {dayrec::locationToken(1), entry(600, "SMTH0001"), entry(630, "QPUB0001"), entry(660, "ROEA0001"),
          entry(690, "DOEB0001")});
  auto recorder = installMailSystem(makeRealMailSystem());
  struct Case {
    const char* name;
    SmtpPeer::Options options;
    bool gone;
    std::vector<std::string> notices;
    std::string outcome;
    size_t delivered;
    std::string firstUnreached;  // why, for the first client that got nothing
  };
  const auto failing = [](int drop, int reject) {
    SmtpPeer::Options o;
    o.dropMessage = drop;
    o.rejectMessage = reject;
    return o;
  };
  const Case cases[] = {
      {"refused connection", failing(0, 0), true,
       {"SMTP: Could Not Connect to 127.0.0.1:\nthe server refused the connection."},
       "Sending Stopped\r\n0 of 4 Sent", 0,
       "John Smith <smith@x.org>  %D 10:00am: not sent, the mail server could not be reached: the server refused the connection"},
      {"dropped after the data, unanswered", failing(2, 0), false,
       {"SMTP: The Message to John Q. Public May Have Been Sent:\nthe server closed the connection before it said "
        "it took the whole message."},
       "Sending Stopped\r\n1 of 4 Sent", 1,
       "John Q. Public <q@x.org>  %D 10:30am: not confirmed, the mail server may have it: the server closed the "
       "connection before it said it took the whole message; ask before sending it again"},
      {"554 for the third message", failing(0, 3), false,
       {"SMTP: The Message to Ada Roe Was Not Sent:\nthe server answered \"554 5.7.1 Message rejected as spam\"."},
       "Messages\r\n3 of 4 Sent", 3,
       "Ada Roe <ada@x.org>  %D 11:00am: refused: the server answered \"554 5.7.1 Message rejected as spam\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notices.clear();
    outcome.clear();
    auto peer = std::make_unique<SmtpPeer>(c.options);
    ASSERT_TRUE(peer->running());
    s.cSMTPServer = "127.0.0.1";
    s.nSMTPPort = peer->port();
    s.lSMTPWithoutTLS = true;
    apply();
    if (c.gone) peer.reset();  // nothing listens on that port any more
    whenReady([] { return active("SendReminders"); }, [&] { leaveFromAndStart(shown("SendReminders")); });
    unreached.clear();
    SENDREMINDERS(kEMailRun);
    EXPECT_EQ(notices, c.notices);
    EXPECT_EQ(outcome, c.outcome);
    // The client the failure met and every one after it a stop left are named.
    ASSERT_EQ(unreached.size(), 1u);
    ASSERT_EQ(unreached[0].size(), 4 - c.delivered);
    EXPECT_EQ(unreached[0][0], StrTran(c.firstUnreached, "%D", DTOC(range.from + 2)));
    if (peer) {
      ASSERT_TRUE(peer->waitForMessages(c.delivered));
      EXPECT_EQ(peer->messages().size(), c.delivered);
    }
  }
}

// Cancel, pressed while the server takes its time over a reminder's answer, ends the run once that
// reminder is done: the others are listed as not tried, and the station does not wait out the
// run's time. (The run's time is made short, so that a Cancel not heard fails in seconds.)
TEST_F(ReminderRunTest, CancelEndsTheRunAfterTheReminderInFlight) {
  SmtpPeer peer(keptAndAnsweredLate(2));
  ASSERT_TRUE(peer.running());
  auto recorder = sendThroughLocalRelay(peer);
  limitRunTime(10);
  addClient("ROEA0001", "Ada", "Roe", "ada@x.org");
  addDay("ROBROE00", range.from + 2,
         {dayrec::locationToken(1), entry(600, "SMTH0001"), entry(630, "QPUB0001"), entry(660, "ROEA0001")});
  std::string cancelling;
  whenReady([] { return active("SendReminders"); }, [&] {
    leaveFromAndStart(shown("SendReminders"));
    // The first reminder is with the server, its answer still to come.
    whenReady([&] { return peer.messages().size() == 1; }, [&] {
      QPointer<QPushButton> cancel = reminderRun()->oCancelButton;
      screenshot(reminderRun()->oDialog, "SendReminders-sending");
      if (cancel->isVisible()) queueClick(cancel);
      whenReady([cancel] { return cancel && !cancel->isEnabled(); },
                [&cancelling] {
                  if (reminderRun()) cancelling = staticText(reminderRun()->oMessage);
                },
                10000);
    });
  });
  SENDREMINDERS(kEMailRun);
  EXPECT_EQ(cancelling, "Cancelling...");
  EXPECT_EQ(outcome, "Sending Cancelled\r\n1 of 3 Sent");
  const std::string day = DTOC(range.from + 2);
  ASSERT_EQ(unreached.size(), 1u);
  EXPECT_EQ(unreached[0], (std::vector<std::string>{
                              "John Q. Public <q@x.org>  " + day + " 10:30am: not tried, the run was cancelled",
                              "Ada Roe <ada@x.org>  " + day + " 11:00am: not tried, the run was cancelled"}));
  EXPECT_TRUE(notices.empty()) << notices.front();
  ASSERT_TRUE(peer.waitForMessages(1));
  EXPECT_EQ(peer.messages().size(), 1u);
}

// ---- announcements ----

class AnnouncementTest : public ReminderTest {
 protected:
  void SetUp() override {
    ReminderTest::SetUp();
    std::filesystem::create_directories(folder.file("Announcements"));
    writeFile("Announcements/Spring News (draft).HTM", "<p>Caf\xE9 opens</p>");
    for (int i = 0; i < 51; ++i) addClient("C" + std::to_string(1000 + i), "Ann", "Lee", " C" + std::to_string(i) + "@X.org");
    addClient("BAD00001", "Bad", "Addr", "bad@x.org; evil@y.org");
    clients().setOrder("ClientCode");
    clients().goTop();
    clients().skip(3);
    record = clients().recNo();
    openFileDialogAnswer() = [this](const OpenFileRequest& r) {
      asked = r.title;
      startedIn = r.folder;
      return chosen;
    };
    mailHooks().pause = [this](int n) {
      pauses.push_back(n);
      if (QWidget* d = shown("GenerateAnnouncements"); d && n == 500) screenshot(d, "GenerateAnnouncements-block");
    };
    savedViewer = notSentViewer();
    notSentViewer() = [this](QWidget*, const NotSentList& list) { notSent.push_back(list); };
  }
  void TearDown() override {
    openFileDialogAnswer() = nullptr;
    notSentViewer() = savedViewer;
    ReminderTest::TearDown();
  }
  void sendNow() {
    whenReady([] { return shown("GenerateAnnouncements") != nullptr; },
              [] { shown("GenerateAnnouncements")->findChild<QPushButton*>("oSendButton")->click(); });
    SENDEMAILANNOUNCEMENTS();
  }

  std::function<void(QWidget*, const NotSentList&)> savedViewer;
  std::vector<NotSentList> notSent;

  std::optional<std::filesystem::path> chosen = folder.file("Announcements/Spring News (draft).HTM");
  std::string asked;
  std::filesystem::path startedIn;
  uint32_t record = 0;
};

// The file dialog starts in the data folder's "Announcements", however its name is written, and
// makes it when the office has none yet.
TEST_F(AnnouncementTest, TheFileDialogStartsInAnnouncements) {
  chosen.reset();  // the user cancels: nothing more happens
  SENDEMAILANNOUNCEMENTS();
  EXPECT_EQ(startedIn, folder.file("Announcements"));
  std::filesystem::rename(folder.file("Announcements"), folder.file("ANNOUNCEMENTS"));
  SENDEMAILANNOUNCEMENTS();
  EXPECT_EQ(startedIn, folder.file("ANNOUNCEMENTS"));
  std::filesystem::remove_all(folder.file("ANNOUNCEMENTS"));
  SENDEMAILANNOUNCEMENTS();
  EXPECT_EQ(startedIn, folder.file("Announcements"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.file("Announcements")));
  EXPECT_TRUE(mail->posts.empty());
}

TEST_F(AnnouncementTest, BlocksOfFiftyAndATestCopy) {
  std::string text, tip, route;
  whenReady([] { return shown("GenerateAnnouncements") != nullptr; }, [&] {
    QWidget* d = shown("GenerateAnnouncements");
    screenshot(d, "GenerateAnnouncements");
    text = staticText(d->findChild<QWidget*>("oMessage"));
    route = staticText(d->findChild<QWidget*>("oRoute"));
    auto* label = d->findChild<QLabel*>("oTestLabel");
    tip = label->property("helpLink").toString().toStdString();
    QTest::mousePress(label, Qt::LeftButton);
    whenReady([&] { return mail->posts.size() == 1; }, [d] { d->findChild<QPushButton*>("oSendButton")->click(); });
  });
  SENDEMAILANNOUNCEMENTS();
  EXPECT_EQ(asked, " Broadcast a Message to Clients");
  EXPECT_EQ(text, "Ready to Broadcast \"Spring News\".");
  EXPECT_EQ(route, "Through Your Mail Program, Clients as Blind Copies");
  EXPECT_EQ(tip, "Send a Test Message to \"desk@office.test\"");
  ASSERT_EQ(mail->posts.size(), 3u);
  EXPECT_EQ(mail->posts[0].recipients, "desk@office.test");
  EXPECT_EQ(mail->posts[0].subject.rfind("EMail Broadcast Test (", 0), 0u);
  // A mail link carries plain text: the HTML file goes as what it shows, not as its tags.
  EXPECT_EQ(mail->posts[0].text, "Caf\xC3\xA9 opens");
  EXPECT_EQ(mail->posts[1].text, "Caf\xC3\xA9 opens");
  EXPECT_EQ(mail->posts[1].subject, "News from Lee & Roe Care");
  EXPECT_EQ(mail->posts[1].recipients.rfind("desk@office.test;BCC:c", 0), 0u);
  EXPECT_EQ(std::count(mail->posts[1].recipients.begin(), mail->posts[1].recipients.end(), '@'), 51);
  EXPECT_EQ(std::count(mail->posts[2].recipients.begin(), mail->posts[2].recipients.end(), '@'), 2);
  EXPECT_EQ(mail->posts[2].recipients.find("evil"), std::string::npos);
  EXPECT_EQ(std::count(pauses.begin(), pauses.end(), 500), 1);
  EXPECT_EQ(played().back(), "Ding.Wav");
  EXPECT_EQ(clients().recNo(), record);
}

// Every address a mail server takes is in the broadcast's list; one it cannot take is named with
// why at the end.
TEST_F(AnnouncementTest, EveryAddressAServerTakesIsInTheList) {
  addClient("OBRS0001", "Stella", "O'Brien", "stella.o'brien@example.com");
  addClient("PLUS0001", "Ann", "Plus", "ann+news@example.com");
  addClient("BLNK0001", "Bo", "Blank", "bo blank@example.com");
  sendNow();
  ASSERT_EQ(mail->posts.size(), 2u);
  const std::string all = mail->posts[0].recipients + ";" + mail->posts[1].recipients + ";";
  EXPECT_NE(all.find(";BCC:stella.o'brien@example.com;"), std::string::npos) << all;
  EXPECT_NE(all.find(";BCC:ann+news@example.com;"), std::string::npos) << all;
  EXPECT_EQ(std::count(all.begin(), all.end(), '@'), 2 + 53);
  ASSERT_EQ(notSent.size(), 1u);
  EXPECT_EQ(notSent[0].title, "Announcement Not Sent");
  EXPECT_EQ(notSent[0].lines,
            (std::vector<std::string>{"Bad Addr <bad@x.org; evil@y.org>: not sent, the field holds more than one address",
                                      "Bo Blank <bo blank@example.com>: not sent, the address holds a blank"}));
}

TEST_F(AnnouncementTest, EscCancelAndUnreadableFilesSendNothing) {
  whenReady([] { return shown("GenerateAnnouncements") != nullptr; }, [&] { pressEsc(shown("GenerateAnnouncements")); });
  SENDEMAILANNOUNCEMENTS();
  chosen.reset();
  SENDEMAILANNOUNCEMENTS();
  chosen = folder.file("Announcements/Gone.TXT");
  SENDEMAILANNOUNCEMENTS();
  // A page nested 10,000 deep, which the toolkit would take many seconds to read: refused at once,
  // before any dialog.
  std::string deep;
  for (int i = 0; i < 10000; ++i) deep += "<div>";
  writeFile("Announcements/Deep.HTM", deep + "News" + StrTran(deep, "<", "</"));
  chosen = folder.file("Announcements/Deep.HTM");
  auto waiting = std::make_shared<bool>(true);
  bool dialogShown = false;
  whenReady([waiting] { return *waiting && shown("GenerateAnnouncements") != nullptr; },
            [&] {
              dialogShown = true;
              pressEsc(shown("GenerateAnnouncements"));
            },
            20000);
  const auto start = std::chrono::steady_clock::now();
  SENDEMAILANNOUNCEMENTS();
  *waiting = false;
  EXPECT_FALSE(dialogShown);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(mail->posts.empty());
  EXPECT_EQ(alerts, (std::vector<std::string>{"Announcement File Could Not Be Read!", kAnnouncementTooDeep}));
  EXPECT_EQ(clients().recNo(), record);
}

// The line that says where the mail goes fits the dialog, whatever the server's name and the
// client label.
TEST(AnnouncementRoute, FitsItsLine) {
  const std::string server = "mail.harbour-street-associates-of-springfield.example.com";
  EXPECT_EQ(announcementRoute(true, "127.0.0.1", "Client"), "By the Mail Server 127.0.0.1, One Message to Each Client");
  const std::string shortened = announcementRoute(true, server, "Client", "8.Arial", 300);
  EXPECT_LE(CHECKTEXTSIZE(shortened, "8.Arial", 1), 300);
  EXPECT_EQ(shortened.rfind("By the Mail Server mail.harbour", 0), 0u) << shortened;
  EXPECT_NE(shortened.find("..."), std::string::npos) << shortened;
  EXPECT_EQ(shortened.substr(shortened.size() - 4), ".com") << shortened;
  EXPECT_EQ(announcementRoute(false, "", "Client"), "Through Your Mail Program, Clients as Blind Copies");
  EXPECT_EQ(announcementRoute(false, "", "Patient of the Practice", "8.Arial", 200), "Through Your Mail Program");
}

// A station whose desktop has no mail program: the test copy says so, the broadcast stops at its
// first block, and every client is listed as not sent.
TEST_F(AnnouncementTest, AFailedHandOverIsReportedAsNotSent) {
  mail->postResult = 2;  // no mail program took it
  std::vector<std::string> told;
  const auto shownNotice = noMailProgramNotice();
  noMailProgramNotice() = [&](QWidget*, const std::string& address) { told.push_back(address); };
  std::string outcome;
  mailHooks().pause = [&](int n) {
    if (QWidget* d = shown("GenerateAnnouncements"); d && n == 300) outcome = staticText(d->findChild<QWidget*>("oMessage"));
  };
  whenReady([] { return shown("GenerateAnnouncements") != nullptr; }, [&] {
    QWidget* d = shown("GenerateAnnouncements");
    QTest::mousePress(d->findChild<QLabel*>("oTestLabel"), Qt::LeftButton);
    whenReady([&] { return !told.empty(); }, [d] { d->findChild<QPushButton*>("oSendButton")->click(); });
  });
  SENDEMAILANNOUNCEMENTS();
  noMailProgramNotice() = shownNotice;
  EXPECT_EQ(told, std::vector<std::string>{"desk@office.test"});
  ASSERT_EQ(mail->posts.size(), 2u) << "the test copy and the first block; no later block is tried";
  EXPECT_EQ(outcome, "0 of 2 Messages Sent");
  ASSERT_EQ(notSent.size(), 1u);
  ASSERT_EQ(notSent[0].lines.size(), 52u);
  EXPECT_EQ(notSent[0].lines[0], "Bad Addr <bad@x.org; evil@y.org>: not sent, the field holds more than one address");
  EXPECT_EQ(notSent[0].lines[1], "Ann Lee <c0@x.org>: not sent, no mail program took the message");
  EXPECT_EQ(notSent[0].lines[51], "Ann Lee <c50@x.org>: not tried, no mail program took the messages before");
  EXPECT_EQ(played().back(), "Whistle.Wav");
}

// Where the settings name a mail server, the broadcast goes there: one message to each client, the
// HTML file as HTML beside its plain text (a link's address after its text), the test copy too; an
// address the server refuses, or a message it refuses after its data, is listed with its answer
// and the others go on.
TEST_F(AnnouncementTest, OverTheMailServerEachClientGetsItsOwnMessage) {
  writeFile("Announcements/Spring News (draft).HTM",
            "<p>Caf\xE9 opens</p><p>See <a href=\"https://lee-roe.example/menu\">our menu</a>.</p>");
  SmtpPeer::Options options;
  options.rejectRecipients = {"c7@x.org"};
  options.rejectDataFor = {"c9@x.org"};
  SmtpPeer peer(options);
  ASSERT_TRUE(peer.running());
  s.cSMTPFrom = "Front Desk <desk@office.test>";
  auto recorder = sendThroughLocalRelay(peer);
  std::string route, outcome;
  mailHooks().pause = [&](int n) {
    if (QWidget* d = shown("GenerateAnnouncements"); d && n == 300) outcome = staticText(d->findChild<QWidget*>("oMessage"));
  };
  whenReady([] { return shown("GenerateAnnouncements") != nullptr; }, [&] {
    QWidget* d = shown("GenerateAnnouncements");
    screenshot(d, "GenerateAnnouncements-smtp");
    route = staticText(d->findChild<QWidget*>("oRoute"));
    QTest::mousePress(d->findChild<QLabel*>("oTestLabel"), Qt::LeftButton);
    whenReady([&] { return peer.messages().size() == 1; }, [d] { d->findChild<QPushButton*>("oSendButton")->click(); });
  });
  SENDEMAILANNOUNCEMENTS();
  EXPECT_EQ(route, "By the Mail Server 127.0.0.1, One Message to Each Client");
  ASSERT_TRUE(peer.waitForMessages(50));
  const auto got = peer.messages();
  ASSERT_EQ(got.size(), 50u) << "the test copy and each client the server takes";
  EXPECT_EQ(got[0].recipients, std::vector<std::string>{"desk@office.test"});
  EXPECT_EQ(got[1].recipients, std::vector<std::string>{"c0@x.org"});
  for (size_t i = 1; i < got.size(); ++i) EXPECT_EQ(got[i].recipients.size(), 1u) << "no client sees another";
  const std::string summary = mailSummary(got[1].file);
  EXPECT_NE(summary.find("\nto: c0@x.org\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("subject: News from Lee & Roe Care\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("part: multipart/alternative\npart: text/plain\ntext/plain: Caf\xC3\xA9 opens\\n"
                         "See our menu <https://lee-roe.example/menu>."),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("text/html: <p>Caf\xC3\xA9 opens</p>"), std::string::npos) << summary;
  EXPECT_EQ(outcome, "49 of 51 Messages Sent");
  ASSERT_EQ(notSent.size(), 1u);
  EXPECT_EQ(notSent[0].lines,
            (std::vector<std::string>{"Bad Addr <bad@x.org; evil@y.org>: not sent, the field holds more than one address",
                                      "Ann Lee <c7@x.org>: not sent, refused: the server answered \"550 5.1.1 No such mailbox here\"",
                                      "Ann Lee <c9@x.org>: not sent, refused: the server answered \"552 5.2.2 Mailbox full\""}));
  EXPECT_TRUE(mail->posts.empty()) << "nothing went to the desktop's mail program";
}

// A file whose name holds accented letters is named in the ready box with those letters.
TEST_F(AnnouncementTest, AnAccentedFileNameShowsItsLetters) {
  writeFile("Announcements/M\xC3\xBCller Caf\xC3\xA9 News.TXT", "Caf\xE9 opens");
  chosen = folder.file("Announcements/M\xC3\xBCller Caf\xC3\xA9 News.TXT");
  std::string text;
  whenReady([] { return shown("GenerateAnnouncements") != nullptr; }, [&] {
    QWidget* d = shown("GenerateAnnouncements");
    screenshot(d, "GenerateAnnouncements-accented");
    text = staticText(d->findChild<QWidget*>("oMessage"));
    pressEsc(d);
  });
  SENDEMAILANNOUNCEMENTS();
  EXPECT_EQ(text, "Ready to Broadcast \"M\x81ller Caf\x82 News\".");
  EXPECT_TRUE(mail->posts.empty());
}

// Cancel, pressed while the mail server takes its time over a client's answer, ends the broadcast
// once that message is done: every client after it is listed as not tried. (The run's time is
// made short, so that a Cancel not heard fails in seconds.)
TEST_F(AnnouncementTest, CancelEndsTheBroadcastAfterTheMessageInFlight) {
  SmtpPeer peer(keptAndAnsweredLate(2));
  ASSERT_TRUE(peer.running());
  s.cSMTPFrom = "Front Desk <desk@office.test>";
  auto recorder = sendThroughLocalRelay(peer);
  limitRunTime(10);
  std::string outcome;
  mailHooks().pause = [&](int n) {
    if (QWidget* d = shown("GenerateAnnouncements"); d && n == 300) outcome = staticText(d->findChild<QWidget*>("oMessage"));
  };
  whenReady([] { return shown("GenerateAnnouncements") != nullptr; }, [&] {
    QWidget* d = shown("GenerateAnnouncements");
    d->findChild<QPushButton*>("oSendButton")->click();
    whenReady([&peer] { return peer.messages().size() == 1; }, [d] {
      screenshot(d, "GenerateAnnouncements-sending");
      queueClick(d->findChild<QPushButton*>("oCancelButton"));
    });
  });
  SENDEMAILANNOUNCEMENTS();
  EXPECT_EQ(outcome, "1 of 51 Messages Sent");
  ASSERT_EQ(notSent.size(), 1u);
  ASSERT_EQ(notSent[0].lines.size(), 51u);
  EXPECT_EQ(notSent[0].lines[0], "Bad Addr <bad@x.org; evil@y.org>: not sent, the field holds more than one address");
  EXPECT_EQ(notSent[0].lines[1], "Ann Lee <c1@x.org>: not tried, the broadcast was cancelled");
  EXPECT_EQ(notSent[0].lines[50], "Ann Lee <c50@x.org>: not tried, the broadcast was cancelled");
  ASSERT_TRUE(peer.waitForMessages(1));
  EXPECT_EQ(peer.messages().size(), 1u);
  EXPECT_EQ(peer.messages()[0].recipients, std::vector<std::string>{"c0@x.org"});
}

TEST_F(AnnouncementTest, WithoutATestAddressAndWithARefusedBlock) {
  s.cEMailTestAddress.clear();
  apply();
  mail->onCall = [&](const std::string& call) {
    // The mail program refuses the first block's recipients; the next block still goes.
    if (call.starts_with("SocMapiPostMail")) mail->postResult = mail->posts.size() == 1 ? 14 : 0;
  };
  std::string outcome;
  mailHooks().pause = [&](int n) {
    if (QWidget* d = shown("GenerateAnnouncements"); d && n == 300) outcome = staticText(d->findChild<QWidget*>("oMessage"));
  };
  bool label = true;
  whenReady([] { return shown("GenerateAnnouncements") != nullptr; }, [&] {
    QWidget* d = shown("GenerateAnnouncements");
    label = d->findChild<QLabel*>("oTestLabel") != nullptr;
    d->findChild<QPushButton*>("oSendButton")->click();
  });
  SENDEMAILANNOUNCEMENTS();
  EXPECT_FALSE(label);
  ASSERT_EQ(mail->posts.size(), 2u);
  EXPECT_EQ(mail->posts[0].recipients.rfind(";BCC:c", 0), 0u);
  EXPECT_EQ(outcome, "1 of 2 Messages Sent");
  EXPECT_EQ(played().back(), "Whistle.Wav");
  ASSERT_EQ(notSent.size(), 1u);
  EXPECT_EQ(notSent[0].lines[1], "Ann Lee <c0@x.org>: not sent, the mail program did not take the message (Unknown Recipient!)");
}

}  // namespace
}  // namespace vt::test
