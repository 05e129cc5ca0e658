#pragma once
// A mail system for tests: every call is written to `calls` as one line ("SMTP_CONNECT html",
// "SMTP_SENDTEXT to=… subject=…", "SocMapiPostMail …"), and each answers what the test set.
// Install it with installMailSystem (a RecordingMailSystem::Installed does so for one scope).

#include <functional>
#include <string>
#include <vector>

#include "mail/mail_system.h"

namespace vt {

class RecordingMailSystem final : public MailSystem {
 public:
  // The answers.
  bool smtp = false;
  bool connectResult = true;
  bool sendResult = true;
  bool available = true;
  int isInitResult = 0;
  int initResult = 0;
  int isLoggedOnResult = 0;
  int logonResult = 0;
  int postResult = 0;
  // What a refused SMTP message reports (lastSendFailure, lastSendFailureKind).
  SendFailure failureKind = SendFailure::Message;
  std::string failureWords;

  // Called with each line as it is recorded (to look at the screen while a run is under way).
  std::function<void(const std::string& call)> onCall;

  // What was asked, in order.
  std::vector<std::string> calls;
  std::vector<SmtpHtmlMail> htmlMails;
  std::vector<SmtpTextMail> textMails;
  struct Post {
    std::string recipients, subject, text, attachment;
  };
  std::vector<Post> posts;
  std::vector<std::string> boxes;  // texts of NOTIFYERROR and the message box

  void record(std::string call);

  bool isSmtp() override;
  bool smtpAttach() override;
  bool smtpConnect(bool html) override;
  void smtpClose() override;
  bool smtpSendHtml(const SmtpHtmlMail& mail) override;
  bool smtpSendText(const SmtpTextMail& mail) override;
  int mapiIsInit() override;
  int mapiInit() override;
  int mapiIsLoggedOn() override;
  int mapiLogon() override;
  int mapiPostMail(const std::string& recipients, const std::string& subject, const std::string& text,
                   const std::string& attachment, int flags) override;
  int mapiLogoff() override;
  bool mapiAvailable() override;
  void notifyError(int code) override;
  void messageBox(const std::string& text) override;
  std::string lastSendFailure() const override { return lastSent_ ? std::string() : failureWords; }
  SendFailure lastSendFailureKind() const override { return lastSent_ ? SendFailure::None : failureKind; }

  // Installs a recorder for one scope and puts the previous mail system back.
  class Installed {
   public:
    Installed();
    ~Installed();
    RecordingMailSystem& operator*() const { return *recorder_; }
    RecordingMailSystem* operator->() const { return recorder_; }

   private:
    RecordingMailSystem* recorder_;
    std::unique_ptr<MailSystem> previous_;
  };

 private:
  bool lastSent_ = true;  // the last SMTP message went
};

}  // namespace vt
