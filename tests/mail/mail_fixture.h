#pragma once
// What the mail tests share: settings and run state of their own, the notices, message boxes and
// busy-pointer calls recorded instead of shown, and the debug console's text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/branding.h"
#include "app/debug_console.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "mail/mail_system.h"
#include "scratch_folder.h"
#include "smtp_peer.h"

namespace vt::test {

inline constexpr const char* kSupport = "help@vantrel.example";

class MailFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRun_ = runState();
    savedBranding_ = branding();
    savedHooks_ = mailHooks();
    runState().cUserDirectory = userDir.path().string();
    runState().cDataPathName = dataDir.path().string();
    runState().Debugging = false;
    Branding b = branding();
    b.System_EMail = kSupport;
    installBranding(b);
    s.cEMailTestAddress = "Mail Test <tester@office.test>";
    s.cSMTPFrom = "Front Desk <desk@office.test>";
    install();
    MailHooks& h = mailHooks();
    h.notice = [this](const std::string& t) { notices.push_back(t); };
    h.messageBox = [this](const std::string& t) { boxes.push_back(t); };
    h.hourglassCursor = [this](bool on) { hourglass.push_back(on); };
    h.pause = [this](int n) { pauses.push_back(n); };
    h.checkDataPath = [this] { ++dataPathChecks; };
  }
  void TearDown() override {
    runState() = savedRun_;
    installBranding(savedBranding_);
    mailHooks() = savedHooks_;
  }
  void install() { installSettings(s); }
  // Mail goes to the peer, a relay of this machine that may take it in clear.
  void useServer(const SmtpPeer& peer) {
    ASSERT_TRUE(peer.running());
    s.cSMTPServer = "127.0.0.1";
    s.nSMTPPort = peer.port();
    s.lSMTPWithoutTLS = true;
    install();
  }

  // Every row of the debug console, joined by line feeds (blank rows left out).
  static std::string console() {
    std::string out;
    for (int r = 0; r < DebugConsoleModel::kRows; ++r) {
      std::string row = debugConsoleModel().rowText(r);
      while (!row.empty() && row.back() == ' ') row.pop_back();
      if (!row.empty()) out += row.substr(1) + "\n";
    }
    return out;
  }
  static void clearConsole() { DEBUG("", "RG+/N", true); }

  Settings s;
  ScratchFolder userDir;
  ScratchFolder dataDir;
  std::vector<std::string> notices;
  std::vector<std::string> boxes;
  std::vector<bool> hourglass;
  std::vector<int> pauses;
  int dataPathChecks = 0;

 private:
  RunState savedRun_;
  Branding savedBranding_;
  MailHooks savedHooks_;
};

}  // namespace vt::test
