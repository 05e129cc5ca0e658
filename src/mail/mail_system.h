#pragma once
// The mail operations of the whole program, behind one interface so that every caller reaches
// the same transports and tests can put a recorder in their place (mail_recorder.h).
//
// Two transports: SMTP (when an outgoing mail server is set, `ISSMTP`) over one libcurl session
// kept from `SMTP_CONNECT` to `SMTP_CLOSE`, and the hand-off to the desktop's mail program behind
// the Simple MAPI calls (`SocMapi…`, result codes as Simple MAPI's). Texts handed in are the
// program's texts: UTF-8 when they are valid UTF-8, else code page 437, and they leave as UTF-8.
// Only plain addresses are ever handed on; the SMTP password never reaches a trace, the log or a
// message.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/smtp/smtp_session.h"

class QWidget;

namespace vt {

// `SMTP_SENDHTML`'s arguments; an omitted copy or blind copy is none.
struct SmtpHtmlMail {
  std::string recipient;
  std::optional<std::string> copy;
  std::optional<std::string> blindCopy;
  std::string subject;
  std::string htmlFile;     // full path of the message as HTML
  std::string altTextFile;  // full path of a plain-text version; empty: none
  std::string attachment;   // full path of one file; empty: none
  bool ownConnection = true;
  std::string recipientName;  // whom the message is for, as a notice of its failure names them
};

// `SMTP_SENDTEXT`'s arguments; an omitted blind copy is `cSMTPCopy`.
struct SmtpTextMail {
  std::string recipient;
  std::optional<std::string> copy;
  std::optional<std::string> blindCopy;
  std::string subject;
  std::string text;
  std::string attachment;
  bool ownConnection = true;
  std::string recipientName;  // whom the message is for, as a notice of its failure names them
};

// What kept the last SMTP message from going, as far as a batch sender must know it.
enum class SendFailure {
  None,
  // The server refused the message: its recipient (the answer to RCPT: a 5xx, or a 4xx that stayed
  // after the retries) or the message itself (the answer to its data, such as "552 5.2.2 Mailbox
  // full"). A batch's message has one client, so the refusal is that client's; the server and the
  // connection are sound and the next message may go.
  Refused,
  // The recipient's address cannot go through this server as written (a mailbox name beyond
  // ASCII, and the server offers no SMTPUTF8): refused here, before the server was asked anything
  // for it. The client's, like a refusal; the server and the connection are sound.
  AddressNotTaken,
  // The message could not be made here as given (its file could not be written or read): the
  // next one would fare no better.
  Message,
  // The connection or the server failed (no connection, a dropped one, a refused log-in or
  // sender, the office's own copy address refused): nothing more can go now.
  Server,
  // The whole message went, and no answer to it came: the wait for it was given up (its time or
  // the run's had passed), or the server ended the connection without one. The server may have
  // it, and sending it again may send it twice. Nothing more goes now.
  Unconfirmed,
};

// Whether the failure is the message's client's alone (the server refused the address or the
// message, or the address cannot go through it): the next client's message may go.
inline bool isClientsRefusal(SendFailure kind) {
  return kind == SendFailure::Refused || kind == SendFailure::AddressNotTaken;
}

class MailSystem {
 public:
  virtual ~MailSystem() = default;

  virtual bool isSmtp() = 0;
  virtual bool smtpAttach() = 0;
  virtual bool smtpConnect(bool html) = 0;
  virtual void smtpClose() = 0;
  virtual bool smtpSendHtml(const SmtpHtmlMail& mail) = 0;
  virtual bool smtpSendText(const SmtpTextMail& mail) = 0;

  virtual int mapiIsInit() = 0;
  virtual int mapiInit() = 0;
  virtual int mapiIsLoggedOn() = 0;
  virtual int mapiLogon() = 0;
  virtual int mapiPostMail(const std::string& recipients, const std::string& subject, const std::string& text,
                           const std::string& attachment, int flags) = 0;
  virtual int mapiLogoff() = 0;
  // Whether the desktop has a mail program to hand messages to.
  virtual bool mapiAvailable() = 0;

  // Shows a Simple MAPI code's text in the plain message box.
  virtual void notifyError(int code) = 0;
  // A message box with the text and an OK button (the start-up's messages).
  virtual void messageBox(const std::string& text) = 0;

  // The SMTP connection opened next serves a batch of `messages` messages: the batch's exchanges
  // are done within smtpTimeLimits()'s time for it, or given up. Until SMTP_CLOSE. A connection
  // opened without it serves one message (the backup's mail, the configuration mail), which is
  // done within the time of a batch of one and the time for its bytes, or given up.
  virtual void smtpLimitRun(int /*messages*/) {}

