// The hand-off operations: the start-up check, SENDANEMAIL's steps and NOTIFYERROR's texts.
#include <QMessageBox>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "gui_driver.h"

#include "mail/mail_recorder.h"
#include "platform/mapi/desktop_mail.h"
#include "mail_fixture.h"
#include "scratch_folder.h"

namespace vt {
namespace {

using Calls = std::vector<std::string>;

class MapiOps : public test::MailFixture {};

TEST_F(MapiOps, NotifyErrorTexts) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {{0, "Successful!"},
               {1, "Session Cancelled!      "},
               {2, "Failed to Make Connection"},
               {4, "Insufficient Disp Space!"},
               {7, "Unknown MAPI Error"},
               {13, "Attachment Writer Failure"},
               {25, "INVALID_RECIPS          "},
               {26, "NOT_SUPPORTED           "},
               {27, "Unknown MAPI Error"},
               {-1, "Unknown MAPI Error"}};
  for (const Case& c : cases) {
    EXPECT_EQ(notifyErrorText(c.code), c.text) << c.code;
    NOTIFYERROR(c.code);  // the real box, answered by the hook
    EXPECT_EQ(boxes.back(), c.text);
  }
}

TEST_F(MapiOps, ThePlainMessageBoxWaitsForOk) {
  mailHooks().messageBox = nullptr;
  std::string text;
  bool hadOk = false;
  test::whenModal([&](QWidget* box) {
    if (auto* m = qobject_cast<QMessageBox*>(box)) text = m->text().toStdString();
    if (const char* shots = std::getenv("VT_MAIL_SHOTS")) box->grab().save(QString(shots) + "/notify-error.png");
    hadOk = test::clickButton(box, "OK");
  });
  NOTIFYERROR(2);
  EXPECT_EQ(text, "Failed to Make Connection");
  EXPECT_TRUE(hadOk);
}

TEST_F(MapiOps, StartUpCheck) {
  RecordingMailSystem::Installed mail;
  mail->available = false;
  SOCMAPII("/DATA");
  EXPECT_EQ(mail->boxes, Calls{"xdg-email not found!"});
  EXPECT_EQ(mail->calls, Calls{"messageBox"});
  mail->boxes.clear();
  for (const char* quiet : {"/Quiet", "x /silent y", "/QUIET"}) SOCMAPII(quiet);
  EXPECT_TRUE(mail->boxes.empty());

  mail->available = true;
  mail->calls.clear();
  mail->isInitResult = 1;
  SOCMAPII("");
  EXPECT_EQ(mail->calls, Calls{"SocMapiIsInit"});
  mail->isInitResult = 0;
  mail->initResult = 5;
  SOCMAPII("");
  EXPECT_EQ(mail->boxes, Calls{"MAPI could not be initialized!  Errorcode: 5"});
  mail->boxes.clear();
  SOCMAPII("/sIlEnT");
  EXPECT_TRUE(mail->boxes.empty());
  EXPECT_EQ(mail->calls.back(), "SocMapiInit");
}

TEST_F(MapiOps, SendAnEmailSteps) {
  RecordingMailSystem::Installed mail;
  // Logged on before: no second log-on, still logged off; the attachment defaults to none.
  mail->isLoggedOnResult = 1;
  EXPECT_TRUE(SENDANEMAIL("a@x.org", "S", "T"));
  EXPECT_EQ(mail->calls, (Calls{"SocMapiIsLoggedOn", "SocMapiPostMail to=a@x.org subject=S", "SocMapiLogoff"}));
  EXPECT_EQ(mail->posts.back().attachment, "");
  EXPECT_EQ(dataPathChecks, 1);
  // A refused post is false, not reported, and still logs off.
  mail->calls.clear();
  mail->isLoggedOnResult = 0;
  mail->postResult = 25;
  EXPECT_FALSE(SENDANEMAIL("a@x.org", "S", "T", "/f"));
  EXPECT_EQ(mail->calls, (Calls{"SocMapiIsLoggedOn", "SocMapiLogon", "SocMapiPostMail to=a@x.org subject=S",
                                "SocMapiLogoff"}));
  EXPECT_TRUE(mail->boxes.empty());
  // A refused log-on: its text, no post, no log-off.
  mail->calls.clear();
  mail->logonResult = 3;
  EXPECT_FALSE(SENDANEMAIL("a@x.org", "S", "T"));
  EXPECT_EQ(mail->calls, (Calls{"SocMapiIsLoggedOn", "SocMapiLogon", "NOTIFYERROR 3"}));
  EXPECT_EQ(dataPathChecks, 3);
}

TEST_F(MapiOps, WithoutXdgEmailNothingIsHandedOver) {
  test::ScratchFolder empty;
  const std::string path = std::getenv("PATH");
  ::setenv("PATH", empty.path().c_str(), 1);
  SOCMAPII("");
  EXPECT_FALSE(SENDANEMAIL("a@x.org", "Subject", "Text"));
  ::setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(boxes, (Calls{"xdg-email not found!", "Failed to Make Connection"}));
}

// The real hand-off with no mail program set up: the desktop's opener, first on the path, fails,
// and the post says so (the confirmation request then shows the address to copy).
TEST_F(MapiOps, NoMailProgramIsToldWithTheAddress) {
  if (access("/usr/bin/xdg-email", X_OK) != 0) GTEST_SKIP() << "xdg-utils is not installed";
  test::ScratchFolder folder;
  const auto opener = folder.write("xdg-open", "#!/bin/sh\necho \"$@\" > '" + folder.file("asked").string() + "'\nexit 4\n");
  ::chmod(opener.c_str(), 0755);
  const std::string oldPath = std::getenv("PATH");
  ::setenv("PATH", (folder.path().string() + ":/usr/bin:/bin").c_str(), 1);
  for (const char* v : {"MAILER", "BROWSER", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                        "GNOME_DESKTOP_SESSION_ID"})
    ::unsetenv(v);
  std::unique_ptr<MailSystem> recorder = installMailSystem(makeRealMailSystem());
  // The opener ends at once; xdg-email (a shell script) can still take seconds on a loaded machine,
  // and a post still running after the wait counts as handed over.
  mapi::setHandOverWaitMilliseconds(120000);
  int posted = 0;
  EXPECT_FALSE(SENDANEMAIL("ann@example.com", "Please Confirm", "Text", {}, &posted));
  mapi::setHandOverWaitMilliseconds(10000);
  installMailSystem(std::move(recorder));
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_TRUE(noMailProgramTook(posted)) << posted;
  EXPECT_FALSE(noMailProgramTook(0));
  EXPECT_FALSE(noMailProgramTook(25));  // a refused address is no missing program
  EXPECT_EQ(test::ScratchFolder::read(folder.file("asked")), "mailto:ann@example.com?subject=Please%20Confirm&body=Text\n");
}

}  // namespace
}  // namespace vt
