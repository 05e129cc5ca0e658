// The address rules and the message builder, read back by Python's email package.
#include <gtest/gtest.h>

#include "platform/smtp/mail_address.h"
#include "platform/smtp/mail_message.h"
#include "scratch_folder.h"
#include "smtp_peer.h"

namespace vt::mail {
namespace {

TEST(MailAddress, OnlyABareAddressIsPlain) {
  struct Case {
    const char* text;
    bool plain;
  } cases[] = {
      {"ann@example.org", true},       {"a.b+c@x.org", true},         {"", false},
      {"ann", false},                  {"@x.org", false},             {"ann@", false},
      {"a@b@x.org", false},            {"-a@x.org", false},           {"a b@x.org", false},
      {"a@x.org;b@x.org", false},      {"a@x.org,b@x.org", false},    {"<a@x.org>", false},
      {"\"a\"@x.org", false},          {"mailto:a@x.org", false},     {"a@x.org\r\nBcc: e@x.org", false},
      {"a\t@x.org", false},            {"mailto:a@x.org?attach=n.txt", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isPlainMailAddress(c.text), c.plain) << c.text;
}

TEST(MailAddress, SplitsNameAndAddress) {
  EXPECT_EQ(splitMailAddress("Front Desk <d@x.org>").name, "Front Desk");
  EXPECT_EQ(splitMailAddress("Front Desk <d@x.org>").address, "d@x.org");
  EXPECT_EQ(splitMailAddress("<<ann@x.org>").address, "ann@x.org");
  EXPECT_EQ(splitMailAddress("<<ann@x.org>").name, "");
  EXPECT_EQ(splitMailAddress("  a@x.org ").address, "a@x.org");
  EXPECT_EQ(splitMailAddress("\"Smith, Ann\" <a@x.org>").name, "Smith, Ann");
  const auto list = splitMailAddressList(std::string("<a@x.org>;;") + '\0' + "; B <b@x.org>");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].name, "B");
  EXPECT_EQ(list[1].address, "b@x.org");
}

MailMessage sample() {
  MailMessage m;
  m.from = {"Front Desk", "desk@office.test"};
  m.replyTo = MailAddress{"", "reply@office.test"};
  m.to = {{"Ann Smith", "ann@x.org"}};
  m.cc = {{"", "cc@x.org"}};
  m.bcc = {{"", "hidden@x.org"}};
  m.subject = "Caf\xC3\xA9 appointment on Monday, a rather long subject line that must fold";
  m.text = "Line one\nLine two\r\n.\nÄnd three";
  m.extraHeaders = {"AppName: Vantrel Appointment Manager"};
  return m;
}

TEST(MailMessage, PlainTextReadsBackWithoutBccHeader) {
  test::ScratchFolder folder;
  const MailMessage m = sample();
  EXPECT_EQ(messageProblem(m), "");
  const std::string built = buildMessage(m, {0, "id1@office.test", "b"});
  EXPECT_EQ(built.find("hidden@x.org"), std::string::npos);
  const auto file = folder.write("m.eml", built);
  EXPECT_EQ(test::mailSummary(file),
            "from: Front Desk <desk@office.test>\n"
            "reply-to: reply@office.test\n"
            "to: Ann Smith <ann@x.org>\n"
            "cc: cc@x.org\n"
            "bcc: <none>\n"
            "subject: Caf\xC3\xA9 appointment on Monday, a rather long subject line that must fold\n"
            "appname: Vantrel Appointment Manager\n"
            "part: text/plain\n"
            "text/plain: Line one\\nLine two\\n.\\nÄnd three\n");
}

TEST(MailMessage, HtmlWithAlternativeAndAttachment) {
  test::ScratchFolder folder;
  MailMessage m = sample();
  m.html = "<html><body><b>Hello</b></body></html>";
  m.text = "Hello";
  m.attachments = {{"Vantrel.Ini", std::string("A=1\r\nB=\xFF\x00", 9)}};
  const auto file = folder.write("m.eml", buildMessage(m, {0, "id2@office.test", "b"}));
  const std::string summary = test::mailSummary(file);
  EXPECT_NE(summary.find("part: multipart/mixed\npart: multipart/alternative\npart: text/plain\n"
                         "text/plain: Hello\npart: text/html\n"
                         "text/html: <html><body><b>Hello</b></body></html>\n"
                         "part: application/octet-stream\nattachment: Vantrel.Ini QT0xDQpCPf8A\n"),
            std::string::npos)
      << summary;
}

TEST(MailMessage, ControlCharactersAndOddAddressesAreProblems) {
  MailMessage m = sample();
  m.subject = "Hi\r\nBcc: evil@x.org";
  EXPECT_NE(messageProblem(m), "");
  m = sample();
  m.to[0].name = "Ann\nX";
  EXPECT_NE(messageProblem(m), "");
  m = sample();
  m.bcc[0].address = "a@x.org, b@x.org";
  EXPECT_NE(messageProblem(m), "");
  m = sample();
  m.to.clear();
  m.cc.clear();
  m.bcc.clear();
  EXPECT_NE(messageProblem(m), "");
}

}  // namespace
}  // namespace vt::mail