  // Why the last SMTP message that was not sent was refused, in the words of its notice (empty
  // when nothing was refused, or the words are not known).
  virtual std::string lastSendFailure() const { return {}; }
  // What kind of failure that was (None when the last message went).
  virtual SendFailure lastSendFailureKind() const { return SendFailure::None; }
};

// The process-wide mail system (the real transports unless a test installed its own).
MailSystem& mailSystem();
// Installs a mail system; the previous one is returned (empty when it was the real one).
std::unique_ptr<MailSystem> installMailSystem(std::unique_ptr<MailSystem> system);
// The real transports, for a test that wants them back or wraps them.
std::unique_ptr<MailSystem> makeRealMailSystem();

// How long the mail server may take: to answer, as the mail standard allows (mail::SmtpReplyTimes:
// ten minutes for the end of a message), within the time of a whole batch, a base and a time a
// message. A server that answers too late, or slowly but steadily, is given up when one of them
// has passed, and a batch stops there like at any failure of the server.
struct SmtpTimeLimits {
  // The connection itself (TCP and TLS); from the greeting on each answer has its own time.
  long connectSeconds = 30;
  mail::SmtpReplyTimes replies;
  long runSeconds = 300;
  long runSecondsPerMessage = 3;
  // A single message's bytes (a backup's archive) are given time as over the slowest uplink an
  // office may have, in bytes a second.
  long singleMessageBytesPerSecond = 16 * 1024;
};
SmtpTimeLimits& smtpTimeLimits();
// Why a batch was stopped when its time had passed.
inline constexpr const char* kRunTimeOutWords = "the server answers too slowly, and the run's time has passed";

// The operations, as every caller writes them.
bool ISSMTP();
bool SMTP_ATTACH();
bool SMTP_CONNECT(bool html = true);
void SMTP_CLOSE();
// Before SMTP_CONNECT: the batch to come has `messages` messages (smtpLimitRun).
void SMTP_LIMITRUN(int messages);
bool SMTP_SENDHTML(const SmtpHtmlMail& mail);
bool SMTP_SENDTEXT(const SmtpTextMail& mail);
int SocMapiIsInit();
int SocMapiInit();
int SocMapiIsLoggedOn();
int SocMapiLogon();
int SocMapiPostMail(const std::string& recipients, const std::string& subject, const std::string& text,
                    const std::string& attachment = {}, int flags = 0);
int SocMapiLogoff();
void NOTIFYERROR(int code);

// Sends one plain-text message through the desktop's mail program with its own log-on and
// log-off; true when it was handed over. `postCode` (when given) receives the post's code.
bool SENDANEMAIL(const std::string& recipients, const std::string& subject, const std::string& text,
                 const std::string& attachment = {}, int* postCode = nullptr);
// Whether a post's code says that no mail program took the message (none set up, or the desktop's
// opener found none), rather than that the message itself was refused.
bool noMailProgramTook(int postCode);

// The mail start-up, before the main procedure: prepares the hand-off and says so when there is
// no xdg-email ("/SILENT" or "/QUIET" on the command line, in any case, silence it).
void SOCMAPII(const std::string& commandLine);

// Why an SMTP exchange failed, in words: the server's own refusal when it gave one, else what
// happened to the connection ("the server refused the connection"), else the library's words.
std::string smtpFailureWords(int code, const std::string& reply, const std::string& libraryText);
// The notices of a failed connection and of a message that was not sent (to `who`: a name, or the
// address when no name is known).
std::string smtpConnectFailureText(const std::string& server, const std::string& words);
std::string smtpSendFailureText(const std::string& who, const std::string& words);
// The notice of a server or connection that failed while messages were being sent.
std::string smtpServerFailureText(const std::string& server, const std::string& words);
// The notice of a message the server took whole without confirming it (to `who`), and how a list
// of those not reached names it: the server may have it, so it is not simply sent again.
std::string smtpUnconfirmedText(const std::string& who, const std::string& words);
std::string unconfirmedWords(const std::string& words);
// A server that refuses this many messages in a row refuses them all (a relay that will not take
// the office's mail): the batch stops there and says so, rather than trying every client.
inline constexpr int kRefusalsInARow = 10;
std::string refusalsInARowWords();
// How often a recipient the server refused for now (a 4xx to RCPT) is tried in all, and the pause
// before each try again, in hundredths of a second.
inline constexpr int kRecipientTries = 3;
inline constexpr int kRecipientRetryPause = 200;

// The text NOTIFYERROR shows for a code.
std::string notifyErrorText(int code);

// What the mail code does on the screen and around it, replaceable so tests can record it. An
// empty hook does the program's own thing.
struct MailHooks {
  // The busy pointer over the desktop window while a send owns its connection (HOURGLASSCURSOR).
  std::function<void(bool on)> hourglassCursor;
  // Makes the data folder current again after the mail system had its turn (CHECKDATAPATH).
  std::function<void()> checkDataPath;
  // The self-closing error notice (default: ERRORMESSAGE, three seconds).
  std::function<void(const std::string& text)> notice;
  // The plain message box of NOTIFYERROR and the start-up (default: a box with an OK button).
  std::function<void(const std::string& text)> messageBox;
  // A pause in hundredths of a second, the user's input held back (default: a local event loop).
  std::function<void(int hundredths)> pause;
};
MailHooks& mailHooks();

// The hooks' notice, pause and data-folder check, or the program's own when a hook is empty.
void mailNotice(const std::string& text);
void mailPause(int hundredths);
void mailCheckDataPath();

}  // namespace vt
