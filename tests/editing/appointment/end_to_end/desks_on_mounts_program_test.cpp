// Two desks of an office on one day: one reaches the data folder itself, the other through a FUSE
// mount of its own that forwards its locks to the folder (the kernel keeps that mount's pages of
// the files apart). A booking made at each desk is stored, neither undoing the other, and both
// show at both desks: the day sheet each desk prints names both clients.
//
// The desks run on virtual X displays of their own, with a window manager, driven with xdotool.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "booking_in_the_program.h"
#include "fuse_mount.h"
#include "in_the_program.h"
#include "pdf_text.h"
#include "print_folder.h"

namespace vt::test {
namespace {

class DesksOnMountsInTheProgram : public InTheProgram {
 protected:
  DesksOnMountsInTheProgram() : InTheProgram(VT_VANTREL, ProgramOnDisplay::WindowManager::Openbox) {}

  // The client chosen from `letters` typed in the editor Enter opens on the cursor row, and Save.
  static void book(const ProgramOnDisplay& desk, pid_t pid, const std::string& main, const std::string& letters) {
    const std::string editor = openEditor(desk, pid, main);
    ASSERT_FALSE(editor.empty()) << desk.events();
    desk.xdotool("windowfocus --sync " + editor);
    desk.type(letters);
    desk.key("alt+s");
    ASSERT_TRUE(waitUntil([&] { return !desk.showing(editor); }, 60)) << desk.events();
  }

  // The day sheet a desk prints from its Print menu (the fourth title of the menu bar), printed
  // again while it does not name both clients yet: a desk shows what another desk stored once its
  // view refreshes, every few seconds. The last sheet printed.
  static std::string printedDay(const ProgramOnDisplay& desk, pid_t pid, const std::string& main,
                                const PrintFolder& print) {
    std::string sheet;
    int job = 0;
    waitUntil([&] {
      desk.openMenu(pid, main, 176, 8, 1, "Down Return");
      sheet = print.printed(++job) ? pdfText(print.job(job)) : "<not printed>\n" + desk.events();
      return sheet.find("Smith, John") != std::string::npos && sheet.find("Adams, Amy") != std::string::npos;
    }, 60);
    return sheet;
  }
};

TEST_F(DesksOnMountsInTheProgram, ABookingMadeAtEachDeskShowsAtBothAndIsStored) {
  // Every day a working day, open from 8:00: the rows are open whatever day the test runs on.
  ASSERT_TRUE(office("Person=Ann Lee;LEEA\r\nWorkDays=YYYYYYY\r\nNormalOfficeHours=08:00-18:00\r\n")) << log();
  storeClients(screen.data().file("Clients.DBF"), {{"SMTH0001", "John", "Smith"}, {"ADMS0001", "Amy", "Adams"}});
  FuseMount mount(screen.data().path(), "--multithreaded --enable-lock-forwarding");
  if (!mount.mounted()) GTEST_SKIP() << "bindfs cannot mount here";
  ProgramOnDisplay other(VT_VANTREL, ProgramOnDisplay::WindowManager::Openbox);
  ASSERT_TRUE(other.ready());
  other.shareDataFolder(mount.path());
  const PrintFolder printedHere(screen.data().path() / "printed-here");
  const PrintFolder printedThere(screen.data().path() / "printed-there");

  // Both desks show the day, empty, before either books.
  auto [there, thereMain] = other.startToDailyView({printedThere.env()});
  ASSERT_FALSE(thereMain.empty()) << other.events();
  // The desk on the mount is told at its start that a FUSE mount is no way to share the folder.
  const std::string notice = other.window(there->pid(), "User Action Confirmation");
  ASSERT_FALSE(notice.empty()) << other.events();
  ASSERT_TRUE(other.pressUntilGone(notice, "Return")) << other.events();
  auto [here, hereMain] = screen.startToDailyView({printedHere.env()});
  ASSERT_FALSE(hereMain.empty()) << screen.events();

  // John Smith at 8:00 on the folder's own desk, then Amy Adams on the next row at the mount's.
  book(screen, here->pid(), hereMain, "smi");
  std::string stored;
  ASSERT_TRUE(waitUntil([&] {
    stored = storedEntries(screen.data().file("VTLData.DBF"), "LEEA0000");
    return stored == "480:SMTH0001";
  }, 60)) << stored;
  other.xdotool("windowfocus --sync " + thereMain);
  other.key("Down");
  book(other, there->pid(), thereMain, "ada");
  // A desk whose view did not show the other desk's booking yet is told that the day was changed
  // elsewhere and its change not saved, and shows the day as stored: the booking is made again.
  bool toldChanged = false;
  ASSERT_TRUE(waitUntil([&] {
    stored = storedEntries(screen.data().file("VTLData.DBF"), "LEEA0000");
    toldChanged = other.shows(there->pid(), "An Important Message");
    return stored.find("ADMS0001") != std::string::npos || toldChanged;
  }, 60)) << stored << "\n" << other.events();
  if (toldChanged) {
    EXPECT_NE(other.events().find("alert This Day Was Changed at Another Station!"), std::string::npos) << other.events();
    other.screenshot("desks-on-mounts-changed-elsewhere.png");
    ASSERT_TRUE(other.pressUntilGone(other.window(there->pid(), "An Important Message"), "Return"));
    book(other, there->pid(), thereMain, "ada");
  }
  EXPECT_TRUE(waitUntil([&] {
    stored = storedEntries(screen.data().file("VTLData.DBF"), "LEEA0000");
    return stored.find("ADMS0001") != std::string::npos;
  }, 60)) << stored << "\n" << other.events();
  // John Smith keeps his 8:00; Amy Adams follows on the row after it.
  EXPECT_EQ(stored.rfind("480:SMTH0001 ", 0), 0u) << stored;
  EXPECT_EQ(stored.find(":ADMS0001"), stored.size() - 9) << stored;

  // Each desk's day sheet names both clients; the screens show them.
  const std::string sheetThere = printedDay(other, there->pid(), thereMain, printedThere);
  const std::string sheetHere = printedDay(screen, here->pid(), hereMain, printedHere);
  for (const char* client : {"Smith, John", "Adams, Amy"}) {
    EXPECT_NE(sheetHere.find(client), std::string::npos) << client << "\n" << sheetHere;
    EXPECT_NE(sheetThere.find(client), std::string::npos) << client << "\n" << sheetThere;
  }
  screen.screenshot("desks-on-mounts-folder-desk.png");
  other.screenshot("desks-on-mounts-mount-desk.png");
  EXPECT_EQ(storedEntries(screen.data().file("VTLData.DBF"), "LEEA0000"), stored) << "nothing undone since";
  here->stop(SIGTERM);
  there->stop(SIGTERM);
}

}  // namespace
}  // namespace vt::test
