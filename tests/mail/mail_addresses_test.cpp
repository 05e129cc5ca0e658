// Addresses as the office wrote them, accents included, as a real mail server on 127.0.0.1 gets
// them: the backup's mail to the address of a settings file saved in UTF-8, and a client's reminder
// to the address in the client's record (code page 437), from the office's own accented domain.
#include <string_view>

#include "app/settings_reader.h"
#include "mail/email_reminders.h"
#include "platform/smtp/mail_message.h"
#include "reminder_fixture.h"

namespace vt::test {
namespace {

const Date kJan11 = Date::fromYmd(2010, 1, 11);

// What the client sent, line by line, of the lines that begin with `prefix` ("RCPT TO:").
std::vector<std::string> linesOf(const std::string& wire, std::string_view prefix) {
  std::vector<std::string> out;
  for (size_t at = 0; at < wire.size();) {
    size_t end = wire.find("\r\n", at);
    if (end == std::string::npos) end = wire.size();
    if (std::string_view(wire).substr(at, end - at).starts_with(prefix)) out.push_back(wire.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

// The value of a header line of a message as it came.
std::string header(const std::string& data, const std::string& name) {
  const std::vector<std::string> lines = linesOf(data.substr(0, data.find("\r\n\r\n")), name + ": ");
  return lines.empty() ? std::string() : lines.front().substr(name.size() + 2);
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

class MailAddresses : public ReminderTest {};

// Every way an address leaves for a server: a domain with accents in the form the domain name
// system knows, whether or not the server offers SMTPUTF8; a mailbox name with accents as written
// in UTF-8 where it does, and where it does not refused before anything is sent for it, in words
// that name it (the other client of the run gets their reminder). A refusal the server gives over
// several lines is told whole.
TEST_F(MailAddresses, EachAddressReachesTheServerAsWrittenOrIsRefusedBeforeItIsSent) {
  const std::string kOfficeFrom = "<buero@xn--caf-mller-d4a5s.example>";
  const std::string kNoSmtpUtf8 =
      " has letters beyond ASCII before its \"@\", and only a mail server that offers SMTPUTF8 takes such an "
      "address; this one does not";
  const struct {
    const char* what;
    bool backup;          // the backup's mail; a client's reminder otherwise
    std::string written;  // the address: UTF-8 in the settings file, code page 437 in the client's record
    bool smtpUtf8;        // the server offers SMTPUTF8
    std::vector<std::string> refusalLines;  // the server refuses the address with these lines
    std::string rcpt;     // what RCPT TO names; empty: no RCPT for it
    std::string words;    // why it was not sent; empty: sent
    bool afterData = false;   // the refusal lines answer the message after its data, not RCPT
    double lineDelay = 0;     // seconds before each line of every answer: a server slow on every line
    bool untidySettings = false;  // the settings file's statements with blanks and tabs around "="
  } cases[] = {
      {"backup, accented domain", true, "chefin@caf\xC3\xA9-pe\xC3\xB1" "a.example", false, {},
       "chefin@xn--caf-pea-dya9e.example", ""},
      {"backup, accented domain, SMTPUTF8", true, "chefin@caf\xC3\xA9-pe\xC3\xB1" "a.example", true, {},
       "chefin@xn--caf-pea-dya9e.example", ""},
      {"backup, accented mailbox", true, "b\xC3\xBCro@caf\xC3\xA9-pe\xC3\xB1" "a.example", false, {}, "",
       "\"b\x81ro@caf\x82-pe\xA4" "a.example\"" + kNoSmtpUtf8},
      // A domain the name system cannot hold goes nowhere: not to a domain made of it by guess.
      {"backup, a domain refused", true, "chefin@caf\xC2\xBD.example", false, {}, "",
       "the domain of \"chefin@caf\xAB.example\" is no name the domain name system can hold (string contains a "
       "disallowed character); correct the address"},
      {"reminder, accented domain", false, "ines@z\x81rich.example", false, {}, "ines@xn--zrich-kva.example", ""},
      {"reminder, accented mailbox, SMTPUTF8", false, "j\x81rgen.nyberg@kunde.example", true, {},
       "j\xC3\xBCrgen.nyberg@kunde.example", ""},
      {"reminder, accented mailbox", false, "j\x81rgen.nyberg@kunde.example", false, {}, "",
       "refused: \"j\x81rgen.nyberg@kunde.example\"" + kNoSmtpUtf8},
      {"reminder, a refusal over several lines", false, "gone@kunde.example", false,
       {"5.1.1 The email account that you tried to reach does not exist. Please try",
        "5.1.1 double-checking the recipient's email address for typos or", "5.1.1  unnecessary spaces."},
       "gone@kunde.example",
       "refused: the server answered \"550 5.1.1 The email account that you tried to reach does not exist. "
       "Please try double-checking the recipient's email address for typos or unnecessary spaces.\""},
      {"backup, settings written with blanks and tabs around \"=\"", true, "chefin@caf\xC3\xA9-pe\xC3\xB1" "a.example",
       false, {}, "chefin@xn--caf-pea-dya9e.example", "", false, 0, true},
      // Told whole after the message as before it, also from a server slow on every line.
      {"reminder, a refusal of the message over several lines, slowly", false, "full@kunde.example", false,
       {"5.2.2 The recipient's mailbox is full and cannot accept", "5.2.2 messages now. Please try again later."},
       "full@kunde.example",
       "refused: the server answered \"552 5.2.2 The recipient's mailbox is full and cannot accept messages now. "
       "Please try again later.\"", true, 0.1},
      // Longer than is kept, in UTF-8: cut before a whole letter, and shown in the program's letters.
      {"reminder, a refusal in UTF-8 longer than is kept", false, "gone@kunde.example", true,
       {"5.1.1 x" + repeated("\xC3\xBC", 100), "5.1.1 " + repeated("\xC3\xBC", 100), "5.1.1 " + repeated("\xC3\xBC", 100),
        "5.1.1 " + repeated("\xC3\xBC", 100), "5.1.1 " + repeated("\xC3\xBC", 100)},
       "gone@kunde.example",
       "refused: the server answered \"550 5.1.1 x" + repeated("\x81", 100) + repeated(" " + repeated("\x81", 100), 3) +
           " " + repeated("\x81", 92) + "\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SmtpPeer::Options options;
    options.smtpUtf8 = c.smtpUtf8;
    options.refusalLines = c.refusalLines;
    if (!c.refusalLines.empty()) (c.afterData ? options.rejectDataFor : options.rejectRecipients) = {c.written};
    options.lineDelaySeconds = c.lineDelay;
    SmtpPeer peer(options);
    ASSERT_TRUE(peer.running());
    ConfigureContext ctx;
    const std::string is = c.untidySettings ? " \t= " : "=";
    applySettingsText(s, ctx,
                      "SMTP From" + is + "Caf\xC3\xA9 M\xC3\xBCller & Pe\xC3\xB1" "a <buero@caf\xC3\xA9-m\xC3\xBCller.example>\r\n" +
                          (c.backup ? "Backup EMail" + is + c.written + "\t\r\n" : std::string()));
    auto recorder = sendThroughLocalRelay(peer);
    notices.clear();
    int sent = 0;
    std::string notSent;
    if (c.backup) {
      SmtpTextMail m;
      m.recipient = s.cBackUpEMail;
      m.subject = "Vantrel Backup for January 11, 2010";
      m.text = "Backup File Attached";
      m.attachment = folder.write("Mon Jan 11, 2010 (090703).Zip", std::string("PK\x05\x06") + std::string(18, '\0')).string();
      if (SMTP_SENDTEXT(m)) ++sent;
      else notSent = mailSystem().lastSendFailure();
    } else {
      // The other client of the run, a double name, gets theirs whatever becomes of this one's.
      const std::string code = "CASE000" + std::to_string(&c - cases);
      addClient(code, "J\x81rgen", "Nyberg", c.written);
      addClient("PENA0001", "Ana", "Pe\xA4" "a-M\x81ller", "ana.pena@kunde.example");
      const ReminderSendResult r = SENDEMAILREMINDERS({{kJan11, "JANEDOE0", code, 480, 2, "Jane Doe", "J\x81rgen"},
                                                       {kJan11, "JANEDOE0", "PENA0001", 510, 2, "Jane Doe", "Ana"}});
      sent = r.sent;
      EXPECT_LE(r.notSent.size(), 1u);
      if (!r.notSent.empty()) notSent = r.notSent[0].substr(r.notSent[0].find("8:00am: ") + 8);
    }
    installMailSystem(std::move(recorder));

    EXPECT_EQ(notSent, c.words);
    if (!c.words.empty()) {
      ASSERT_EQ(notices.size(), 1u);
      EXPECT_NE(notices[0].find(c.words.substr(c.words.find_first_of('"'))), std::string::npos) << notices[0];
    }
    // This address's message when it went, and the other client's reminder.
    const size_t messages = (c.words.empty() ? 1u : 0u) + (c.backup ? 0u : 1u);
    EXPECT_EQ(sent, int(messages));
    ASSERT_TRUE(peer.waitForMessages(messages));
    const std::string wire = peer.wire();
    const std::vector<std::string> rcpts = linesOf(wire, "RCPT TO:");
    std::vector<std::string> wanted;
    if (!c.rcpt.empty()) wanted.push_back("RCPT TO:<" + c.rcpt + ">");
    if (!c.backup) wanted.push_back("RCPT TO:<ana.pena@kunde.example>");
    EXPECT_EQ(rcpts, wanted) << wire;
    // The sender's accented domain, and SMTPUTF8 asked for only where a mailbox name needs it.
    const bool declared = c.smtpUtf8 && !c.rcpt.empty() && c.rcpt.find('\xC3') != std::string::npos;
    const std::vector<std::string> froms = linesOf(wire, "MAIL FROM:");
    for (size_t i = 0; i < froms.size(); ++i) {
      EXPECT_EQ(froms[i].substr(0, froms[i].find('>') + 1), "MAIL FROM:" + kOfficeFrom) << froms[i];
      const bool forThisAddress = i == 0 && !c.rcpt.empty();
      EXPECT_EQ(froms[i].find(" SMTPUTF8") != std::string::npos, forThisAddress && declared) << froms[i];
    }
    const auto got = peer.messages();
    ASSERT_EQ(got.size(), messages);
    if (c.words.empty()) {
      EXPECT_EQ(got[0].recipients, std::vector<std::string>{c.rcpt});
      EXPECT_EQ(header(got[0].data, "To"), "<" + c.rcpt + ">");
      EXPECT_EQ(header(got[0].data, "From"), "=?UTF-8?B?" + mail::base64("Caf\xC3\xA9 M\xC3\xBCller & Pe\xC3\xB1" "a") +
                                                 "?= " + kOfficeFrom);
    }
  }
}

}  // namespace
}  // namespace vt::test
