/*
 * Routes the program's mail functions to whichever MailSystem is installed at the moment of the
 * call. SENDANEMAIL and SOCMAPII add short sequences on top: log on, post and log off for one
 * message, and a check and initialization at start-up. The box, notice, pause and folder-check
 * helpers at the end look in mailHooks first and do the program's own thing when the hook is
 * empty.
 */
#include "mail/mail_system.h"

#include <QElapsedTimer>
#include <QMessageBox>

#include <cstdlib>

#include "app/branding.h"
#include "app/configure.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "platform/gui/input_dropped.h"
#include "platform/mapi/desktop_mail.h"
#include "ui/common/notices.h"

namespace vt {

namespace {

std::unique_ptr<MailSystem>& installed() {
  static std::unique_ptr<MailSystem> system;
  return system;
}

}  // namespace

MailSystem& mailSystem() {
  auto& s = installed();
  // An empty slot stands for the real system, so it is built at first use and again after an empty
  // pointer has been installed.
  if (!s) s = makeRealMailSystem();
  return *s;
}

std::unique_ptr<MailSystem> installMailSystem(std::unique_ptr<MailSystem> system) {
  // Ownership of the old system passes to the caller, so a reference taken from mailSystem earlier
  // lasts only as long as the caller keeps the returned pointer.
  auto previous = std::move(installed());
  installed() = std::move(system);
  return previous;
}

MailHooks& mailHooks() {
  static MailHooks hooks;
  return hooks;
}

bool ISSMTP() { return mailSystem().isSmtp(); }
bool SMTP_ATTACH() { return mailSystem().smtpAttach(); }
bool SMTP_CONNECT(bool html) { return mailSystem().smtpConnect(html); }
void SMTP_CLOSE() { mailSystem().smtpClose(); }
void SMTP_LIMITRUN(int messages) { mailSystem().smtpLimitRun(messages); }

SmtpTimeLimits& smtpTimeLimits() {
  static SmtpTimeLimits limits;
  return limits;
}
bool SMTP_SENDHTML(const SmtpHtmlMail& mail) { return mailSystem().smtpSendHtml(mail); }
bool SMTP_SENDTEXT(const SmtpTextMail& mail) { return mailSystem().smtpSendText(mail); }
int SocMapiIsInit() { return mailSystem().mapiIsInit(); }
int SocMapiInit() { return mailSystem().mapiInit(); }
int SocMapiIsLoggedOn() { return mailSystem().mapiIsLoggedOn(); }
int SocMapiLogon() { return mailSystem().mapiLogon(); }
int SocMapiPostMail(const std::string& recipients, const std::string& subject, const std::string& text,
                    const std::string& attachment, int flags) {
  return mailSystem().mapiPostMail(recipients, subject, text, attachment, flags);
}
int SocMapiLogoff() { return mailSystem().mapiLogoff(); }
void NOTIFYERROR(int code) { mailSystem().notifyError(code); }

bool SENDANEMAIL(const std::string& recipients, const std::string& subject, const std::string& text,
                 const std::string& attachment, int* postCode) {
  MailSystem& mail = mailSystem();
  // The two calls read zero in opposite ways: here it means no session yet, while from mapiLogon
  // it means success.
  if (mail.mapiIsLoggedOn() == 0) {
    const int logon = mail.mapiLogon();
    if (logon != 0) {
      mail.notifyError(logon);
      mailCheckDataPath();
      return false;
    }
  }
  const int posted = mail.mapiPostMail(recipients, subject, text, attachment, 0);
  // Written only once a post was tried. After a failed log-on the caller's variable keeps its old
  // value, so it must be initialized before the call.
  if (postCode) *postCode = posted;
  // Logging off happens whether or not the post succeeded, and also when the session was already
  // open on entry. Its result does not affect the return value.
  mail.mapiLogoff();
  mailCheckDataPath();
  return posted == 0;
}

bool noMailProgramTook(int postCode) { return postCode == mapi::kFailure || postCode < 0; }

void SOCMAPII(const std::string& commandLine) {
  // Upper-casing the whole line first lets one spelling of each switch match any case, so "/quiet"
  // counts wherever it stands.
  const std::string upper = Upper(commandLine);
  const bool silent = upper.find("/SILENT") != std::string::npos || upper.find("/QUIET") != std::string::npos;
  MailSystem& mail = mailSystem();
  if (!mail.mapiAvailable()) {
    if (!silent) mail.messageBox("xdg-email not found!");
    return;
  }
  // Zero means not yet initialized; otherwise initialization is skipped. A failure is only shown,
  // and the start-up goes on.
  if (mail.mapiIsInit() == 0) {
    const int result = mail.mapiInit();
    if (result != 0 && !silent) mail.messageBox("MAPI could not be initialized!  Errorcode: " + std::to_string(result));
  }
}

std::string notifyErrorText(int code) {
  static const char* const texts[] = {
      "Successful!",               "Session Cancelled!      ",  "Failed to Make Connection",
      "MAPI Login Failure!     ",  "Insufficient Disp Space!",  "Insufficient Memory!    ",
      "MAPI access Denied!     ",  "Unknown MAPI Error",        "Too Many Session Open!  ",
      "Too Many Files Open!    ",  "Too Many Attachments!   ",  "Attachment Not Found!   ",
      "Could Not Attach File!  ",  "Attachment Writer Failure", "Unknown Recipient!      ",
      "BAD_RECIPTYPE           ",  "NO_MESSAGES             ",  "INVALID_MESSAGE         ",
      "TEXT_TOO_LARGE          ",  "Invalid MAPI Session!   ",  "TYPE_NOT_SUPPORTED      ",
      "AMBIGUOUS_RECIPIENT     ",  "MESSAGE_IN_USE          ",  "Network Failure!        ",
      "INVALID_EDITFIELDS      ",  "INVALID_RECIPS          ",  "NOT_SUPPORTED           ",
  };
  // The code is the index into the table, so the order of the texts must not change: 3 gives the
  // login failure and 14 the unknown recipient. With 27 entries, both -1 and 27 fall outside and
  // get the same words as code 7.
  if (code < 0 || code >= static_cast<int>(std::size(texts))) return "Unknown MAPI Error";
  return texts[code];
}

// The platform's plain message box: the text and an OK button, waiting for OK.
void showPlainMessageBox(const std::string& text) {
  if (auto& f = mailHooks().messageBox) {
    f(text);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, toQt(branding().System_ShortName), toQt(text), QMessageBox::Ok);
  box.setObjectName("MailMessageBox");
  box.exec();
}

void mailNotice(const std::string& text) {
  if (auto& f = mailHooks().notice) f(text);
  else ERRORMESSAGE(text);
}

void mailPause(int hundredths) {
  if (auto& f = mailHooks().pause) {
    f(hundredths);
    return;
  }
  // Hundredths become milliseconds in the loop test: a pause of 200 runs until 2000 ms have
  // passed, and the long long factor keeps the product from overflowing an int. The clock is
  // checked only between turns, so the wait may overrun by part of the last one. Zero or less
  // returns at once.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < hundredths * 10LL) keepWindowsDrawing(10);
}

void mailCheckDataPath() {
  if (auto& f = mailHooks().checkDataPath) f();
  else CHECKDATAPATH();
}

}  // namespace vt
