// The real transports: SMTP over one libcurl session, and the hand-off to the desktop's mail
// program.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "app/branding.h"
#include "app/debug_console.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "app/settings_text.h"
#include "app/system_log.h"
#include "core/codepage.h"
#include "core/xstring.h"
#include "mail/mail_system.h"
#include "mail/mail_text.h"
#include "platform/gui/input_dropped.h"
#include "platform/mapi/desktop_mail.h"
#include "platform/smtp/smtp_session.h"
#include "text/normalise.h"
#include "ui/common/busy_indicators.h"
#include "ui/common/notices.h"

namespace vt {

void showPlainMessageBox(const std::string& text);

namespace {

using mail::MailAddress;
using mail::SmtpResult;
using mail::SmtpSession;

constexpr int kCurlFailedInit = 2;
constexpr int kCurlBadArgument = 43;
constexpr int kCurlReadError = 26;
constexpr int kCurlTimedOut = 28;

// The busy pointer over the desktop window.
void hourglass(bool on) {
  if (auto& f = mailHooks().hourglassCursor) f(on);
  else HOURGLASSCURSOR(nullptr, on);
}

// An address of the program's text as it leaves: its name and the address itself as written.
MailAddress leaving(MailAddress a) {
  a.name = mailText(a.name);
  a.address = mailText(a.address);
  return a;
}

// "none" (omitted, empty, or the one-character text of character 0) or a list of addresses.
std::vector<MailAddress> addressesOf(const std::optional<std::string>& text) {
  std::vector<MailAddress> out;
  if (!text) return out;
  for (MailAddress& a : mail::splitMailAddressList(*text)) out.push_back(leaving(std::move(a)));
  return out;
}

MailAddress addressOf(const std::string& smtpForm) { return leaving(mail::splitMailAddress(smtpForm)); }

// A file's bytes as a text of the message.
SmtpResult readText(const std::string& path, std::string& out) {
  mail::Attachment file;
  SmtpResult r = SmtpSession::readAttachment(path, file);
  out = mailText(file.bytes);
  return r;
}

class RealMailSystem final : public MailSystem {
 public:
  bool isSmtp() override { return !settings().cSMTPServer.empty(); }

  bool smtpAttach() override {
    const Settings& s = settings();
    mail::SmtpOptions o;
    o.server = s.cSMTPServer;
    o.port = s.nSMTPPort;
    o.allowClearRelay = s.lSMTPWithoutTLS;
    if (!s.cSMTPLogin.empty()) {
      o.login = s.cSMTPLogin;
      o.password = s.cSMTPPassword;
    }
    // An office whose server shows a certificate of its own authority names that authority here.
    if (const char* ca = std::getenv("VANTREL_SMTP_CA_FILE"); ca && *ca) o.caFile = ca;
    o.extraHeaders = {"AppName: Vantrel Appointment Manager"};
    const SmtpTimeLimits& limits = smtpTimeLimits();
    o.connectTimeoutSeconds = limits.connectSeconds;
    o.replyTimes = limits.replies;
    // The windows keep drawing while the server takes its time; what the user does meanwhile is
    // dropped during a run (InputDropped), held back otherwise.
    o.whileWaiting = [] { keepWindowsDrawing(30); };
    if (runState().Debugging)
      o.logFile = (std::filesystem::path(runState().cUserDirectory) / "VTLMTPLog.Txt").string();
    session_.reset();
    auto session = std::make_unique<SmtpSession>(std::move(o));
    if (!session->attached()) {
      mailNotice("SMTP: Could Not Attach Source!");
      DEBUG(std::vector<std::string>{"SMTP Attach", std::to_string(-kCurlFailedInit)});
      return false;
    }
    // A connection serves a batch, or a single message: either is done in its time or given up,
    // whatever the server sends meanwhile.
    session->setDeadline(std::chrono::steady_clock::now() +
                         std::chrono::seconds(limits.runSeconds + limits.runSecondsPerMessage * std::max(runMessages_, 1)));
    session_ = std::move(session);
    DEBUG("SMTP: Library Attached at " + currentTimeText() + ".", "G+/N");
    return true;
  }

  void smtpLimitRun(int messages) override { runMessages_ = messages; }

