// An engine error that the handling of an event lets out, in a dialog's own loop, Qt's (a dialog
// run by exec) as the program's (Dialog::exec taking its events first): the user is told in the
// office's words over that dialog, the dialog stays open and goes on with the next event, and the
// process goes on. (Without the guard, Qt ends the process there.)
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/services.h"
#include "app/settings.h"
#include "data/data_files.h"
#include "data/table_trouble.h"
#include "platform/gui/application.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/widgets.h"
#include "platform/tables/index_io.h"
#include "platform/tables/table_error.h"

namespace vt {
namespace {

using tables::TableErrc;
using tables::TableError;

struct Told {
  std::string text;
  QWidget* owner;
  bool overOwner;
};

class EventGuard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(dynamic_cast<Application*>(QCoreApplication::instance()), nullptr) << "the program's application object";
    Settings s;
    s.lSystemLog = false;
    installSettings(s);
    commonServices().alertBox = [this](const AlertRequest& r) { told.push_back({r.text, r.owner, r.overOwner}); };
    forgetToldIndexes();
    guardTableErrors();
  }
  void TearDown() override {
    eventFaultHandler() = nullptr;
    commonServices() = {};
    forgetToldIndexes();
  }
  std::vector<Told> told;
};

TEST_F(EventGuard, AnEngineErrorOfAnEventInQtsDialogLoopIsToldOverTheDialogWhichGoesOn) {
  QDialog dialog;
  dialog.resize(300, 200);
  bool stillOpen = false;
  // Two events of the dialog's loop: the first meets a damaged index, the second finds the dialog
  // still open and ends it as a user's OK would.
  QTimer::singleShot(0, &dialog, [] { throw idx::CorruptIndexError("VTLData.CDX: the header is damaged"); });
  QTimer::singleShot(0, &dialog, [&] {
    stillOpen = dialog.isVisible() && QApplication::activeModalWidget() == &dialog;
    dialog.accept();
  });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].text, damagedIndexText("VTLData.CDX"));
  EXPECT_EQ(told[0].owner, &dialog) << "over the station's own window, the dialog open";
  EXPECT_TRUE(told[0].overOwner);
}

TEST_F(EventGuard, AnEngineErrorOfAnEventTheProgramsOwnDialogLoopTookIsToldOverTheDialogWhichGoesOn) {
  Dialog dialog(nullptr, {100, 100}, {300, 200}, "A Dialog of Its Own");
  QWidget* field = makeStatic(&dialog, {10, 10}, {100, 20}, st::kText, "Field");
  std::vector<long> handled;
  QTimer::singleShot(0, &dialog, [field] {
    postAppEvent(ev::kKeyboard, 'A', field);
    postAppEvent(ev::kKeyboard, 'B', field);
  });
  const int status = dialog.exec([&](AppEvent& e) {
    if (e.number != ev::kKeyboard) return EventLoop::handle(e);
    handled.push_back(e.mp1);
    if (e.mp1 == 'A') throw TableError(TableErrc::LockFailed, "VTLData.DBF: record 3 is locked");
    if (dialog.isVisible()) dialog.status = 7;
  });
  EXPECT_EQ(status, 7) << "the loop went on after the fault and ended as the dialog chose";
  EXPECT_EQ(handled, (std::vector<long>{'A', 'B'}));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].text, "\"VTLData.DBF\" Is in Use at Another Station!|Please Try Again in a Moment.");
  EXPECT_EQ(told[0].owner, &dialog);
}

TEST_F(EventGuard, OtherFaultsAreLeftToGoOnTheirWay) {
  // A fault of the program itself is not the guard's: it goes on to the error handler as before.
  EXPECT_THROW(handleEventSafely([] { throw std::logic_error("a fault of the program"); }), std::logic_error);
  EXPECT_FALSE(handleEventSafely([] { throw TableError(TableErrc::Io, "Clients.DBF: read failed"); }));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].text, "The Data Files Could Not Be Used!|i/o error: Clients.DBF: read failed|Please Try Again.");
}

}  // namespace
}  // namespace vt
