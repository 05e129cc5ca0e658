// One SMTP session against a real server on 127.0.0.1.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/smtp/mail_message.h"
#include "platform/smtp/smtp_session.h"
#include "planted.h"
#include "scratch_folder.h"
#include "smtp_peer.h"

namespace vt::mail {
namespace {

using test::SmtpPeer;

SmtpPeer::Options peerOptions(bool tls, std::string login = {}, std::string excluded = {},
                              std::string rejected = {}) {
  SmtpPeer::Options o;
  o.tls = tls;
  o.login = login;
  if (!login.empty()) o.password = "Pw-7741";
  if (!excluded.empty()) o.excludeMechanisms = {excluded};
  if (!rejected.empty()) o.rejectRecipients = {rejected};
  return o;
}

SmtpOptions optionsFor(const SmtpPeer& peer) {
  SmtpOptions o;
  o.server = "127.0.0.1";
  o.port = peer.port();
  o.extraHeaders = {"AppName: Vantrel Appointment Manager"};
  o.connectTimeoutSeconds = 20;
  o.allowClearRelay = true;  // the peer is a relay of this machine
  return o;
}

MailMessage note(const std::string& to, const std::string& subject) {
  MailMessage m;
  m.to = {{"", to}};
  m.subject = subject;
  m.text = "Hello " + to;
  return m;
}

TEST(SmtpSession, BulkSendsShareOneConnection) {
  SmtpPeer peer;
  ASSERT_TRUE(peer.running());
  SmtpSession session(optionsFor(peer));
  ASSERT_TRUE(session.attached());
  ASSERT_TRUE(session.connect({"Desk", "desk@office.test"}, std::nullopt).ok());
  for (int i = 1; i <= 3; ++i) {
    MailMessage m = note("c" + std::to_string(i) + "@x.org", "Note " + std::to_string(i));
    m.bcc = {{"", "copy@office.test"}};
    const SmtpResult r = session.send(m);
    EXPECT_TRUE(r.ok()) << r.code << " " << r.text;
  }
  session.close();
  ASSERT_TRUE(peer.waitForMessages(3));
  const auto got = peer.messages();
  ASSERT_EQ(got.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(got[i].peer, got[0].peer) << "every message over the first connection";
    EXPECT_EQ(got[i].from, "desk@office.test");
    EXPECT_EQ(got[i].recipients,
              (std::vector<std::string>{"c" + std::to_string(i + 1) + "@x.org", "copy@office.test"}));
    EXPECT_EQ(got[i].data.find("copy@office.test"), std::string::npos) << "no Bcc header";
    EXPECT_NE(got[i].data.find("AppName: Vantrel Appointment Manager\r\n"), std::string::npos);
  }
}

TEST(SmtpSession, FailuresCarryLibcurlCodesAndNothingIsSent) {
  test::ScratchFolder folder;
  {
    SmtpPeer peer;
    ASSERT_TRUE(peer.running());
    SmtpOptions o = optionsFor(peer);
    peer.stop();
    SmtpSession nobody(o);
    const SmtpResult r = nobody.connect({"", "desk@office.test"}, std::nullopt);
    EXPECT_EQ(r.code, -7) << r.text;  // could not connect
  }
  SmtpPeer peer(peerOptions(false, "", "", "gone@x.org"));
  ASSERT_TRUE(peer.running());
  SmtpSession session(optionsFor(peer));
  ASSERT_TRUE(session.connect({"", "desk@office.test"}, std::nullopt).ok());
  SmtpResult r = session.send(note("gone@x.org", "Refused"));
  EXPECT_LT(r.code, 0);
  EXPECT_NE(r.text.find("550"), std::string::npos) << r.text;
  r = session.send(note("ann@x.org", "Hi\r\nBcc: evil@x.org"));
  EXPECT_EQ(r.code, -43) << r.text;
  r = session.send(note("ann@x.org>\r\nRCPT TO:<evil@x.org", "Smuggled"));
  EXPECT_EQ(r.code, -43) << r.text;
  r = session.send(note("ann@x.org", "Still fine"));
  EXPECT_TRUE(r.ok()) << r.text;
  session.close();
  ASSERT_TRUE(peer.waitForMessages(1));
  const auto got = peer.messages();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NE(got[0].data.find("Subject: Still fine"), std::string::npos);
}

// What a failure answered: a recipient refused for good (550) or for now (451), the message's data
// refused (554), or no answer at all (no server). Each tells its command, so that a batch can go on
// past a closed mailbox and stop at a server that failed.
TEST(SmtpSession, ARefusedRecipientIsToldApartFromARefusedMessageAndAMissingServer) {
  SmtpPeer::Options o;
  o.rejectRecipients = {"gone@x.org"};
  o.deferRecipients = {"busy@x.org"};
  o.rejectMessage = 1;
  SmtpPeer peer(o);
  ASSERT_TRUE(peer.running());
  SmtpSession session(optionsFor(peer));
  ASSERT_TRUE(session.connect({"", "desk@office.test"}, std::nullopt).ok());
  SmtpResult r = session.send(note("gone@x.org", "Closed"));
  EXPECT_TRUE(r.recipientRefused()) << r.text;
  EXPECT_FALSE(r.temporary());
  EXPECT_EQ(r.refusedRecipient, "gone@x.org");
  EXPECT_EQ(r.reply, "550 5.1.1 No such mailbox here");
  r = session.send(note("busy@x.org", "Busy"));
  EXPECT_TRUE(r.recipientRefused()) << r.text;
  EXPECT_TRUE(r.temporary());
  EXPECT_EQ(r.refusedRecipient, "busy@x.org");
  MailMessage copied = note("ann@x.org", "Copied");
  copied.bcc = {{"", "gone@x.org"}};
  r = session.send(copied);
  EXPECT_TRUE(r.recipientRefused());
  EXPECT_EQ(r.refusedRecipient, "gone@x.org") << "the copy's address, not the client's";
  r = session.send(note("ann@x.org", "Spam"));
  EXPECT_FALSE(r.recipientRefused());
  EXPECT_EQ(r.refusedCommand, "DATA");
  EXPECT_EQ(r.reply, "554 5.7.1 Message rejected as spam");
  r = session.send(note("ann@x.org", "Fine"));
  EXPECT_TRUE(r.ok()) << r.text;
  EXPECT_EQ(r.refusedCommand, "");
  session.close();
  const SmtpOptions stopped = optionsFor(peer);
  peer.stop();
  SmtpSession nobody(stopped);
  r = nobody.connect({"", "desk@office.test"}, std::nullopt);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.refusedCommand, "");
  EXPECT_FALSE(r.recipientRefused());
}

// A server that answers, but slowly and without end: each limit gives it up in its time, the
// caller is called on meanwhile to keep its window drawing, and a batch whose time has passed
// starts no exchange at all.
TEST(SmtpSession, ASlowServerIsGivenUpInTime) {
  SmtpPeer::Options slow;
  slow.slowSeconds = 0.2;
  SmtpPeer peer(slow);
  ASSERT_TRUE(peer.running());
  using Clock = std::chrono::steady_clock;
  struct Case {
    const char* name;
    long command;  // seconds
    std::optional<double> deadline;  // seconds from now
    bool runTimeOut;
  };
  const Case cases[] = {
      {"a command's time", 2, std::nullopt, false},
      {"the run's time", 600, 2.0, true},
      {"the run's time passed before", 600, -1.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmtpOptions o = optionsFor(peer);
    o.replyTimes.command = c.command;
    std::thread::id caller = std::this_thread::get_id(), calledOn;
    int calls = 0;
    o.whileWaiting = [&] {
      ++calls;
      calledOn = std::this_thread::get_id();
    };
    SmtpSession session(o);
    ASSERT_TRUE(session.connect({"", "desk@office.test"}, std::nullopt).ok());
    const int callsToConnect = calls;
    if (c.deadline) session.setDeadline(Clock::now() + std::chrono::milliseconds(long(*c.deadline * 1000)));
    const auto start = Clock::now();
    const SmtpResult r = session.send(note("ann@x.org", "Slow"));
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_EQ(r.code, -28) << r.text;  // timed out
    EXPECT_EQ(r.runTimeOut, c.runTimeOut);
    EXPECT_LT(took, 30) << "given up in its time, not waited on";
    if (c.deadline && *c.deadline < 0) {
      EXPECT_LT(took, 1);
      EXPECT_EQ(calls, callsToConnect) << "no exchange started";
    } else {
      EXPECT_GE(took, 1.5);
      EXPECT_GT(calls - callsToConnect, 10) << "the caller kept drawing";
      EXPECT_EQ(calledOn, caller);
    }
  }
  EXPECT_TRUE(peer.messages().empty());
}

// A server (or a filtering proxy before it) that sends lines without a reply code, an empty line or
// "ok" every second, in place of the greeting or of the answer to MAIL FROM: libcurl passes over
// such lines and waits on, and so does the answer's own time, which gives the server up; nothing
// is sent.
TEST(SmtpSession, LinesWithoutAReplyCodeNeverPutOffTheAnswersTime) {
  struct Case {
    const char* at;
    const char* words;
  };
  const Case cases[] = {{"greeting", "no answer to the greeting within its 2 s"},
                        {"mail", "no answer to MAIL within its 2 s"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    SmtpPeer::Options noisy;
    noisy.noiseSeconds = 1;
    noisy.noiseAt = c.at;
    SmtpPeer peer(noisy);
    ASSERT_TRUE(peer.running());
    SmtpOptions o = optionsFor(peer);
    o.replyTimes = {2, 2, 2, 30};
    SmtpSession session(o);
    SmtpResult r = session.connect({"", "desk@office.test"}, std::nullopt);
    if (std::string_view(c.at) == "mail") {
      ASSERT_TRUE(r.ok()) << r.text;
      r = session.send(note("ann@x.org", "Held"));
    }
    EXPECT_EQ(r.code, -28) << r.text;  // timed out
    EXPECT_NE(r.text.find(c.words), std::string::npos) << r.text;
    EXPECT_FALSE(r.runTimeOut);
    EXPECT_FALSE(r.unconfirmed);
    session.close();
    EXPECT_TRUE(peer.messages().empty());
  }
}

// A server that takes its time over the end of a message before it says it has it: waited for as
// long as the mail standard allows that answer, longer than any command's, but no longer than the
// run's time; and given up once that answer's own time has passed.
TEST(SmtpSession, TheEndOfAMessageIsAwaitedLongerThanACommand) {
  SmtpPeer::Options late;
  late.dataDelaySeconds = 3;
  SmtpPeer peer(late);
  ASSERT_TRUE(peer.running());
  struct Case {
    const char* name;
    SmtpReplyTimes times;  // seconds
    std::optional<double> deadline;  // seconds from now
    int code;
    bool runTimeOut;
  };
  const Case cases[] = {
      {"a command's time passed", {1, 1, 1, 20}, std::nullopt, 0, false},
      {"the end's own time passed", {20, 20, 20, 1}, std::nullopt, -28, false},
      {"the run's time passed", {20, 20, 20, 600}, 1.5, -28, true},
  };
  size_t delivered = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmtpOptions o = optionsFor(peer);
    o.replyTimes = c.times;
    SmtpSession session(o);
    ASSERT_TRUE(session.connect({"", "desk@office.test"}, std::nullopt).ok());
    if (c.deadline) session.setDeadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(long(*c.deadline * 1000)));
    const SmtpResult r = session.send(note("ann@x.org", c.name));
    EXPECT_EQ(r.code, c.code) << r.text;
    EXPECT_EQ(r.runTimeOut, c.runTimeOut);
    if (c.code == 0) {
      ++delivered;
    } else if (!c.runTimeOut) {
      EXPECT_NE(r.text.find("no answer to the end of the message within its 1 s"), std::string::npos) << r.text;
    }
  }
  ASSERT_TRUE(peer.waitForMessages(delivered));
  EXPECT_NE(peer.messages()[0].data.find("Subject: a command's time passed"), std::string::npos);
}

// A port of 127.0.0.1 where no connection is ever made: its listener's queue is full, so the
// system leaves a new connection's first packet unanswered, as a server behind a silent firewall.
class PortThatNeverConnects {
 public:
  PortThatNeverConnects() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 0) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    for (int& filler : fillers_) {
      filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
  }
  ~PortThatNeverConnects() {
    for (int filler : fillers_) ::close(filler);
    ::close(listener_);
  }
  int port() const { return port_; }