  bool smtpConnect(bool html) override {
    if (!smtpAttach()) return false;
    const Settings& s = settings();
    const std::optional<MailAddress> replyTo =
        s.cSMTPReplyTo.empty() ? std::nullopt : std::optional<MailAddress>(addressOf(s.cSMTPReplyTo));
    const SmtpResult r = session_->connect(addressOf(s.cSMTPFrom), replyTo);
    if (r.code < 0) {
      lastFailure_ = r.runTimeOut ? kRunTimeOutWords : smtpFailureWords(r.code, r.reply, r.text);
      lastKind_ = SendFailure::Server;
      mailNotice(smtpConnectFailureText(s.cSMTPServer, lastFailure_));
      DEBUG("SMTP Error " + std::to_string(r.code) + ": " + MEMOTRIM(eitherToCodePage(r.text)), "R+/N");
      return false;
    }
    DEBUG("SMTP: Session Opened for Server \"" + s.cSMTPServer + "\".", "G+/N");
    DEBUG(html ? "SMTP: HTML Quoting Enabled" : "SMTP: Plain Quoting Enabled", "G+/N");
    return true;
  }

  void smtpClose() override {
    if (session_) session_->close();
    session_.reset();
    runMessages_ = 0;
    DEBUG("SMTP: Library Released at " + currentTimeText() + ".");
  }

  bool smtpSendHtml(const SmtpHtmlMail& m) override {
    const Settings& s = settings();
    const bool debugging = runState().Debugging;
    const std::string beginning = supportAddressBeginning(AllTrim(branding().System_EMail));
    // The recipient: the support address always gets its mail, anyone else the test address while
    // debugging.
    std::string recipient;
    std::string trace;
    if (holdsSupportAddress(m.recipient, beginning) || !debugging) {
      recipient = SMTP_ADDRESS(m.recipient);
      trace = "SMTP HTML: Sending to \"" + recipient + "\".";
    } else {
      recipient = SMTP_ADDRESS(s.cEMailTestAddress);
      trace = "SMTP HTML: Sending to \"" + s.cEMailTestAddress + "\" for \"" + m.recipient + "\".";
    }
    mail::MailMessage message;
    message.to = {addressOf(recipient)};
    message.cc = addressesOf(m.copy);
    message.bcc = addressesOf(m.blindCopy);
    message.subject = mailText(m.subject);
    // Refused before any connection: a message that cannot go as given.
    if (const std::string problem = mail::messageProblem(message); !problem.empty())
      return refused(whoOf(m), "SMTP: Error ", badArgument(problem), message);

    if (m.ownConnection) {
      if (!smtpConnect(true)) return false;
      hourglass(true);
    }
    DEBUG(trace, "BG+/N");
    if (!m.attachment.empty()) DEBUG("SMTP HTML: Attachment=" + m.attachment, "W/N");
    std::string html;
    SmtpResult r = readText(m.htmlFile, html);
    message.html = html;
    if (r.ok() && !m.altTextFile.empty()) r = readText(m.altTextFile, message.text);
    if (r.ok()) r = attach(message, m.attachment);
    if (r.ok()) r = send(message);
    if (r.ok()) DEBUG("SMTP HTML: Message Sent Successfully.", "G+/N");
    else refused(whoOf(m), "SMTP: Error ", r, message);
    if (m.ownConnection) {
      smtpClose();
      hourglass(false);
    }
    return r.ok();
  }

  bool smtpSendText(const SmtpTextMail& m) override {
    const Settings& s = settings();
    std::string recipient;
    std::string trace;
    if (runState().Debugging) {
      recipient = SMTP_ADDRESS(s.cEMailTestAddress);
      trace = "SMTP: Sending to \"" + s.cEMailTestAddress + "\" for \"" + m.recipient + "\".";
    } else {
      recipient = SMTP_ADDRESS(m.recipient);
      trace = "SMTP: Sending to \"" + recipient + "\".";
    }
    mail::MailMessage message;
    message.to = {addressOf(recipient)};
    message.cc = addressesOf(m.copy);
    message.bcc = addressesOf(m.blindCopy ? m.blindCopy : std::optional<std::string>(s.cSMTPCopy));
    message.subject = mailText(m.subject);
    message.text = mailText(m.text);
    if (const std::string problem = mail::messageProblem(message); !problem.empty())
      return refused(whoOf(m), "SMTP Error ", badArgument(problem), message);

    if (!m.ownConnection) {
      DEBUG("SMTP Text: Bulk Mode", "W/N");
    } else {
      if (!smtpConnect(false)) return false;
      hourglass(true);
    }
    DEBUG(trace, "BG+/N");
    DEBUG("SMTP Text: " + (m.attachment.empty() ? std::string("No Attachment") : "Attachment=" + m.attachment), "W/N");
    SmtpResult r = attach(message, m.attachment);
    if (r.ok()) r = send(message);
    if (r.ok()) DEBUG("SMTP Text: Message Sent Successfully", "G+/N");
    else refused(whoOf(m), "SMTP Error ", r, message);
    if (m.ownConnection) {
      smtpClose();
      hourglass(false);
    }
    return r.ok();
  }

