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
    const char* problem;  // empty: plain
  } cases[] = {
      // Every local part a mail server takes, quoted ones included.
      {"ann@example.org", ""},
      {"a.b+c@x.org", ""},
      {"stella.o'brien@example.com", ""},
      {"-a@x.org", ""},
      {"!#$%&'*+-/=?^_`{|}~@x.org", ""},
      {"\"ann smith\"@x.org", ""},
      {"\"a;b<c>,\\\"d\"@x.org", ""},
      {"", "the address is empty"},
      {"ann", "the address has no \"@\""},
      {"@x.org", "the address has nothing before the \"@\""},
      {"ann@", "the address has nothing after the \"@\""},
      {"a@b@x.org", "the address has more than one \"@\""},
      {"a b@x.org", "the address holds a blank"},
      {"a@x.org;b@x.org", "the address holds \";\""},
      {"a@x.org,b@x.org", "the address holds \",\""},
      {"<a@x.org>", "the address holds \"<\""},
      {"a(b)@x.org", "the address holds \"(\""},
      {"mailto:a@x.org", "the address holds \":\""},
      {"a@x'y.org", "the address holds \"'\""},
      {"\"ann@x.org", "the address has a quotation mark that is not closed"},
      {"\"ann\"x@x.org", "the address has text between its closing quotation mark and the \"@\""},
      // Nothing that could end a command or a header line, in quotes or not.
      {"a@x.org\r\nBcc: e@x.org", "the address holds a control character"},
      {"\"a\r\nRCPT TO:<e@x.org>\"@x.org", "the address holds a control character"},
      {"a\t@x.org", "the address holds a control character"},
      {"mailto:a@x.org?attach=n.txt", "the address holds \":\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mailAddressProblem(c.text), c.problem) << c.text;
    // An empty problem text starts with its closing zero, so this expects true for just the rows
    // that name no problem.
    EXPECT_EQ(isPlainMailAddress(c.text), *c.problem == 0) << c.text;
  }
}

TEST(MailAddress, SplitsNameAndAddress) {
  EXPECT_EQ(splitMailAddress("Front Desk <d@x.org>").name, "Front Desk");
  EXPECT_EQ(splitMailAddress("Front Desk <d@x.org>").address, "d@x.org");
  // The doubled bracket must end up neither in the address nor in the name.
  EXPECT_EQ(splitMailAddress("<<ann@x.org>").address, "ann@x.org");
  EXPECT_EQ(splitMailAddress("<<ann@x.org>").name, "");
  EXPECT_EQ(splitMailAddress("  a@x.org ").address, "a@x.org");
  // The quotation marks round a name are taken off, and the comma they protected stays in it.
  EXPECT_EQ(splitMailAddress("\"Smith, Ann\" <a@x.org>").name, "Smith, Ann");
  // Brackets and semicolons inside a quoted local part belong to the address.
  EXPECT_EQ(splitMailAddress("Ann <\"a<b>\"@x.org>").address, "\"a<b>\"@x.org");
  EXPECT_EQ(splitMailAddress("Ann <\"a<b>\"@x.org>").name, "Ann");
  // The first ";" is inside quotes and does not separate, so there are two entries, not three.
  EXPECT_EQ(splitMailAddressList("<\"a;b\"@x.org>;c@x.org").size(), 2u);
  // A quote that nothing closes quotes nothing.
  EXPECT_EQ(splitMailAddress("Ann \"Bo <a@x.org>").address, "a@x.org");
  // If the open quotation mark ran on to the end, it would hide the ";" and leave one entry.
  EXPECT_EQ(splitMailAddressList("Ann \"Bo <a@x.org>;c@x.org").size(), 2u);
  // The zero is added as a char because inside the literal it would end the string there. Cut at
  // each ";", the text gives four pieces; the empty one and the one holding just the zero are
  // dropped.
  const auto list = splitMailAddressList(std::string("<a@x.org>;;") + '\0' + "; B <b@x.org>");
  // Stops the test here on a wrong count, as list[1] is read next.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].name, "B");
  EXPECT_EQ(list[1].address, "b@x.org");
}

// A message without a problem, as the next test checks, so a test that spoils one field knows that
// field is the cause. The text mixes both line endings and has a line of a single dot, which must
// read back as one dot.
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
  // The summary writes line breaks in the text as \n, so the bare LF and the CRLF of the sample
  // must read back alike.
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
  // The length 9 keeps the final zero byte, at which a plain literal would be cut. Nine bytes make
  // the twelve base64 characters expected below, with no padding; without the zero they would end
  // in "Pf8=".
  m.attachments = {{"Vantrel.Ini", std::string("A=1\r\nB=\xFF\x00", 9)}};
  const auto file = folder.write("m.eml", buildMessage(m, {0, "id2@office.test", "b"}));
  const std::string summary = test::mailSummary(file);
  // The order matters: mail programs take the last alternative they can show, so the HTML follows
  // the plain text, and the attachment stands outside the alternatives, in the outer part.
  EXPECT_NE(summary.find("part: multipart/mixed\npart: multipart/alternative\npart: text/plain\n"
                         "text/plain: Hello\npart: text/html\n"
                         "text/html: <html><body><b>Hello</b></body></html>\n"
                         "part: application/octet-stream\nattachment: Vantrel.Ini QT0xDQpCPf8A\n"),
            std::string::npos)
      << summary;
}

// Each case starts from a fresh sample, so no earlier fault can answer for a later one. Only the
// presence of a problem is checked, not its words.
TEST(MailMessage, ControlCharactersAndOddAddressesAreProblems) {
  MailMessage m = sample();
  // Written out as it is, this would end the Subject line and begin a Bcc header.
  m.subject = "Hi\r\nBcc: evil@x.org";
  EXPECT_NE(messageProblem(m), "");
  m = sample();
  m.to[0].name = "Ann\nX";
  EXPECT_NE(messageProblem(m), "");
  m = sample();
  // Bcc addresses appear in no header but still go to the server as recipients, so they are held
  // to the one-address rule too.
  m.bcc[0].address = "a@x.org, b@x.org";
  EXPECT_NE(messageProblem(m), "");
  m = sample();
  // All three lists are emptied, as a recipient left in one of them would still give the message
  // somewhere to go.
  m.to.clear();
  m.cc.clear();
  m.bcc.clear();
  EXPECT_NE(messageProblem(m), "");
}

}  // namespace
}  // namespace vt::mail