 private:
  int listener_ = -1;
  int fillers_[3] = {-1, -1, -1};
  int port_ = 0;
};

// A server far away: each line of its greeting and of its answers to EHLO, STARTTLS and AUTH comes
// seconds after the one before, together far longer than the connection may take, every answer
// well within its own time. The log-in is used and the message goes over TLS. (Only the first
// lines wait, which is where the time went; the cases run side by side.)
TEST(SmtpSession, AServerThatAnswersLineByLineSlowlyGetsTheLogIn) {
  if (!SmtpPeer::canMakeCertificate()) GTEST_SKIP() << "openssl is not installed";
  struct Case {
    double seconds = 0;  // between one line and the next
    int lines = 0;       // the lines that wait, from the greeting on
    SmtpResult connected, sent;
    double took = 0;
    std::vector<SmtpPeer::Received> got;
    std::string authLog;
  };
  Case cases[2];
  cases[0].seconds = 2;
  cases[0].lines = 7;  // the greeting, EHLO's five lines, STARTTLS's
  cases[1].seconds = 6;
  cases[1].lines = 2;
  std::vector<std::thread> runs;
  for (Case& c : cases) {
    runs.emplace_back([&c] {
      SmtpPeer::Options slow = peerOptions(true, "ann");
      slow.lineDelaySeconds = c.seconds;
      slow.delayedLines = c.lines;
      SmtpPeer peer(slow);
      if (!peer.running()) return;
      SmtpOptions o = optionsFor(peer);
      o.connectTimeoutSeconds = 5;
      o.login = "ann";
      o.password = "Pw-7741";
      o.caFile = peer.certificate().string();
      const auto start = std::chrono::steady_clock::now();
      {
        SmtpSession session(o);
        c.connected = session.connect({"", "desk@office.test"}, std::nullopt);
        if (c.connected.ok()) c.sent = session.send(note("ann@x.org", "Far away"));
      }
      c.took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (peer.waitForMessages(1)) c.got = peer.messages();
      c.authLog = peer.authLog();
    });
  }
  for (std::thread& t : runs) t.join();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.seconds) + " s a line");
    EXPECT_TRUE(c.connected.ok()) << c.connected.code << " " << c.connected.text;
    EXPECT_TRUE(c.sent.ok()) << c.sent.code << " " << c.sent.text;
    EXPECT_GT(c.took, 5 + 5) << "the answers took longer than the connection may";
    ASSERT_EQ(c.got.size(), 1u);
    EXPECT_TRUE(c.got[0].tls);
    EXPECT_EQ(c.got[0].authLogin, "ann");
    EXPECT_EQ(c.authLog, "PLAIN ann ok\n");
  }
}

