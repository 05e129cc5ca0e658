// The desktop launcher written into a scratch desktop folder, and the web page and support mail
// handed to a recording opener.
#include "ui/admin/desktop_links.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

#include "app/branding.h"
#include "app/run_context.h"
#include "app/services.h"
#include "platform/os/sound_output.h"
#include "scratch_folder.h"
#include "ui/common/common_services.h"
#include "ui/common/mail_program_notice.h"

namespace vt {
namespace {

class DesktopLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installCommonServices(std::make_shared<RecordingSoundOutput>());
    admin::linkOpener() = [this](const std::string& target) {
      opened.push_back(target);
      return taken;
    };
    runState().cDataPathName = std::filesystem::current_path().string();
  }
  void TearDown() override {
    admin::linkOpener() = savedOpener;
    admin::settingsFileChooser() = savedChooser;
    installBranding(Branding{});
    uninstallCommonServices();
  }
  // The launchers in the scratch desktop.
  std::vector<std::filesystem::path> launchers() const {
    std::vector<std::filesystem::path> found;
    for (const auto& e : std::filesystem::directory_iterator(desktop.path())) found.push_back(e.path());
    return found;
  }
  // Runs ADDNETWORKICON with the dialog answering `chosen`, into the scratch desktop.
  void addIcon(const std::string& chosen) {
    admin::settingsFileChooser() = [chosen](QWidget*) { return chosen; };
    const std::string config = (settingsHome.path() / "config").string();
    std::filesystem::create_directories(config);
    std::ofstream(std::filesystem::path(config) / "user-dirs.dirs")
        << "XDG_DESKTOP_DIR=\"" + desktop.path().string() + "\"\n";
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string kept = old ? old : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    admin::ADDNETWORKICON();
    if (old) setenv("XDG_CONFIG_HOME", kept.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(config);
  }

  test::ScratchFolder desktop, data, settingsHome;
  std::vector<std::string> opened;
  std::function<bool(const std::string&)> savedOpener = admin::linkOpener();
  bool taken = true;  // whether the opener takes what it is given
  std::function<std::string(QWidget*)> savedChooser = admin::settingsFileChooser();
};

TEST_F(DesktopLinksTest, OneLauncherPerDataFolderStartingThere) {
  const std::filesystem::path folder = data.path() / "Office Data";
  std::filesystem::create_directories(folder);
  addIcon((folder / "vantrel.ini").string());
  addIcon((folder / "Vantrel.Ini").string());
  const auto files = launchers();
  ASSERT_EQ(files.size(), 1u);
  const std::string text = test::ScratchFolder::read(files[0]);
  EXPECT_TRUE(text.starts_with("[Desktop Entry]\nType=Application\n")) << text;
  EXPECT_NE(text.find("\nPath=" + folder.string() + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nName=Vantrel Appointment Manager\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nExec=\"/"), std::string::npos) << text;
  EXPECT_EQ(std::filesystem::status(files[0]).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::owner_exec);
  EXPECT_EQ(std::filesystem::current_path().string(), runState().cDataPathName);
}

TEST_F(DesktopLinksTest, CancelWritesNothing) {
  addIcon("");
  EXPECT_TRUE(launchers().empty());
}

TEST_F(DesktopLinksTest, FolderNamesStayOneValue) {
  for (const std::string folder : {"/srv/My Office", "/srv/say \"hi\"", "/srv/$HOME", "/srv/100%", "/srv/a\nExec=evil"}) {
    const std::string text = admin::desktopEntryText("/opt/v $x/vantrel", "", folder, "Vantrel Appointment Manager");
    // Seven lines whatever the folder holds, each a key of its own.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7) << folder;
    EXPECT_EQ(text.find("\nExec=evil"), std::string::npos);
    EXPECT_NE(text.find("Exec=\"/opt/v \\\\$x/vantrel\"\n"), std::string::npos) << text;
  }
  const std::string percent = admin::desktopEntryText("/opt/100%/vantrel", "", "/srv/100%", "V");
  EXPECT_NE(percent.find("Exec=\"/opt/100%%/vantrel\"\n"), std::string::npos) << percent;
  EXPECT_NE(percent.find("Path=/srv/100%\n"), std::string::npos) << percent;
  const std::string quoted = admin::desktopEntryText("/opt/vantrel", "", "/srv/say \"hi\"\\", "V");
  EXPECT_NE(quoted.find("Path=/srv/say \"hi\"\\\\\n"), std::string::npos) << quoted;
}

TEST_F(DesktopLinksTest, WebPageAndSupportMail) {
  Branding b;
  b.System_WebPage = "https://vantrel.example/";
  b.System_EMail = "help desk@vantrel.example";
  installBranding(b);
  admin::OPENWEBPAGE(1);
  admin::OPENWEBPAGE(7);
  admin::SENDEMAIL();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://vantrel.example/", "https://vantrel.example/",
                                              "mailto:help%20desk@vantrel.example?subject=Vantrel%20Appointment%20Manager"}));
}

// Nothing happening is never silent: a page that is no web address, no browser, no support
// address and no mail program are each told.
TEST_F(DesktopLinksTest, WhatCannotOpenIsTold) {
  std::vector<std::string> told;
  commonServices().alertBox = [&told](const AlertRequest& r) { told.push_back(r.text); };
  std::vector<std::string> copied;
  auto savedNotice = noMailProgramNotice();
  noMailProgramNotice() = [&copied](QWidget*, const std::string& address) { copied.push_back(address); };
  Branding b;
  b.System_ShortName = "Vantrel";
  for (const std::string page : {"file:/etc/passwd", "/usr/bin/xterm", ""}) {
    b.System_WebPage = page;
    installBranding(b);
    admin::OPENWEBPAGE(1);
  }
  b.System_EMail = "";
  installBranding(b);
  admin::SENDEMAIL();
  EXPECT_TRUE(opened.empty());
  const std::string noPage = "No Home Page Address Is Set for Vantrel.";
  EXPECT_EQ(told, (std::vector<std::string>{noPage, noPage, noPage, "No Support Address Is Set for Vantrel."}));

  told.clear();
  taken = false;  // no browser, no mail program
  b.System_WebPage = "https://vantrel.example/";
  b.System_EMail = "help@vantrel.example";
  installBranding(b);
  admin::OPENWEBPAGE(1);
  admin::SENDEMAIL();
  noMailProgramNotice() = savedNotice;
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(told, std::vector<std::string>{"No Web Browser Was Found to Open the Home Page:|https://vantrel.example/"});
  EXPECT_EQ(copied, std::vector<std::string>{"help@vantrel.example"});
}

}  // namespace
}  // namespace vt
