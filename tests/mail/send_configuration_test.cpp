// The configuration mail: its note, its panel on every ending, what each transport is given, and
// one real run against an SMTP server on 127.0.0.1.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <functional>

#include "mail/mail_recorder.h"
#include "mail/send_configuration.h"
#include "gui_driver.h"
#include "platform/gui/events.h"
#include "ui/common/memo_commands.h"
#include "ui/common/memo_editor.h"
#include "mail_fixture.h"
#include "platform/gui/geometry.h"
#include "platform/gui/widgets.h"
#include "platform/smtp/mail_message.h"
#include "smtp_peer.h"
#include "planted.h"
#include "app/services.h"

namespace vt {
namespace {

using Strings = std::vector<std::string>;

// "Pw-7741" is the secret that the tests below search for in whatever leaves the program. The
// blanks around the equals sign matter too, because masking changes them.
const char* kIni = "; Vantrel settings\r\nCompany Name = Your Office Name\r\nSMTP Server = mail.office.test\r\n"
                   "SMTP Password = Pw-7741\r\nSMTP Login = ann\r\n";

TEST(ConfigurationNote, Golden) {
  const std::string open = "<font SIZE=\"3\" COLOR=\"#0000CC\" face=\"Arial\"><b>";
  const std::string close = "</b></font><br>";
  // Of a two-line address only the last line becomes the Location, and the ten digits go through
  // the picture, so 5555550100 reads (555) 555-0100.
  EXPECT_EQ(configurationNote("Your Office Name", {"12 Elm Street", "Springfield, IL 62701"}, "5555550100",
                              "@R (999) 999-9999"),
            "<html><body><hr><br><br>Name= " + open + "Your Office Name" + close + "Location= " + open +
                "Springfield, IL 62701" + close + "Telephone= " + open + "(555) 555-0100" + close + "<br><br>");
  // With no address lines the whole Location entry is left out, label included.
  EXPECT_EQ(configurationNote("Your Office Name", {}, "5555550100", "@R (999) 999-9999"),
            "<html><body><hr><br><br>Name= " + open + "Your Office Name" + close + "Telephone= " + open +
                "(555) 555-0100" + close + "<br><br>");
  // The office's texts are escaped, so they cannot break or add markup.
  EXPECT_EQ(configurationNote("Lee & <Roe>", {"\"Upstairs\""}, "5555550100", "@R (999) 999-9999"),
            "<html><body><hr><br><br>Name= " + open + "Lee &amp; &lt;Roe&gt;" + close + "Location= " + open +
                "&quot;Upstairs&quot;" + close + "Telephone= " + open + "(555) 555-0100" + close + "<br><br>");
}

// Each test starts with a settings file holding a password and a shown window to send from. A test
// that changes s afterwards calls install() again before it sends.
class SendConfiguration : public test::MailFixture {
 protected:
  void SetUp() override {
    MailFixture::SetUp();
    s.aCompany_Address = {"12 Elm Street", "Springfield, IL 62701"};
    install();
    dataDir.write("Vantrel.Ini", kIni);
    window = std::make_unique<Dialog>(nullptr, Pos{100, 100}, Size{600, 400}, "Settings");
    window->show();
  }
  // Looks the panel up afresh by object name on each call, so a null result means the window has
  // no such child at that moment. The tests use that to check that the panel was removed.
  QWidget* panel() const { return window->findChild<QWidget*>("SendConfigurationPanel"); }
  // The visible label texts of the panel, looked at while the run is under way.
  std::string panelText() const {
    // Stays empty when there is no panel. Texts of several visible labels would be joined without
    // a separator, so an exact match also shows that no other label with text was visible.
    std::string out;
    if (QWidget* p = panel())
      for (QLabel* l : p->findChildren<QLabel*>())
        if (l->isVisible()) out += l->text().toStdString();
    return out;
  }

