#pragma once
// One SMTP session over libcurl on one kept handle: connect (EHLO, STARTTLS, AUTH, proved by a
// NOOP), any number of sends over the same connection, close (QUIT). A failure's code is the
// negated libcurl code and its text libcurl's own words.
//
// With a login the session insists on an encrypted connection (STARTTLS, or TLS from the start on
// port 465); without one it encrypts whenever the server offers STARTTLS; a certificate must
// always verify; the password goes to libcurl only and never into
// the log, where the whole AUTH exchange is masked.

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/smtp/mail_message.h"

namespace vt::mail {

// How long the server may take to answer, in seconds, as the mail standard allows a client to wait
// (RFC 5321, 4.5.3.2): the greeting and every command five minutes, DATA two, each piece of the
// message three (from one piece taken to the next), and the end of the message ten, for a server
// may check and store the message before it says it has it. A wait counts from the command: an
// answer that comes slowly but steadily, line after line, does not start it again.
struct SmtpReplyTimes {
  long command = 300;    // the greeting, EHLO, MAIL, RCPT and any other command
  long dataStart = 120;  // DATA, until the server asks for the message
  long dataBlock = 180;  // the message's bytes
  long dataEnd = 600;    // the end of the message, until the server's answer
};

struct SmtpOptions {
  std::string server;     // host name or address; "host:port" is taken as it stands
  int port = 0;           // 0: 25; 465: TLS from the start
  std::string login;      // empty: no log-in
  std::string password;
  // Mail goes only over an encrypted connection (STARTTLS, or TLS from the start): a server that
  // offers none is refused. True lets a relay without a log-in take the mail in clear when it
  // offers no encryption (a relay of the machine itself); a log-in is never sent in clear.
  bool allowClearRelay = false;
  // A certificate file to trust instead of the system's; empty: the system's. It is read as a
  // regular file (a pipe never holds the session) before the session connects, and a file that
  // is missing or cannot be read is named as such, not taken for a server not trusted.
  std::string caFile;
  std::string loginOptions;  // libcurl's log-in options, such as "AUTH=LOGIN"; empty: the best offered
  std::string logFile;    // the session log (appended); empty: none
  std::vector<std::string> extraHeaders;  // added to every message
  // The connection itself must be made within this: the server's name found, TCP connected, and
  // any TLS handshake done (from the start on port 465, after STARTTLS's answer otherwise). From
  // the greeting on, each answer has its own time (replyTimes), however many there are before the
  // log-in is done.
  long connectTimeoutSeconds = 30;
  SmtpReplyTimes replyTimes;
  // Called over and over, a few times a second, while the server is at work (the exchange runs on
  // a thread of its own meanwhile): the caller's window keeps drawing. None: the exchange runs on
  // the calling thread.
  std::function<void()> whileWaiting;
};


struct SmtpResult {
  int code = 0;  // 0: done; otherwise the negated libcurl code
  std::string text;
  std::string reply;  // the server's refusal ("554 5.7.1 ..."), when a refusal ended the exchange
  // The command the refusal answered ("RCPT", "DATA", "MAIL", "AUTH" ...), and for a refused RCPT
  // the address it named: a refused recipient leaves the server and the connection sound, a
  // failure without a refusal is the connection's.
  std::string refusedCommand = {};
  std::string refusedRecipient = {};
  // The refusal is this side's, made before anything of the message went: an address the server
  // cannot be given as written (its words in `text`). The server was asked nothing.
  bool refusedHere = false;
  // The exchange was given up because the time of the whole run had passed (setDeadline).
  bool runTimeOut = false;
  // The whole message had gone when the wait for the server's answer to it was given up (a time
  // ran out) or the server ended the connection without one: the server may have it, and may
  // deliver it.
  bool unconfirmed = false;
  bool ok() const { return code == 0; }
  bool recipientRefused() const { return !ok() && refusedCommand == "RCPT"; }
  // A refusal the server may take back later (a 4xx answer).
  bool temporary() const { return !reply.empty() && reply[0] == '4'; }
};

class SmtpSession {
 public:
  explicit SmtpSession(SmtpOptions options);
  ~SmtpSession();
  SmtpSession(const SmtpSession&) = delete;
  SmtpSession& operator=(const SmtpSession&) = delete;