  int mapiIsInit() override { return mapi::SocMapiIsInit(); }
  int mapiInit() override { return mapi::SocMapiInit(); }
  int mapiIsLoggedOn() override { return mapi::SocMapiIsLoggedOn(); }
  int mapiLogon() override { return mapi::SocMapiLogon(); }
  int mapiPostMail(const std::string& recipients, const std::string& subject, const std::string& text,
                   const std::string& attachment, int flags) override {
    return mapi::SocMapiPostMail(mailText(recipients), mailText(subject), mailText(text), attachment, flags);
  }
  int mapiLogoff() override { return mapi::SocMapiLogoff(); }
  bool mapiAvailable() override { return !mapi::findXdgEmail().empty(); }

  void notifyError(int code) override { showPlainMessageBox(notifyErrorText(code)); }
  void messageBox(const std::string& text) override { showPlainMessageBox(text); }
  std::string lastSendFailure() const override { return lastFailure_; }
  SendFailure lastSendFailureKind() const override { return lastKind_; }

 private:
  static SmtpResult badArgument(const std::string& problem) {
    return {-kCurlBadArgument, SmtpSession::errorText(kCurlBadArgument) + ": " + problem, {}};
  }

  template <class Mail>
  static std::string whoOf(const Mail& m) {
    return m.recipientName.empty() ? AllTrim(m.recipient) : m.recipientName;
  }

  // Tells a message that did not go, as the client's or as the server's. The server's own answer
  // decides, not libcurl's code: a refusal at the end of the data comes as "weird server reply",
  // one of the DATA command or of RCPT as "send error" like a broken connection. A refused
  // recipient, or the message refused at DATA or after its data, is the message's client's; a
  // message that could not be made here is the message's; anything else (no connection, a
  // dropped one, a refused sender, the office's copy address refused, a server closing with 421)
  // the server's, which no further message gets past.
  bool refused(const std::string& who, const std::string& tracePrefix, const SmtpResult& r,
               const mail::MailMessage& message) {
    lastFailure_ = r.runTimeOut ? kRunTimeOutWords : smtpFailureWords(r.code, r.reply, r.text);
    const bool toTheClient = !message.to.empty() && Lower(r.refusedRecipient) == Lower(message.to.front().address);
    if (r.refusedHere) {
      // Nothing was asked of the server: the client's address cannot go through it, or the
      // office's own (sender, reply-to, copy) cannot, and no message would.
      lastKind_ = toTheClient ? SendFailure::AddressNotTaken : SendFailure::Message;
    } else if (r.reply.rfind("421", 0) == 0) {
      lastKind_ = SendFailure::Server;  // the server is closing the connection, whatever it answered
    } else if (r.unconfirmed) {
      lastKind_ = SendFailure::Unconfirmed;
      lastFailure_ = r.runTimeOut       ? "the run's time passed before the server said it took the whole message"
                     : r.code == -kCurlTimedOut ? "the server did not say in time that it took the whole message"
                                               : "the server closed the connection before it said it took the whole message";
    } else if (r.recipientRefused() && toTheClient) {
      lastKind_ = SendFailure::Refused;
    } else if (r.recipientRefused()) {
      lastFailure_ += " for <" + r.refusedRecipient + ">";
      lastKind_ = SendFailure::Server;
    } else if (r.refusedCommand == "DATA") {
      lastKind_ = SendFailure::Refused;
    } else if (r.code == -kCurlBadArgument || r.code == -kCurlReadError) {
      lastKind_ = SendFailure::Message;
    } else {
      lastKind_ = SendFailure::Server;
    }
    mailNotice(lastKind_ == SendFailure::Server        ? smtpServerFailureText(settings().cSMTPServer, lastFailure_)
           : lastKind_ == SendFailure::Unconfirmed ? smtpUnconfirmedText(who, lastFailure_)
                                                   : smtpSendFailureText(who, lastFailure_));
    DEBUG(tracePrefix + std::to_string(r.code) + ": " + MEMOTRIM(eitherToCodePage(r.text)), "R+/N");
    return false;
  }