  std::unique_ptr<Dialog> window;
};

TEST_F(SendConfiguration, SmtpHtmlIsSentAndThePanelSaysSo) {
  RecordingMailSystem::Installed mail;
  mail->smtp = true;
  std::string shownWhileConnecting;
  mail->onCall = [&](const std::string& call) {
    if (call == "SMTP_CONNECT html") shownWhileConnecting = panelText();
  };
  std::string shownWhenSent;
  std::string htmlWritten, iniSent;
  Pos panelPos{};
  Size panelSize{};
  // The panel exists only during the run, so its text, place and size are taken inside the pause.
  // This hook has to record n itself for the check on pauses below.
  mailHooks().pause = [&](int n) {
    pauses.push_back(n);
    shownWhenSent = panelText();
    panelPos = currentPos(panel());
    panelSize = {panel()->width(), panel()->height()};
    // The picture is saved only when VT_MAIL_SHOTS is set; the test's result does not depend on
    // it.
    if (const char* shots = std::getenv("VT_MAIL_SHOTS")) window->grab().save(QString(shots) + "/config-sent.png");
  };
  // The two files are deleted before SENDCONFIGURATION returns, so their contents have to be read
  // while the send call is being made. The recorder has already stored the mail by then, which is
  // why back() is this message.
  mail->onCall = [&](const std::string& call) {
    if (call == "SMTP_CONNECT html") shownWhileConnecting = panelText();
    if (call.rfind("SMTP_SENDHTML", 0) == 0) {
      htmlWritten = test::ScratchFolder::read(mail->htmlMails.back().htmlFile);
      iniSent = test::ScratchFolder::read(mail->htmlMails.back().attachment);
    }
  };
  SENDCONFIGURATION(window.get());
  // The whole list is compared, so an extra call, a missing close or another order fails as well.
  EXPECT_EQ(mail->calls, (Strings{"SMTP_CONNECT html",
                                  "SMTP_SENDHTML to=Vantrel Technical Support <help@vantrel.example> "
                                  "subject=Vantrel Configuration bulk",
                                  "SMTP_CLOSE"}));
  EXPECT_EQ(shownWhileConnecting, "Packaging Message to Support");
  EXPECT_EQ(shownWhenSent, "Your Configuration has been Sent!");
  EXPECT_EQ(pauses, std::vector<int>{300});
  // 140 is half the panel's width of 280, which centres it: in a window 600 wide, x is 300 - 140 =
  // 160.
  EXPECT_EQ(panelPos, (Pos{window->width() / 2 - 140, 15}));
  EXPECT_EQ(panelSize, (Size{280, 34}));
  EXPECT_EQ(panel(), nullptr);
  const SmtpHtmlMail& m = mail->htmlMails.back();
  EXPECT_FALSE(m.copy);
  EXPECT_FALSE(m.blindCopy);
  EXPECT_EQ(m.altTextFile, "");
  EXPECT_EQ(htmlWritten, configurationNote("Your Office Name", s.aCompany_Address, "5555550100", "@R (999) 999-9999"));
  EXPECT_EQ(iniSent.find("Pw-7741"), std::string::npos);
  // The seven characters of the password become eight asterisks, so the mask does not show its
  // length. The blank after the equals sign goes as well.
  EXPECT_NE(iniSent.find("SMTP Password =********"), std::string::npos) << iniSent;
  EXPECT_NE(iniSent.find("SMTP Server = mail.office.test"), std::string::npos);
  // Both files were in a folder of this user's alone, and are gone after the SMTP run.
  const auto folder = std::filesystem::path(m.htmlFile).parent_path();
  EXPECT_NE(folder, dataDir.path());
  struct stat st {};
  // The folder itself outlives the run; only the files in it are removed. That is why its mode can
  // still be read here.
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  // The mask keeps just the permission bits; 0700 leaves group and others no access.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(std::filesystem::exists(m.htmlFile));
  EXPECT_FALSE(std::filesystem::exists(m.attachment));
  EXPECT_TRUE(boxes.empty());
}

// A click on the window while the server takes the message (the user's input waits in the queue
// meanwhile) is dropped, not acted on once the notice has gone; a click after it is.
TEST_F(SendConfiguration, AClickWhileTheServerTakesTheMessageIsDropped) {
  RecordingMailSystem::Installed mail;
  mail->smtp = true;
  int clicks = 0;
  QPushButton* button = makePushButton(window->drawingArea(), {20, 300}, {80, 30}, "OK", [&] { ++clicks; });
  button->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  mail->onCall = [&](const std::string& call) {
    // Queues the click in the middle of the send call, when the window cannot act on it yet.
    if (call.rfind("SMTP_SENDHTML", 0) == 0) test::queueClick(button);
  };
  SENDCONFIGURATION(window.get());
  mail->onCall = nullptr;
  // Delivers whatever is still queued. Without this, a count of zero could just mean that the
  // click was still waiting.
  test::pump();
  EXPECT_EQ(mail->htmlMails.size(), 1u);
  EXPECT_EQ(clicks, 0);
  // The same button does react now, so the zero above comes from the dropped click and not from a
  // button that never worked.
  test::queueClick(button);
  test::pump();
  EXPECT_EQ(clicks, 1);
}

TEST_F(SendConfiguration, SmtpPlainTextRefusedRemovesThePanel) {
  s.lUseHTMLEMail = false;
  install();
  RecordingMailSystem::Installed mail;
  mail->smtp = true;
  // A failed connection does not cut the run short: the text is still handed over and the session
  // is still closed, as the list of calls shows.
  mail->connectResult = false;
  mail->sendResult = false;
  SENDCONFIGURATION(window.get());
  EXPECT_EQ(mail->calls, (Strings{"SMTP_CONNECT html",
                                  "SMTP_SENDTEXT to=Vantrel Technical Support <help@vantrel.example> "
                                  "subject=Vantrel Configuration bulk",
                                  "SMTP_CLOSE"}));
  // The text message carries the same note, HTML tags included.
  EXPECT_EQ(mail->textMails.back().text,
            configurationNote("Your Office Name", s.aCompany_Address, "5555550100", "@R (999) 999-9999"));
  EXPECT_FALSE(mail->textMails.back().blindCopy) << "the default blind copy applies";
  EXPECT_EQ(panel(), nullptr);
  // The pause belongs to the success notice, so a refused message ends without one.
  EXPECT_TRUE(pauses.empty());
  EXPECT_TRUE(mail->boxes.empty()) << "the transport showed its own notice";
}

TEST_F(SendConfiguration, HandOverAndItsRefusals) {
  RecordingMailSystem::Installed mail;
  // The memo editor's "Submit Configuration" reaches it.
  installMailServices();
  // Goes through the hook instead of calling SENDCONFIGURATION, which proves that
  // installMailServices() connected the two. With mail->smtp not set, the message goes to the mail
  // program.
  sendConfigurationHook()(window.get());
  sendConfigurationHook() = nullptr;
  EXPECT_EQ(mail->calls, (Strings{"SocMapiIsLoggedOn", "SocMapiLogon",
                                  "SocMapiPostMail to=help@vantrel.example subject=Vantrel Configuration",
                                  "SocMapiLogoff"}));
  // The mail program reads the copy later: it stays until the program ends.
  const std::string copy = mail->posts.back().attachment;
  EXPECT_EQ(test::ScratchFolder::read(copy).find("Pw-7741"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(copy));
  EXPECT_EQ(panel(), nullptr);

  mail->calls.clear();
  // A failed post still has to log off, and the panel has to go although nothing was sent.
  mail->postResult = 11;
  SENDCONFIGURATION(window.get());
  EXPECT_EQ(mail->calls.back(), "SocMapiLogoff");
  EXPECT_EQ(mail->boxes, Strings{"Attachment Not Found!   "});
  EXPECT_EQ(panel(), nullptr);

  mail->calls.clear();
  mail->boxes.clear();
  // Without a logon there is nothing to post to or log off from, so the calls end at NOTIFYERROR.
  // The postResult of 11 still set from above is never reached.
  mail->logonResult = 3;
  SENDCONFIGURATION(window.get());
  EXPECT_EQ(mail->calls, (Strings{"SocMapiIsLoggedOn", "SocMapiLogon", "NOTIFYERROR 3"}));
  EXPECT_EQ(mail->boxes, Strings{"MAPI Login Failure!     "});
  EXPECT_EQ(panel(), nullptr);
  // One check for each of the three runs, the one through the hook included.
  EXPECT_EQ(dataPathChecks, 3);
}

// A link to another account's file (or a link that points nowhere, a pipe, a file of gigabytes)
// under the settings file's name: nothing is read through it and nothing is sent; the user is told.
TEST_F(SendConfiguration, APlantedSettingsFileIsNeitherReadNorSent) {
  test::ScratchFolder home;
  const std::filesystem::path secret = home.write("private.ini", "SMTP Password = Their-Own-Secret\r\n");
  std::vector<std::string> alerts;
  // The replacement below refers to the local list of alerts, so the saved function is put back
  // once the loop is done.
  const auto savedAlert = commonServices().alertBox;
  commonServices().alertBox = [&](const AlertRequest& a) { alerts.push_back(a.text); };
  RecordingMailSystem::Installed mail;
  mail->smtp = true;
  for (const test::PlantedFile& p : test::plantedFiles()) {
    SCOPED_TRACE(p.what);
    const std::filesystem::path file = dataDir.file("Vantrel.Ini");
    // Clears the file from SetUp or from the previous round. For a link, remove() deletes the link
    // and not the file it points to.
    std::filesystem::remove(file);
    ASSERT_TRUE(p.plant(file, secret));
    alerts.clear();
    mail->calls.clear();
    // Opening a pipe that has no writer can block forever, so the run gets a time limit and a hang
    // becomes a failure.
    EXPECT_TRUE(test::endsWithinHere(20, {file}, [&] { SENDCONFIGURATION(window.get()); }));
    EXPECT_TRUE(mail->calls.empty()) << mail->calls.front();
    EXPECT_EQ(alerts, std::vector<std::string>{unreadFileText(file, p.error)});
    EXPECT_EQ(panel(), nullptr);
  }
  commonServices().alertBox = savedAlert;
  EXPECT_TRUE(mail->htmlMails.empty());
  // The target is unchanged too, so nothing was written through the link either.
  EXPECT_EQ(test::ScratchFolder::read(secret), "SMTP Password = Their-Own-Secret\r\n");
}

TEST_F(SendConfiguration, ArrivesAtARealServerWithTheMaskedSettings) {
  test::SmtpPeer peer;
  useServer(peer);
  SENDCONFIGURATION(window.get());
  // gtest evaluates the streamed part only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(notices.empty()) << notices.front();
  ASSERT_TRUE(peer.waitForMessages(1));
  const auto got = peer.messages()[0];
  EXPECT_EQ(got.recipients, Strings{"help@vantrel.example"});
  const std::string summary = test::mailSummary(got.file);
  EXPECT_NE(summary.find("subject: Vantrel Configuration\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("to: Vantrel Technical Support <help@vantrel.example>\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("text/html: <html><body><hr><br><br>Name= "), std::string::npos) << summary;
  const std::string masked = std::string(kIni).replace(std::string(kIni).find("Pw-7741"), 7, "********");
  // Masking also drops the blank after the equals sign: the 11 characters " = ********" become the
  // 10 of " =********".
  const std::string expectedIni = std::string(masked).replace(masked.find(" = ********"), 11, " =********");
  // Compares the entire attachment, so a change to any other line of the settings file fails here
  // too.
  EXPECT_NE(summary.find("attachment: Vantrel.Ini " + mail::base64(expectedIni) + "\n"), std::string::npos) << summary;
  EXPECT_EQ(summary.find("Pw-7741"), std::string::npos);
  // A plain search cannot see into base64, so for the attachment it is the exact comparison above
  // that counts.
  EXPECT_EQ(got.data.find("Pw-7741"), std::string::npos);
}

// Without a support address to send to (the branding file names none, or one that is no plain
// address), the mail server is not even connected to: the user is told at once, and why.
TEST_F(SendConfiguration, WithoutASupportAddressTheServerIsNotLoggedInTo) {
  test::SmtpPeer peer;
  useServer(peer);
  // An empty address and one of blanks count as not set; text that is no address is quoted back to
  // the user.
  const struct {
    const char* support;
    std::string words;
  } cases[] = {
      {"", "no support address is set (a \"SystemEMail=\" line of VTLVINF.DLL names it)"},
      {"  ", "no support address is set (a \"SystemEMail=\" line of VTLVINF.DLL names it)"},
      {"help at vantrel", "the support address \"help at vantrel\" is not a plain mail address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.support + "\"");
    // Works on a copy, so only the support address differs from the branding in force.
    Branding b = branding();
    b.System_EMail = c.support;
    installBranding(b);
    notices.clear();
    SENDCONFIGURATION(window.get());
    EXPECT_EQ(notices, Strings{"SMTP: The Message to Vantrel Technical Support Was Not Sent:\n" + c.words + "."});
    EXPECT_EQ(panel(), nullptr);
  }
  // Counted over all three cases: not one of them opened a connection.
  EXPECT_EQ(peer.connections(), 0u) << "the server was connected to";
  EXPECT_TRUE(peer.messages().empty());
}

// The whole way a user goes: the settings file in the memo editor, its right-click menu,
// "Submit Configuration", and the message at a real server.
TEST_F(SendConfiguration, FromTheMemoEditorsMenuToARealServer) {
  test::SmtpPeer peer;
  useServer(peer);
  installMailServices();
  // The user closes the editor once the configuration has gone (a close during the sending is
  // dropped with the rest of the user's input).
  const auto send = sendConfigurationHook();
  // The original hook is held by value, since calling sendConfigurationHook() from here would call
  // this wrapper again. The close is posted after send() returns and lets MEMOEDITOR come back.
  sendConfigurationHook() = [send](QWidget* editor) {
    send(editor);
    postAppEvent(ev::kClose, 0, editor);
  };
  MemoEditorRequest r;
  r.cTitle = "Vantrel Configuration File";
  r.cFile = dataDir.file("Vantrel.Ini").string();
  r.aSize = {525, 360};
  r.lSendConfiguration = true;
  bool chosen = false;
  QTimer poll;
  // Has to be set up before MEMOEDITOR, which does not return until the editor is closed.
  test::whenModal([&](QWidget* box) {
    auto* memo = box->findChild<QPlainTextEdit*>("oMemo");
    ASSERT_NE(memo, nullptr);
    // The menu appears only after the posted right click has been handled, so a timer looks for it
    // every 10 ms.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu || chosen) return;
      for (QAction* a : menu->actions())
        if (a->text().remove('&') == "Submit Configuration") {
          // Set before the key press, because handling Return may run the whole sending while the
          // timer goes on ticking; a later tick must not choose again.
          chosen = true;
          menu->setActiveAction(a);
          QTest::keyClick(menu, Qt::Key_Return);
        }
    });
    poll.start(10);
    // The click goes to the viewport, the child widget that receives the mouse events of a
    // scrolling text widget.
    postAppEvent(ev::kRbDown, 0, memo->viewport(), {20, 20});
  });
  MEMOEDITOR(r);
  sendConfigurationHook() = nullptr;
  EXPECT_TRUE(chosen);
  ASSERT_TRUE(peer.waitForMessages(1));
  const auto got = peer.messages()[0];
  EXPECT_NE(got.data.find("Subject: Vantrel Configuration"), std::string::npos);
  EXPECT_EQ(got.data.find("Pw-7741"), std::string::npos);
  EXPECT_NE(test::mailSummary(got.file).find("attachment: Vantrel.Ini "), std::string::npos);
  // The one pause of 300 shows that the run ended in the notice of success.
  EXPECT_EQ(pauses, std::vector<int>{300});
}

}  // namespace
}  // namespace vt