  // Whether libcurl gave a handle (false only when it could not).
  bool attached() const { return curl_ != nullptr; }
  // Opens the connection and proves it with a NOOP; the sender and reply-to address go on every
  // message sent later.
  SmtpResult connect(const MailAddress& from, const std::optional<MailAddress>& replyTo);
  bool connected() const { return connected_; }
  // Sends one message over the open connection (opening it again if the server dropped it).
  // Nothing is sent when messageProblem() finds fault with the message, or when an address of it
  // cannot be given to this server as written (a mailbox name beyond ASCII, and the server's
  // answer to EHLO offered no SMTPUTF8).
  SmtpResult send(MailMessage message);
  // QUIT and release of the handle; the session can connect again.
  void close();
  // The time by which a batch must be done: no exchange runs past it, one that would is given up
  // with runTimeOut set, and none starts after it. None: no such limit.
  void setDeadline(std::optional<std::chrono::steady_clock::time_point> deadline) { deadline_ = deadline; }

  // The URL the session connects to.
  std::string url() const;
  // libcurl's words for a negated code.
  static std::string errorText(int code);
  // Added to a failure whose cause is a certificate that does not verify.
  static std::string untrustedCertificateText();
  // Reads a file to attach; false with an error result when it cannot be read.
  static SmtpResult readAttachment(const std::string& path, Attachment& out);

  // For the log callback.
  void logLine(char direction, std::string_view text);
  // For the log callback: a line the server sent (with its line end), a command sent to it. Only a
  // line libcurl takes as an answer's counts; any other is passed over as libcurl passes it over.
  void noteReply(std::string_view line);
  void noteCommand(std::string_view text);
  // For the progress callback, every second at least while an exchange runs: `sent` of `total`
  // bytes of the message taken so far. False once the wait for the server has run out.
  bool stillWaiting(long long sent, long long total);

 private:
  SmtpResult fail(int curlCode) const;
  // Runs the prepared exchange (on a thread of its own while whileWaiting is given) within the
  // reply times and the run's deadline.
  SmtpResult perform();
  void clearRefusal();
  // A wait for the server begins now, of at most `seconds`; `what` says in a failure's words what
  // did not come in time ("no answer to EHLO").
  void startWait(long seconds, std::string what);
  // Whether libcurl has the connection (and, on port 465, its TLS) up.
  bool connectionMade() const;
  // Reads options_.caFile once; a failure result that names the file's fault.
  SmtpResult readCaFile();
  void configureCommon();

  SmtpOptions options_;
  void* curl_ = nullptr;
  bool connected_ = false;
  MailAddress from_;
  std::optional<MailAddress> replyTo_;
  std::FILE* log_ = nullptr;
  bool inAuth_ = false;
  char errorBuffer_[256] = {};
  std::string lastRefusal_;  // the server's last 4xx or 5xx answer of the exchange under way, whole
  std::string answer_;       // the lines of the answer coming in, until its last
  std::string lastCommand_;  // the verb of the last command sent ("RCPT"), and its argument
  std::string lastArgument_;
  std::string refusedCommand_;  // the command lastRefusal_ answered, and its argument
  std::string refusedArgument_;
  std::string caCertificates_;  // the bytes of options_.caFile, once read
  bool caRead_ = false;
  bool answeringEhlo_ = false;
  bool serverTakesUtf8_ = false;  // the answer to EHLO offered SMTPUTF8
  unsigned messageCount_ = 0;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  // The wait for the server under way: since when, for how long at most, and for what (in the
  // words of a failure); whether the message's data is going and how much of it went.
  std::chrono::steady_clock::time_point waitingSince_;
  long waitLimit_ = 0;
  std::string waitingFor_;
  bool inData_ = false;
  // The connection is being made (the server's name, TCP, TLS on port 465): the connect limit
  // holds until it is.
  bool connecting_ = false;
  long long dataSent_ = 0;
  bool dataWhole_ = false;  // every byte of the message went
  bool abandoned_ = false;  // the last exchange was given up: the connection is dropped, not ended
  // Why the exchange was given up by stillWaiting: none, a reply late, the run's time over.
  enum class GivenUp { No, Reply, Run } givenUp_ = GivenUp::No;
};

}  // namespace vt::mail