// The connect limit is the connection's: a connection the server never takes and a TLS handshake
// it never does are given up in it, long before any answer's time.
TEST(SmtpSession, AConnectionOrHandshakeThatNeverEndsIsGivenUpInTheConnectLimit) {
  PortThatNeverConnects silent;
  ASSERT_GT(silent.port(), 0);
  SmtpOptions o;
  o.server = "127.0.0.1";
  o.port = silent.port();
  o.allowClearRelay = true;
  o.connectTimeoutSeconds = 2;
  o.replyTimes.command = 120;
  struct Case {
    const char* name;
    SmtpOptions options;
    std::unique_ptr<SmtpPeer> peer;
    const char* words;
  };
  std::vector<Case> cases;
  cases.push_back({"no connection", o, nullptr, "the connection not made within its 2 s"});
  if (SmtpPeer::canMakeCertificate()) {
    SmtpPeer::Options stalling = peerOptions(true);
    stalling.stallTls = true;
    auto peer = std::make_unique<SmtpPeer>(stalling);
    ASSERT_TRUE(peer->running());
    SmtpOptions tls = o;
    tls.port = peer->port();
    tls.caFile = peer->certificate().string();
    cases.push_back({"no handshake", tls, std::move(peer), "the TLS handshake not done within its 2 s"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmtpSession session(c.options);
    const auto start = std::chrono::steady_clock::now();
    const SmtpResult r = session.connect({"", "desk@office.test"}, std::nullopt);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.code, -28) << r.text;  // timed out
    EXPECT_NE(r.text.find(c.words), std::string::npos) << r.text;
    EXPECT_GE(took, 1.5);
    EXPECT_LT(took, 60) << "given up in the connect limit, not an answer's time";
  }
}

struct AuthCase {
  const char* excluded;  // the mechanism the server does not offer
  const char* used;
};

void PrintTo(const AuthCase& c, std::ostream* os) { *os << c.used << " (no " << c.excluded << ")"; }

class SmtpAuth : public ::testing::TestWithParam<AuthCase> {};

TEST_P(SmtpAuth, StartTlsThenAuthAndTheLogHoldsNoSecret) {
  if (!SmtpPeer::canMakeCertificate()) GTEST_SKIP() << "openssl is not installed";
  SmtpPeer peer(peerOptions(true, "ann", GetParam().excluded));
  ASSERT_TRUE(peer.running());
  test::ScratchFolder folder;
  SmtpOptions o = optionsFor(peer);
  o.login = "ann";
  o.password = "Pw-7741";
  o.caFile = peer.certificate().string();
  o.logFile = folder.file("VTLMTPLog.Txt").string();
  {
    SmtpSession session(o);
    const SmtpResult c = session.connect({"", "desk@office.test"}, std::nullopt);
    ASSERT_TRUE(c.ok()) << c.code << " " << c.text;
    EXPECT_TRUE(session.send(note("ann@x.org", "Secure")).ok());
  }
  ASSERT_TRUE(peer.waitForMessages(1));
  const auto got = peer.messages();
  EXPECT_TRUE(got[0].tls);
  EXPECT_EQ(got[0].authLogin, "ann");
  EXPECT_EQ(peer.authLog(), std::string(GetParam().used) + " ann ok\n");
  const std::string log = test::ScratchFolder::read(folder.file("VTLMTPLog.Txt"));
  EXPECT_NE(log.find("AUTH " + std::string(GetParam().used)), std::string::npos) << log;
  for (const std::string& secret : std::vector<std::string>{"Pw-7741", base64("Pw-7741"), base64(std::string("\0ann\0Pw-7741", 12)),
                                   base64(std::string("ann\0ann\0Pw-7741", 15)), base64("ann")})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret << "\n" << log;
  EXPECT_EQ(got[0].data.find("Pw-7741"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Mechanisms, SmtpAuth,
                         ::testing::Values(AuthCase{"LOGIN", "PLAIN"}, AuthCase{"PLAIN", "LOGIN"}),
                         [](const ::testing::TestParamInfo<AuthCase>& c) { return std::string(c.param.used); });

TEST(SmtpSession, ALoginNeedsTlsAndTheRightPassword) {
  // A server that offers no STARTTLS: nothing is said about the login.
  {
    SmtpPeer peer(peerOptions(false, "ann"));
    ASSERT_TRUE(peer.running());
    SmtpOptions o = optionsFor(peer);
    o.login = "ann";
    o.password = "Pw-7741";
    SmtpSession session(o);
    const SmtpResult r = session.connect({"", "desk@office.test"}, std::nullopt);
    EXPECT_EQ(r.code, -64) << r.text;  // the required TLS could not be had
    EXPECT_EQ(peer.authLog(), "");
  }
  if (!SmtpPeer::canMakeCertificate()) GTEST_SKIP() << "openssl is not installed";
  SmtpPeer peer(peerOptions(true, "ann"));
  ASSERT_TRUE(peer.running());
  SmtpOptions o = optionsFor(peer);
  o.login = "ann";
  o.password = "wrong";
  o.caFile = peer.certificate().string();
  SmtpSession session(o);
  const SmtpResult r = session.connect({"", "desk@office.test"}, std::nullopt);
  EXPECT_EQ(r.code, -67) << r.text;  // login denied
  // Without the certificate the server is not trusted, and the password never leaves.
  o.password = "Pw-7741";
  o.caFile.clear();
  SmtpSession untrusted(o);
  EXPECT_LT(untrusted.connect({"", "desk@office.test"}, std::nullopt).code, 0);
  EXPECT_EQ(peer.authLog(), "PLAIN ann failed\n");
}

TEST(SmtpSession, WithoutALoginMailIsEncryptedWhenOfferedAndAnUntrustedServerIsNamedInTheFailure) {
  if (!SmtpPeer::canMakeCertificate()) GTEST_SKIP() << "openssl is not installed";
  SmtpPeer peer(peerOptions(true));
  ASSERT_TRUE(peer.running());
  test::ScratchFolder folder;
  // The peer's certificate is its own: without it named, nothing goes, not even in clear.
  SmtpOptions o = optionsFor(peer);
  o.logFile = folder.file("VTLMTPLog.Txt").string();
  {
    SmtpSession untrusted(o);
    const SmtpResult r = untrusted.connect({"", "desk@office.test"}, std::nullopt);
    EXPECT_EQ(r.code, -60) << r.text;  // the certificate does not verify
    EXPECT_NE(r.text.find("VANTREL_SMTP_CA_FILE"), std::string::npos) << r.text;
    EXPECT_FALSE(untrusted.send(note("ann@x.org", "Never in clear")).ok());
  }
  const std::string log = test::ScratchFolder::read(folder.file("VTLMTPLog.Txt"));
  EXPECT_NE(log.find("> STARTTLS"), std::string::npos) << log;
  EXPECT_EQ(log.find("MAIL FROM"), std::string::npos) << log;
  // With the certificate trusted the message goes over TLS.
  o.caFile = peer.certificate().string();
  {
    SmtpSession session(o);
    const SmtpResult c = session.connect({"", "desk@office.test"}, std::nullopt);
    ASSERT_TRUE(c.ok()) << c.code << " " << c.text;
    EXPECT_TRUE(session.send(note("ann@x.org", "Encrypted")).ok());
  }
  ASSERT_TRUE(peer.waitForMessages(1));
  const auto got = peer.messages();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].tls);
  EXPECT_NE(got[0].data.find("Subject: Encrypted"), std::string::npos);
  // A server that offers no STARTTLS still takes mail without a login.
  SmtpPeer plain;
  ASSERT_TRUE(plain.running());
  SmtpSession session(optionsFor(plain));
  ASSERT_TRUE(session.connect({"", "desk@office.test"}, std::nullopt).ok());
  EXPECT_TRUE(session.send(note("ann@x.org", "Plain")).ok());
  session.close();
  ASSERT_TRUE(plain.waitForMessages(1));
  EXPECT_FALSE(plain.messages()[0].tls);
}

// The certificate file the office names: read as a regular file before the session connects, so
// that a pipe never holds the send, and a file that is missing or no file is named as such, never
// taken for a server not trusted. A link to the certificate is followed (certificate folders are
// made of them).
TEST(SmtpSession, ACertificateFileThatIsNoFileIsNamedAndNeverWaitedOn) {
  SmtpPeer plain;
  ASSERT_TRUE(plain.running());
  test::ScratchFolder folder;
  const std::filesystem::path pipe = folder.file("ca.pem");
  ASSERT_TRUE(test::plantPipe(pipe));
  std::filesystem::create_directory(folder.file("folder.pem"));
  const struct {
    std::filesystem::path file;
    const char* words;
  } cases[] = {
      {pipe, "is not a regular file"},
      {folder.file("missing.pem"), "does not exist"},
      {folder.file("folder.pem"), "is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    SmtpOptions o = optionsFor(plain);
    o.caFile = c.file.string();
    SmtpSession session(o);
    SmtpResult r;
    EXPECT_TRUE(test::endsWithin(20, {pipe}, [&] { r = session.connect({"", "desk@office.test"}, std::nullopt); }));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.text, "The certificate file \"" + c.file.string() + "\" named in VANTREL_SMTP_CA_FILE " + c.words);
    EXPECT_EQ(r.text.find("not trusted"), std::string::npos);
    EXPECT_FALSE(session.send(note("ann@x.org", "Never")).ok());
  }
  EXPECT_EQ(plain.messages().size(), 0u);
  if (!SmtpPeer::canMakeCertificate()) GTEST_SKIP() << "openssl is not installed";
  SmtpPeer peer(peerOptions(true));
  ASSERT_TRUE(peer.running());
  const std::filesystem::path link = folder.file("link.pem");
  std::filesystem::create_symlink(peer.certificate(), link);
  SmtpOptions o = optionsFor(peer);
  o.caFile = link.string();
  SmtpSession session(o);
  const SmtpResult c = session.connect({"", "desk@office.test"}, std::nullopt);
  ASSERT_TRUE(c.ok()) << c.code << " " << c.text;
  EXPECT_TRUE(session.send(note("ann@x.org", "Trusted through a link")).ok());
  ASSERT_TRUE(peer.waitForMessages(1));
  EXPECT_TRUE(peer.messages()[0].tls);
}

}  // namespace
}  // namespace vt::mail

namespace vt::mail {
namespace {

TEST(SmtpSession, ThePortIsInTheAddress) {
  auto urlFor = [](std::string server, int port) {
    SmtpOptions o;
    o.server = std::move(server);
    o.port = port;
    return SmtpSession(o).url();
  };
  EXPECT_EQ(urlFor("mail.office.test", 0), "smtp://mail.office.test:25");
  EXPECT_EQ(urlFor("mail.office.test", 587), "smtp://mail.office.test:587");
  EXPECT_EQ(urlFor("mail.office.test", 465), "smtps://mail.office.test:465");
  EXPECT_EQ(urlFor("mail.office.test:2525", 0), "smtp://mail.office.test:2525");
}

}  // namespace
}  // namespace vt::mail
