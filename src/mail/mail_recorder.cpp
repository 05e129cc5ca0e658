/*
 * Answers mail operations from preset fields and notes what was asked of it. Transport and notice
 * calls go through record, which appends a line to calls and then runs onCall, so the hook finds
 * its own line already logged. Mails and posts are stored before their line is recorded, so a hook
 * can inspect the message as well. isSmtp and mapiAvailable only return their field and leave no
 * line.
 */
#include "mail/mail_recorder.h"

namespace vt {

void RecordingMailSystem::record(std::string call) {
  calls.push_back(call);
  if (onCall) onCall(call);
}

bool RecordingMailSystem::isSmtp() { return smtp; }
bool RecordingMailSystem::smtpAttach() {
  record("SMTP_ATTACH");
  return connectResult;
}
bool RecordingMailSystem::smtpConnect(bool html) {
  record(html ? "SMTP_CONNECT html" : "SMTP_CONNECT plain");
  // A failed connect also makes lastSendFailure report failureWords, and a successful one clears
  // an earlier refusal.
  lastSent_ = connectResult;
  return connectResult;
}
void RecordingMailSystem::smtpClose() { record("SMTP_CLOSE"); }
bool RecordingMailSystem::smtpSendHtml(const SmtpHtmlMail& m) {
  htmlMails.push_back(m);
  record("SMTP_SENDHTML to=" + m.recipient + " subject=" + m.subject +
                  (m.ownConnection ? " own" : " bulk"));
  lastSent_ = sendResult;
  return sendResult;
}
bool RecordingMailSystem::smtpSendText(const SmtpTextMail& m) {
  textMails.push_back(m);
  record("SMTP_SENDTEXT to=" + m.recipient + " subject=" + m.subject +
                  (m.ownConnection ? " own" : " bulk"));
  lastSent_ = sendResult;
  return sendResult;
}
int RecordingMailSystem::mapiIsInit() {
  record("SocMapiIsInit");
  return isInitResult;
}
int RecordingMailSystem::mapiInit() {
  record("SocMapiInit");
  return initResult;
}
int RecordingMailSystem::mapiIsLoggedOn() {
  record("SocMapiIsLoggedOn");
  return isLoggedOnResult;
}
int RecordingMailSystem::mapiLogon() {
  record("SocMapiLogon");
  return logonResult;
}
int RecordingMailSystem::mapiPostMail(const std::string& recipients, const std::string& subject,
                                      const std::string& text, const std::string& attachment, int) {
  posts.push_back({recipients, subject, text, attachment});
  record("SocMapiPostMail to=" + recipients + " subject=" + subject);
  return postResult;
}
int RecordingMailSystem::mapiLogoff() {
  record("SocMapiLogoff");
  return 0;
}
bool RecordingMailSystem::mapiAvailable() { return available; }
void RecordingMailSystem::notifyError(int code) {
  // Recorded first, so a hook running on this line does not yet find the text in boxes.
  record("NOTIFYERROR " + std::to_string(code));
  boxes.push_back(notifyErrorText(code));
}
void RecordingMailSystem::messageBox(const std::string& text) {
  record("messageBox");
  boxes.push_back(text);
}

RecordingMailSystem::Installed::Installed() {
  auto recorder = std::make_unique<RecordingMailSystem>();
  recorder_ = recorder.get();
  previous_ = installMailSystem(std::move(recorder));
}

// The returned recorder is discarded and destroyed here, so pointers to it end with the scope. If
// previous_ is empty, mailSystem builds the real system at its next use.
RecordingMailSystem::Installed::~Installed() { installMailSystem(std::move(previous_)); }

}  // namespace vt
