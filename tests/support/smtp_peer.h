#pragma once
// A real SMTP server on 127.0.0.1 for one test: smtp_peer.py (python3-aiosmtpd) on a free port,
// started by the constructor, which returns once it listens, and stopped by the destructor.
// Messages it accepted are read back from its folder; mailSummary() shows one as Python's email
// package reads it.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace vt::test {

class SmtpPeer {
 public:
  struct Options {
    bool tls = false;  // offer STARTTLS with a certificate for 127.0.0.1 made for this peer
    std::string login;  // with a login: AUTH offered (after STARTTLS when tls is on)
    std::string password;
    std::vector<std::string> excludeMechanisms;  // e.g. {"PLAIN"} to leave LOGIN only
    std::vector<std::string> rejectRecipients;   // RCPT answered with 550
    // "address=N": its first N RCPTs answered with 451; a bare address: every one.
    std::vector<std::string> deferRecipients = {};
    int rejectMessage = 0;  // the message of this number (1, 2, ...) answered with 554 after its data
    int dropMessage = 0;    // the connection closed, unanswered, after this message's data
    // A message to one of these answered with 552 after its data (a full mailbox).
    std::vector<std::string> rejectDataFor = {};
    // Above 0: every RCPT answered by a continuation line every so many seconds, without end (a
    // server that answers slowly but steadily).
    double slowSeconds = 0;
    // Above 0: every answer, the greeting too, completed so many seconds late (a server far away
    // or overloaded).
    double replyDelaySeconds = 0;
    // Above 0: the answer to the end of a message's data given so many seconds late (a server
    // that checks each message at length before it says it has it).
    double dataDelaySeconds = 0;
    // Above 0: a message kept at once, and the answer to the end of its data given so many seconds
    // late (a server that has the message before it says so).
    double keptDelaySeconds = 0;
    // Above 0: every line of every answer, the greeting too, sent so many seconds after the one
    // before it (the first of an answer so long after the command): a server far away, line by
    // line. With delayedLines above 0 only the first so many lines of each connection wait.
    double lineDelaySeconds = 0;
    int delayedLines = 0;
    // STARTTLS answered 220, and the TLS handshake never begun on the server's side.
    bool stallTls = false;
    // Above 0: in place of the answer at `noiseAt` ("greeting", or "mail": the answer to MAIL
    // FROM), a line without a reply code (an empty line, "ok") every so many seconds, for as long
    // as the client waits (a filtering proxy or a tarpit keeping the connection alive).
    double noiseSeconds = 0;
    std::string noiseAt = "greeting";
    // SMTPUTF8 offered (mailbox names beyond ASCII taken); without it, a command with a byte beyond
    // ASCII is answered "500 Error: strict ASCII mode".
    bool smtpUtf8 = false;
    // The texts of the lines of the answer to a refused RCPT, or to a message refused after its
    // data ("550-" or "552-" before each but the last); none: "550 5.1.1 No such mailbox here",
    // "552 5.2.2 Mailbox full".
    std::vector<std::string> refusalLines = {};
  };
  struct Received {
    std::string peer;  // the client's address and port: one per connection
    std::string from;
    std::vector<std::string> recipients;
    bool tls = false;
    std::string authLogin;
    std::filesystem::path file;  // the message as received
    std::string data;
  };

  explicit SmtpPeer(Options options);
  SmtpPeer() : SmtpPeer(Options{}) {}
  ~SmtpPeer();
  SmtpPeer(const SmtpPeer&) = delete;
  SmtpPeer& operator=(const SmtpPeer&) = delete;

  // Whether openssl could make the certificate (false: a TLS peer cannot run here).
  static bool canMakeCertificate();

  bool running() const { return port_ > 0; }
  int port() const { return port_; }
  // The certificate a client must trust (tls only).
  std::filesystem::path certificate() const { return folder_.file("cert.pem"); }
  const std::filesystem::path& folder() const { return folder_.path(); }

  // The messages received so far, in order.
  std::vector<Received> messages() const;
  // Waits until at least n messages arrived (false after the time-out).
  bool waitForMessages(size_t n, int timeoutMs = 30000) const;
  // Every byte clients sent, in order (commands and messages).
  std::string wire() const;
  // The AUTH attempts, one line each ("LOGIN ann ok").
  std::string authLog() const;
  // How many connections clients have made so far (counted as each is made, before the greeting).
  size_t connections() const;
  void stop();

 private:
  ScratchFolder folder_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// Python's reading of a message file (tests/support/mail_summary.py).
std::string mailSummary(const std::filesystem::path& file);

}  // namespace vt::test
