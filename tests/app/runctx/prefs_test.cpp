#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "app/prefs.h"
#include "scratch_folder.h"

namespace vt {
namespace {

using test::ScratchFolder;

// The eleven values as one comparable tuple.
auto asTuple(const Prefs& p) {
  return std::make_tuple(int(p.nCurrentView), int(p.nCurrentPerson), int(p.nActiveGroup),
                         bool(p.UseDefaultPrinter), bool(p.ShowToolTips), bool(p.Play_Sounds),
                         bool(p.Show_Animation), bool(p.Show_ShortCuts), bool(p.lAutoNumLock),
                         bool(p.lFormalizeNames), bool(p.lUseLargeFont));
}

TEST(PreferenceFile, AllElevenValuesRoundTrip) {
  ScratchFolder folder;
  Prefs p;
  p.nCurrentView = 3;
  p.nCurrentPerson = 12;
  p.nActiveGroup = 4;
  p.UseDefaultPrinter = false;
  p.ShowToolTips = false;
  p.Play_Sounds = false;
  p.Show_Animation = false;
  p.Show_ShortCuts = false;
  p.lAutoNumLock = false;
  p.lFormalizeNames = false;
  p.lUseLargeFont = true;
  const auto file = folder.path() / "UserData" / "Ann.CFG";  // the folder does not exist yet
  ASSERT_TRUE(writePreferences(file, p));
  const auto values = readNamedValues(file);
  EXPECT_EQ(values.size(), 11u);
  EXPECT_EQ(asTuple(prefsFromNamedValues(values, false)), asTuple(p));

  // Written again with other values, the file is replaced, not appended to.
  Prefs defaults;
  ASSERT_TRUE(writePreferences(file, defaults));
  EXPECT_EQ(asTuple(prefsFromNamedValues(readNamedValues(file), false)), asTuple(defaults));
  EXPECT_EQ(readNamedValues(file).size(), 11u);
  EXPECT_EQ(ScratchFolder::read(file),
            "Vantrel Preferences 1\r\nRestore_View N 1\r\nRestore_Person N 1\r\n"
            "Restore_Group N 1\r\nRestore_Printer L T\r\nRestore_Tips_Pref L T\r\n"
            "Restore_Sound_Pref L T\r\nRestore_Animation L T\r\nRestore_ShortCuts L T\r\n"
            "Restore_AutoNumLock L T\r\nRestore_Formalize L T\r\nRestore_LargeFont L F\r\n");
}

TEST(PreferenceFile, DamagedForeignAndMistypedValuesGiveDefaults) {
  static const char kJunk[] = "\x00\xff\x13 binary junk\r\n\x01";
  struct Case {
    const char* what;
    std::string bytes;
    int view, person, group;
    bool printer, sounds, largeFont;
  } cases[] = {
      {"garbage", std::string(kJunk, sizeof kJunk - 1), 1, 1, 1, true, true, false},
      {"no mark line", "Restore_View N 2\r\nRestore_Sound_Pref L F\r\n", 1, 1, 1, true, true, false},
      {"empty", "", 1, 1, 1, true, true, false},
      {"view as a logical, printer as a number",
       "Vantrel Preferences 1\nRestore_View L T\nRestore_Person N 3\nRestore_Printer N 0\n"
       "Restore_Sound_Pref L F\n",
       1, 3, 1, true, false, false},
      {"names in any case, unknown names and bad lines ignored",
       "Vantrel Preferences 1\r\nrestore_view N 2\r\nRESTORE_LARGEFONT L T\r\nOther N 5\r\n"
       "Restore_Group N x\r\nRestore_Person\r\nRestore_Sound_Pref L maybe\r\n",
       2, 1, 1, true, true, true},
      {"out of range", "Vantrel Preferences 1\nRestore_View N 7\nRestore_Person N 0\n"
                       "Restore_Group N -3\n",
       1, 1, 1, true, true, false},
      {"fractions and huge numbers", "Vantrel Preferences 1\nRestore_View N 2.9\n"
                                     "Restore_Person N 1e300\n",
       2, 1, 1, true, true, false},
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    auto file = folder.write("Ann.CFG", c.bytes);
    Prefs p = prefsFromNamedValues(readNamedValues(file), false);
    EXPECT_EQ(int(p.nCurrentView), c.view) << c.what;
    EXPECT_EQ(int(p.nCurrentPerson), c.person) << c.what;
    EXPECT_EQ(int(p.nActiveGroup), c.group) << c.what;
    EXPECT_EQ(bool(p.UseDefaultPrinter), c.printer) << c.what;
    EXPECT_EQ(bool(p.Play_Sounds), c.sounds) << c.what;
    EXPECT_EQ(bool(p.lUseLargeFont), c.largeFont) << c.what;
    EXPECT_TRUE(p.ShowToolTips) << c.what;
  }
  ScratchFolder folder;
  EXPECT_TRUE(readNamedValues(folder.path() / "missing.CFG").empty());
}

TEST(PreferenceFile, DeveloperModeTurnsTheDefaultPrinterOff) {
  ScratchFolder folder;
  auto file = folder.write("Ann.CFG", "Vantrel Preferences 1\r\nRestore_Printer L T\r\n");
  EXPECT_TRUE(prefsFromNamedValues(readNamedValues(file), false).UseDefaultPrinter);
  EXPECT_FALSE(prefsFromNamedValues(readNamedValues(file), true).UseDefaultPrinter);
}

// Two writers of one user's file at the same moment (two stations quitting; here two threads,
// which share even the process number): every write succeeds and the file is always one whole
// set of values, with no temporary file left behind.
TEST(PreferenceFile, WritersAtTheSameMomentEachLeaveAWholeFile) {
  ScratchFolder folder;
  const auto file = folder.path() / "UserData" / "Ann.CFG";
  Prefs a;
  a.nCurrentView = 2;
  Prefs b;
  b.nCurrentView = 3;
  b.lUseLargeFont = true;
  std::atomic<int> failures{0};
  auto writer = [&](const Prefs& p) {
    for (int i = 0; i < 200; ++i)
      if (!writePreferences(file, p)) ++failures;
  };
  std::thread first(writer, std::cref(a));
  std::thread second(writer, std::cref(b));
  first.join();
  second.join();
  EXPECT_EQ(failures.load(), 0);
  const auto values = readNamedValues(file);
  EXPECT_EQ(values.size(), 11u);
  const auto read = asTuple(prefsFromNamedValues(values, false));
  EXPECT_TRUE(read == asTuple(a) || read == asTuple(b));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
}

TEST(PreferenceFile, UnwritableFolderReportsFailureAndKeepsNothingHalfWritten) {
  ScratchFolder folder;
  folder.write("UserData", "a file where the folder should be");
  EXPECT_FALSE(writePreferences(folder.path() / "UserData" / "Ann.CFG", Prefs{}));
}

}  // namespace
}  // namespace vt