  static SmtpResult attach(mail::MailMessage& message, const std::string& path) {
    if (path.empty()) return {};
    mail::Attachment a;
    SmtpResult r = SmtpSession::readAttachment(path, a);
    if (r.ok()) message.attachments.push_back(std::move(a));
    return r;
  }

  // A recipient the server refuses for now (a 4xx) is tried again after a pause, up to
  // kRecipientTries times in all.
  SmtpResult send(const mail::MailMessage& message) {
    lastFailure_.clear();
    lastKind_ = SendFailure::None;
    if (!session_) return {-kCurlFailedInit, SmtpSession::errorText(kCurlFailedInit), {}};
    if (runMessages_ == 0) {
      // A single message has a batch's time of one from here, and the time its bytes take to go
      // (a backup's archive over a slow line), encoded as they go.
      size_t bytes = message.text.size() + (message.html ? message.html->size() : 0);
      for (const mail::Attachment& a : message.attachments) bytes += a.bytes.size() * 4 / 3;
      const SmtpTimeLimits& limits = smtpTimeLimits();
      const long forBytes = static_cast<long>(bytes) / std::max(1L, limits.singleMessageBytesPerSecond);
      session_->setDeadline(std::chrono::steady_clock::now() +
                            std::chrono::seconds(limits.runSeconds + limits.runSecondsPerMessage + forBytes));
    }
    SmtpResult r = session_->send(message);
    for (int tries = 1; tries < kRecipientTries && r.recipientRefused() && r.temporary(); ++tries) {
      DEBUG("SMTP: " + r.reply + ", Trying Again", "W/N");
      mailPause(kRecipientRetryPause);
      r = session_->send(message);
    }
    return r;
  }

  std::unique_ptr<SmtpSession> session_;
  int runMessages_ = 0;  // the batch the next connection serves (0: no batch limit)
  std::string lastFailure_;
  SendFailure lastKind_ = SendFailure::None;
};

}  // namespace

namespace {

std::string smtpFailureWordsUtf8(int code, const std::string& reply, const std::string& libraryText) {
  if (!reply.empty()) return "the server answered \"" + reply + "\"";
  switch (-code) {
    case 6: return "the server's name is not known on this network";      // could not resolve
    case 7: return "the server refused the connection";                     // could not connect
    case 28: return "the server did not answer in time";                    // timed out
    case 52: case 55: case 56: return "the server closed the connection";   // nothing, send, receive
    case 8: return "the server's answer could not be understood";           // weird reply
    case 67: return "the server refused the log-in";                        // login denied
    case 64:  // no STARTTLS offered
      return "the server offers no encrypted connection (STARTTLS), and mail goes only encrypted; "
             "a relay of this machine without a log-in may take it in clear when the settings file "
             "says \"SMTP Without TLS=Yes\"";
    case 43: {                                                              // refused before sending
      const size_t detail = libraryText.find(": ");
      if (detail != std::string::npos) return libraryText.substr(detail + 2);
      break;
    }
    default: break;
  }
  // The library's words, with the detail it gave after a colon kept.
  return libraryText.empty() ? "error " + std::to_string(-code) : libraryText;
}

}  // namespace

std::string smtpFailureWords(int code, const std::string& reply, const std::string& libraryText) {
  // The session's words and the server's are UTF-8 (an address named in them as it went); the
  // words are the program's text from here on.
  return eitherToCodePage(smtpFailureWordsUtf8(code, reply, libraryText));
}

std::string refusalsInARowWords() {
  return "not tried, sending stopped after " + std::to_string(kRefusalsInARow) + " refusals in a row";
}

std::string smtpConnectFailureText(const std::string& server, const std::string& words) {
  return "SMTP: Could Not Connect to " + server + ":\n" + words + ".";
}

std::string smtpSendFailureText(const std::string& who, const std::string& words) {
  return "SMTP: The Message to " + who + " Was Not Sent:\n" + words + ".";
}

std::string smtpServerFailureText(const std::string& server, const std::string& words) {
  return "SMTP: The Mail Server " + server + " Failed:\n" + words + ".";
}

std::string smtpUnconfirmedText(const std::string& who, const std::string& words) {
  return "SMTP: The Message to " + who + " May Have Been Sent:\n" + words + ".";
}

std::string unconfirmedWords(const std::string& words) {
  return "not confirmed, the mail server may have it: " + words + "; ask before sending it again";
}

std::unique_ptr<MailSystem> makeRealMailSystem() { return std::make_unique<RealMailSystem>(); }

}  // namespace vt
