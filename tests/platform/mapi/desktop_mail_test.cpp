// The hand-off to the desktop's mail program, with a recording xdg-email and once with the real one.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/mapi/desktop_mail.h"
#include "recording_mailer.h"
#include "run_command.h"

namespace vt::mapi {
namespace {

using Args = std::vector<std::string>;

TEST(DesktopMail, RecipientTextBecomesArguments) {
  const Recipients r = parseRecipients(" a@x.org;BCC:b@x.org;;bcc: c@x.org ; Front Desk <d@x.org>");
  EXPECT_TRUE(r.valid);
  EXPECT_EQ(r.to, (Args{"a@x.org", "d@x.org"}));
  EXPECT_EQ(r.bcc, (Args{"b@x.org", "c@x.org"}));
  EXPECT_EQ(xdgEmailArguments(r, "", "", ""), (Args{"--utf8", "--bcc", "b@x.org", "--bcc", "c@x.org", "a@x.org", "d@x.org"}));
  EXPECT_EQ(xdgEmailArguments(parseRecipients("a@x.org"), "S", "B", "/f"),
            (Args{"--utf8", "--subject", "S", "--body", "B", "--attach", "/f", "a@x.org"}));
  // An address that begins with "-" is a value of an option, never an option of its own.
  EXPECT_EQ(xdgEmailArguments(parseRecipients("-a@x.org;BCC:--help@x.org;o'brien@x.org"), "", "", ""),
            (Args{"--utf8", "--bcc", "--help@x.org", "--to", "-a@x.org", "o'brien@x.org"}));
  EXPECT_EQ(parseRecipients("\"a;b\"@x.org;c@x.org").to, (Args{"\"a;b\"@x.org", "c@x.org"}));
  // The mail program is handed the domain a mail server would be given, the mailbox as written.
  EXPECT_EQ(parseRecipients("b\xC3\xBCro@\xC5\x81\xC3\xB3" "d\xC5\xBA.pl;BCC:ann@cafe\xCC\x81.fr").to,
            (Args{"b\xC3\xBCro@xn--d-uga0v4h.pl"}));
  EXPECT_EQ(parseRecipients("BCC:ann@cafe\xCC\x81.fr").bcc, (Args{"ann@xn--caf-dma.fr"}));
  for (const char* bad : {"mailto:a@x.org?attach=n.txt", "a b@x.org", "Ann\n <a@x.org>", "a@x.org;BCC:<--help>",
                          "a@x.org;ann@caf\xC2\xBD.example"})
    EXPECT_FALSE(parseRecipients(bad).valid) << bad;
}

TEST(DesktopMail, ExitStatusesMapToMapiCodes) {
  for (auto [exit, code] : {std::pair{0, 0}, {2, 11}, {5, 12}, {3, 2}, {1, -1}, {4, -1}}) {
    test::RecordingMailer mailer(exit);
    ASSERT_EQ(SocMapiLogon(), 0);
    EXPECT_EQ(SocMapiPostMail("a@x.org", "S", "B", "", 0), code) << exit;
    EXPECT_TRUE(mailer.ran());
    SocMapiLogoff();
  }
}

TEST(DesktopMail, HandsOverExactlyWhatWasTyped) {
  test::RecordingMailer mailer;
  const std::string pwned = mailer.folder().file("pwned").string();
  const std::string subject = "$(touch " + pwned + "); x `touch " + pwned + "`";
  const std::string body = "Line 1\nLine 2 \xE2\x82\xAC; rm -rf ~";
  EXPECT_EQ(SocMapiPostMail("a@x.org;BCC:b@x.org;BCC:c@x.org", subject, body, "", 0), 0);
  EXPECT_EQ(mailer.arguments(),
            (Args{"--utf8", "--bcc", "b@x.org", "--bcc", "c@x.org", "--subject", subject, "--body", body, "a@x.org"}));
  EXPECT_FALSE(std::filesystem::exists(pwned));
}

TEST(DesktopMail, RefusedAddressesNeverReachTheProgram) {
  for (const char* bad : {"a b@x.org", "mailto:a@x.org?attach=n.txt", "", "ann@caf\xC2\xBD.example"}) {
    test::RecordingMailer mailer;
    EXPECT_EQ(SocMapiPostMail(bad, "S", "B", "", 0), 25) << bad;
    EXPECT_FALSE(mailer.ran()) << bad;
  }
}

TEST(DesktopMail, WithoutXdgEmailLogOnAndPostFail) {
  test::ScratchFolder empty;
  const std::string old = std::getenv("PATH");
  ::setenv("PATH", empty.path().c_str(), 1);
  EXPECT_EQ(findXdgEmail(), "");
  EXPECT_EQ(SocMapiLogon(), 2);
  EXPECT_EQ(SocMapiIsLoggedOn(), 0);
  EXPECT_EQ(SocMapiPostMail("a@x.org", "S", "B", "", 0), 2);
  ::setenv("PATH", old.c_str(), 1);
  EXPECT_EQ(SocMapiInit(), 0);
  EXPECT_EQ(SocMapiIsInit(), 1);
}

// The working folder is the shared data folder: an xdg-email planted there is never run, however
// PATH names it.
TEST(DesktopMail, AnEmptyOrRelativePathEntryNeverFindsTheWorkingFolder) {
  test::ScratchFolder data;
  test::ScratchFolder empty;
  const std::string planted = data.file("xdg-email").string();
  data.write("xdg-email", "#!/bin/sh\ntouch " + data.file("ran").string() + "\n");
  std::filesystem::permissions(planted, std::filesystem::perms::owner_all);
  const std::filesystem::path oldFolder = std::filesystem::current_path();
  const std::string oldPath = std::getenv("PATH");
  std::filesystem::current_path(data.path());
  for (const std::string& path : {":" + empty.path().string(), empty.path().string() + ":", empty.path().string() + "::/nowhere",
                                  std::string("."), std::string("./"), "bin:" + empty.path().string()}) {
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(findXdgEmail(), "") << path;
    EXPECT_NE(SocMapiPostMail("a@x.org", "S", "B", "", 0), 0) << path;
  }
  // The same program in a folder PATH names absolutely is found.
  ::setenv("PATH", (empty.path().string() + ":" + data.path().string()).c_str(), 1);
  EXPECT_EQ(findXdgEmail(), planted);
  ::setenv("PATH", oldPath.c_str(), 1);
  std::filesystem::current_path(oldFolder);
  EXPECT_FALSE(std::filesystem::exists(data.file("ran")));
}

TEST(DesktopMail, AProgramStillRunningCountsAsHandedOver) {
  test::RecordingMailer mailer(7, true);
  setHandOverWaitMilliseconds(200);
  EXPECT_EQ(SocMapiPostMail("a@x.org", "S", "B", "", 0), 0);
  setHandOverWaitMilliseconds(10000);
  mailer.release();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!mailer.ran() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(mailer.arguments(), (Args{"--utf8", "--subject", "S", "--body", "B", "a@x.org"}));
}

// The real xdg-email, with a MAILER that records the mailto URI it is given.
TEST(DesktopMail, RealXdgEmailBuildsTheMailtoUri) {
  if (access("/usr/bin/xdg-email", X_OK) != 0) GTEST_SKIP() << "xdg-utils is not installed";
  test::ScratchFolder folder;
  const auto uriFile = folder.file("uri");
  const auto mailerPath =
      folder.write("mailer", "#!/bin/sh\nprintf '%s' \"$1\" > '" + uriFile.string() + "'\n");
  ::chmod(mailerPath.c_str(), 0755);
  const auto attachment = folder.write("Vantrel.Ini", "A=1\n");
  const std::string old = std::getenv("PATH");
  ::setenv("PATH", "/usr/bin:/bin", 1);
  ::setenv("MAILER", mailerPath.c_str(), 1);
  const auto decodedUri = [&] {
    const std::string uri = test::ScratchFolder::read(uriFile);
    return test::runCommand("/usr/bin/python3 -c 'import sys,urllib.parse as u; print(u.unquote(sys.argv[1]))' '" +
                            uri + "'");
  };
  EXPECT_EQ(SocMapiPostMail("a@x.org;BCC:b@x.org", "Caf\xC3\xA9 & more", "Hello\nThere", attachment.string(), 0), 0);
  EXPECT_EQ(decodedUri(), "mailto:a@x.org?bcc=b@x.org&subject=Caf\xC3\xA9 & more&body=Hello\r\nThere&attach=" +
                              attachment.string() + "\n");
  // An apostrophe stays in its address; an address that begins with "-" is taken as one.
  EXPECT_EQ(SocMapiPostMail("o'brien@x.org;-a@x.org", "S", "B", "", 0), 0);
  EXPECT_EQ(decodedUri(), "mailto:o'brien@x.org?subject=S&body=B&to=-a@x.org\n");
  ::unsetenv("MAILER");
  ::setenv("PATH", old.c_str(), 1);
}

}  // namespace
}  // namespace vt::mapi
