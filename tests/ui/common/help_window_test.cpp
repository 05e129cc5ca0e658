// The help: whether the desktop has a browser to show a page, told from the environment alone, and
// the program's own help window shown at once when it has none, with a stand-in opener that would
// take its time before giving up.
#include "ui/common/help_window.h"

#include <sys/stat.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <optional>

#include "platform/os/shell_open.h"
#include "scratch_folder.h"

namespace vt {
namespace {

// Sets the variables the browser lookup reads for one test and gives the old values back.
class Environment {
 public:
  void set(const char* name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A desktop without any browser: a bare PATH, empty application lists, no $BROWSER.
    env.set("PATH", bin().string());
    env.set("HOME", desktop.file("home").string());
    env.set("XDG_CONFIG_HOME", std::nullopt);
    env.set("XDG_DATA_HOME", std::nullopt);
    env.set("XDG_CONFIG_DIRS", desktop.file("etc").string());
    env.set("XDG_DATA_DIRS", desktop.file("share").string());
    env.set("BROWSER", std::nullopt);
    std::filesystem::create_directories(bin());
    std::filesystem::create_directories(desktop.file("share/applications"));
    pages.write("index.html", "<h1>Contents</h1>");
    setHelpFolder(pages.path());
  }
  void TearDown() override {
    if (QWidget* w = helpWindow()) delete w;
    setHelpFolder({});
  }
  std::filesystem::path bin() const { return desktop.file("bin"); }
  void program(const std::string& name, const std::string& script = "exit 0\n") {
    const auto file = bin() / name;
    FILE* f = std::fopen(file.c_str(), "w");
    std::fputs(("#!/bin/sh\n" + script).c_str(), f);
    std::fclose(f);
    ::chmod(file.c_str(), 0755);
  }

  test::ScratchFolder desktop;
  test::ScratchFolder pages;
  Environment env;
};

TEST_F(HelpTest, ABrowserIsFoundByTheWaysTheOpenerFindsOne) {
  EXPECT_FALSE(webBrowserAvailable());
  program("xdg-open");  // the opener alone is no browser
  program("lynx");      // nor a browser that needs a terminal
  EXPECT_FALSE(webBrowserAvailable());

  desktop.write("share/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=editor.desktop;\ntext/html=\n");
  EXPECT_FALSE(webBrowserAvailable()) << "a list that names no program for web pages";
  desktop.write("share/applications/mimeinfo.cache", "[MIME Cache]\ntext/html=web.desktop;\n");
  EXPECT_TRUE(webBrowserAvailable());
  std::filesystem::remove(desktop.file("share/applications/mimeinfo.cache"));

  desktop.write("home/.config/mimeapps.list", "[Default Applications]\ntext/html=web.desktop\n");
  EXPECT_TRUE(webBrowserAvailable());
  std::filesystem::remove(desktop.file("home/.config/mimeapps.list"));

  env.set("BROWSER", "surf --new-window:other");
  EXPECT_FALSE(webBrowserAvailable()) << "$BROWSER names programs that are not there";
  program("surf");
  EXPECT_TRUE(webBrowserAvailable());
  env.set("BROWSER", std::nullopt);

  program("firefox");
  EXPECT_TRUE(webBrowserAvailable());
}

TEST_F(HelpTest, WithoutABrowserTheHelpWindowShowsAtOnce) {
  // An opener that would take its time trying names before it gives up.
  program("xdg-open", "printf '%s\\n' \"$1\" >> '" + desktop.file("asked.txt").string() + "'\n/bin/sleep 20\nexit 3\n");
  QElapsedTimer clock;
  clock.start();
  showHelpPage("Vantrel");
  ASSERT_NE(helpWindow(), nullptr) << "shown by the call itself, not after the opener ends";
  EXPECT_LT(clock.elapsed(), 2000);
  EXPECT_TRUE(helpWindow()->isVisible());
  EXPECT_EQ(helpWindow()->windowTitle(), "Vantrel Help");
  EXPECT_FALSE(std::filesystem::exists(desktop.file("asked.txt"))) << "the opener was not started";
}

TEST_F(HelpTest, EscClosesTheHelpWindow) {
  showHelpWindow("Vantrel", "index.html");
  QWidget* window = helpWindow();
  ASSERT_NE(window, nullptr);
  QApplication::setActiveWindow(window);
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(HelpTest, WithABrowserThePageGoesToTheOpener) {
  program("firefox");
  const auto asked = desktop.file("asked.txt");
  program("xdg-open", "printf '%s\\n' \"$1\" >> '" + asked.string() + ".part'\n/bin/mv '" + asked.string() + ".part' '" +
                          asked.string() + "'\nexit 0\n");
  showHelpPage("Vantrel");
  QElapsedTimer clock;
  clock.start();
  while (!std::filesystem::exists(asked) && clock.elapsed() < 30000) QTest::qWait(20);
  EXPECT_EQ(test::ScratchFolder::read(asked), "file://" + (pages.path() / "index.html").string() + "\n");
  // The opener ends having shown the page: no help window of our own.
  EXPECT_TRUE(QTest::qWaitFor([] { return qApp->findChildren<QProcess*>().isEmpty(); }, 30000));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(helpWindow(), nullptr) << "the browser shows it";
}

}  // namespace
}  // namespace vt
