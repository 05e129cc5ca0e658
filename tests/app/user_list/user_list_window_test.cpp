// The list window: its caption, size, entries and the refresh that follows only the count.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "app/run_context.h"
#include "app/services.h"
#include "app/user_list.h"
#include "app/user_list_window.h"
#include "core/qt_text.h"
#include "platform/gui/geometry.h"
#include "platform/tables/work_area.h"
#include "scratch_folder.h"

namespace vt {
namespace {

using tables::FieldDef;
using tables::WorkArea;

// Two work areas on one table stand in for two stations: the window reads through one while logins
// and logouts go through the other, so a refresh has to pick up changes made elsewhere.
class UserListWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WorkArea::create(folder.file("VTLData.DBF"),
                     {FieldDef{"AcctID", 'C', 8, 0}, FieldDef{"ApptDate", 'C', 8, 0}, FieldDef{"Schedule", 'M', 4, 0}});
    schedule = WorkArea::open(folder.file("VTLData.DBF"), "Schedule");
    other = WorkArea::open(folder.file("VTLData.DBF"), "Schedule");
    // Sounds are recorded in order instead of played, so a test can check both which were asked
    // for and how many.
    commonServices().playSound = [this](const std::string& wave) { sounds.push_back(wave); };
  }
  // The hook holds this fixture's address, so the shared services are reset before the fixture is
  // destroyed.
  void TearDown() override { commonServices() = {}; }

  // The user name goes into the shared run state before the login call; the serial is passed
  // separately, and 1111 for Ann is listed as "Ann (1111)".
  void login(const std::string& user, std::uint64_t serial) {
    runState().cUserName = user;
    LOGINUSERNAME(*other, stationText(serial));
  }

  static std::vector<std::string> shown(const UserListWindow& w) {
    std::vector<std::string> lines;
    for (int i = 0; i < w.list()->count(); ++i) lines.push_back(fromQt(w.list()->item(i)->text()));
    return lines;
  }

  // Declared first so that it is destroyed last, after both work areas on its files.
  test::ScratchFolder folder;
  std::unique_ptr<WorkArea> schedule;
  std::unique_ptr<WorkArea> other;
  std::vector<std::string> sounds;
};

TEST_F(UserListWindowTest, ShowsTheListAndFollowsTheCount) {
  login("Ann", 1111);
  UserListWindow w(*schedule, "Vantrel");
  EXPECT_EQ(fromQt(w.windowTitle()), "  Active Vantrel Users");
  // Laid out 225 wide, in the middle of what its title needs.
  EXPECT_EQ(layoutWidth(&w), 225);
  // Half the width beyond 225, rounded down: a window 245 wide gives 10, putting the button at x
  // 130 instead of 120.
  const int shift = (w.width() - 225) / 2;
  EXPECT_EQ(w.height(), 305);
  EXPECT_EQ(fromQt(w.groupBox()->title()), "1 Active User");
  EXPECT_EQ(shown(w), std::vector<std::string>{"Ann (1111)"});
  EXPECT_EQ(w.closeButton()->geometry(), QRect(120 + shift, 272, 80, 25));
  EXPECT_EQ(fromQt(w.closeButton()->text()), "&Close");
  EXPECT_EQ(w.closeButton()->property("helpLink").toString().toStdString(), "Click to Close");
  EXPECT_EQ(fromQt(w.closeButton()->statusTip()), "Click to Close");

  login("Bob", 2222);
  w.idleRefresh();
  EXPECT_EQ(fromQt(w.groupBox()->title()), "2 Active Users");
  // The outer parentheses keep the preprocessor from splitting the macro's argument at the comma
  // in the braces.
  EXPECT_EQ(shown(w), (std::vector<std::string>{"Ann (1111)", "Bob (2222)"}));
  EXPECT_EQ(sounds, std::vector<std::string>{"Cricket.Wav"});

  // Same count, other names: the window stays as it is.
  runState().cUserName = "Bob";
  // One out and one in: 2 - 1 + 1 leaves the count at 2, so the refresh keeps the old names and
  // plays no second sound.
  LOGOUTUSERNAME(*other, stationText(2222));
  login("Carl", 3333);
  w.idleRefresh();
  EXPECT_EQ(shown(w), (std::vector<std::string>{"Ann (1111)", "Bob (2222)"}));
  EXPECT_EQ(sounds.size(), 1u);
}

TEST_F(UserListWindowTest, ManyUsersWidenTheWindowAndShowTheScrollBar) {
  // Each pass has its own name and serial, 1000 to 1015, giving sixteen separate entries.
  for (int i = 0; i < 16; ++i) login("User" + std::to_string(i), 1000u + static_cast<unsigned>(i));
  UserListWindow w(*schedule, "Vantrel");
  EXPECT_EQ(layoutWidth(&w), 260);
  EXPECT_EQ(fromQt(w.groupBox()->title()), "16 Active Users");
  EXPECT_EQ(w.list()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(UserListWindowTest, CloseWithTheButtonClicksAndEscapeIsSilent) {
  {
    UserListWindow w(*schedule, "Vantrel");
    w.show();
    QTest::mouseClick(w.closeButton(), Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(sounds, std::vector<std::string>{"Click.Wav"});
  }
  // Drops the first window's click, so the last check sees only what Escape caused.
  sounds.clear();
  UserListWindow w(*schedule, "Vantrel");
  w.show();
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(sounds.empty());
}

TEST_F(UserListWindowTest, NoListRecordShowsNoUsers) {
  // Nobody has logged in, so the table is still without records; zero takes the plural caption.
  UserListWindow w(*schedule, "Vantrel");
  EXPECT_EQ(fromQt(w.groupBox()->title()), "0 Active Users");
  EXPECT_EQ(w.list()->count(), 0);
  EXPECT_EQ(w.list()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

}  // namespace
}  // namespace vt
