// The sound cues against a recording player: which wave file each cue plays, the preference switch,
// the primitives that ignore it, file look-up in the data folder, and cues from worker threads.
#include "ui/common/sound_cues.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QLineEdit>

#include "app/prefs.h"
#include "text/format.h"
#include "app/services.h"
#include "platform/os/sound_output.h"
#include "scratch_folder.h"
#include "ui/common/common_services.h"
#include "gui_driver.h"

namespace vt {
namespace {

using Entry = RecordingSoundOutput::Entry;

class SoundCues : public ::testing::Test {
 protected:
  void SetUp() override {
    previousFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(data_.path());  // the data folder is the current folder
    output_ = std::make_shared<RecordingSoundOutput>();
    installCommonServices(output_);
    prefs().Play_Sounds = true;
  }
  void TearDown() override {
    uninstallCommonServices();
    prefs().Play_Sounds = true;
    std::filesystem::current_path(previousFolder_);
  }

  test::ScratchFolder data_;
  std::filesystem::path previousFolder_;
  std::shared_ptr<RecordingSoundOutput> output_;
};

struct CueCase {
  const SoundCue& cue;
  const char* wave;
};

const CueCase kCues[] = {
    {CLICK, "Click.Wav"},     {CLINK, "Update.Wav"}, {DING, "Ding.Wav"},
    {WHISTLE, "Whistle.Wav"}, {TICK, "Tick.Wav"},    {GONG, "Gong.Wav"},
    {AHEM, "Ahem.Wav"},       {CRICKET, "Cricket.Wav"}, {CHIMES, "Chimes.Wav"},
    {WAHWAH, "Wah Wah.Wav"},
};

TEST_F(SoundCues, EachCueStopsThenPlaysItsWaveAndReturnsItsArgument) {
  for (const auto& c : kCues) {
    output_->clear();
    EXPECT_FALSE(c.cue()) << c.wave;
    EXPECT_EQ(c.cue(5), 5) << c.wave;
    EXPECT_EQ(c.cue(-1), -1) << c.wave;
    EXPECT_EQ(c.cue(std::string("x")), "x") << c.wave;
    EXPECT_FALSE(c.cue(nullptr)) << c.wave;
    EXPECT_EQ(c.cue(Value()), Value(false)) << c.wave;  // nothing given: false
    EXPECT_EQ(c.cue(Value(3)), Value(3)) << c.wave;
    const auto entries = output_->entries();
    ASSERT_EQ(entries.size(), 14u) << c.wave;
    for (size_t i = 0; i < entries.size(); i += 2) {
      EXPECT_EQ(entries[i].kind, Entry::Stop);
      EXPECT_EQ(entries[i + 1].kind, Entry::Play);
      EXPECT_EQ(QFileInfo(entries[i + 1].file).fileName().toStdString(), c.wave);
    }
  }
}

TEST_F(SoundCues, SoundsOffSilenceTheCuesButNotThePrimitives) {
  prefs().Play_Sounds = false;
  PLAYWAVEFILE("Printing.Wav");  // plays whatever the switch says
  for (const auto& c : kCues) {
    EXPECT_EQ(c.cue(7), 7);
    EXPECT_FALSE(c.cue());
  }
  PLAYSOUND("Printing.Wav");
  // Nothing was started and the sound that plays was not stopped either.
  EXPECT_EQ(output_->played(), std::vector<std::string>{"Printing.Wav"});
  EXPECT_EQ(output_->entries().size(), 1u);

  STOPSOUND();
  EXPECT_EQ(output_->entries().back().kind, Entry::Stop);

  prefs().Play_Sounds = true;  // read afresh on every call
  PLAYSOUND("Printing.Wav");
  const auto entries = output_->entries();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[2].kind, Entry::Stop);
  EXPECT_EQ(entries[3].kind, Entry::Play);
}

TEST_F(SoundCues, WaveFilesAreFoundInTheDataFolderWhateverTheirCase) {
  data_.write("click.wav", "RIFF");
  data_.write("Wah Wah.WAV", "RIFF");
  CLICK();
  WAHWAH();
  PLAYWAVEFILE("Ding.WAV");   // no copy in the data folder: the built-in "Ding.Wav"
  PLAYWAVEFILE("WahWah.Wav");  // a file of its own, not "Wah Wah.Wav"
  const auto played = output_->entries();
  std::vector<QString> files;
  for (const auto& e : played)
    if (e.kind == Entry::Play) files.push_back(e.file);
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].toStdString(), (data_.path() / "click.wav").string());
  EXPECT_EQ(files[1].toStdString(), (data_.path() / "Wah Wah.WAV").string());
  EXPECT_EQ(files[2], QString(":/vantrel/sounds/Ding.Wav"));
  EXPECT_EQ(files[3], QString(":/vantrel/sounds/WahWah.Wav"));

  // A copy put into the data folder later is found from then on.
  data_.write("DING.wav", "RIFF");
  EXPECT_EQ(resolveWaveFile("Ding.WAV").toStdString(), (data_.path() / "DING.wav").string());
  std::filesystem::remove(data_.path() / "DING.wav");
  EXPECT_EQ(resolveWaveFile("Ding.WAV"), QString(":/vantrel/sounds/Ding.Wav"));
}

TEST_F(SoundCues, EveryNamedWaveFileIsBuiltIn) {
  for (const char* name : {"Ahem.Wav", "Ahew.Wav", "Chimes.Wav", "Click.Wav", "Clink.Wav",
                           "Cricket.Wav", "Ding.Wav", "Flush.Wav", "Gong.Wav", "Printing.Wav",
                           "Tick.Wav", "Update.Wav", "Wah Wah.Wav", "WahWah.Wav", "Whistle.Wav"}) {
    QString file = resolveWaveFile(name);
    EXPECT_EQ(file, QString(":/vantrel/sounds/") + name);
    QFile wav(file);
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly)) << name;
    EXPECT_EQ(wav.read(4), QByteArray("RIFF")) << name;
  }
}

TEST_F(SoundCues, AMissingFileSoundsTheDefaultBeepAndIsNoError) {
  PLAYWAVEFILE("No Such Sound.Wav");
  PLAYSOUND("No Such Sound.Wav");
  EXPECT_TRUE(DING(true));
  const auto entries = output_->entries();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].kind, Entry::Beep);
  EXPECT_EQ(entries[2].kind, Entry::Beep);
  EXPECT_EQ(entries[4].kind, Entry::Play);
  EXPECT_TRUE(resolveWaveFile("../Ding.Wav").isEmpty());  // names carry no folder
}

TEST_F(SoundCues, BeepAndDeviceCount) {
  EXPECT_EQ(WAVEOUTGETNUMDEVS(), 1);
  EXPECT_EQ(MESSAGEBEEP(0), 1);
  installCommonServices(std::make_shared<RecordingSoundOutput>(0));
  EXPECT_EQ(WAVEOUTGETNUMDEVS(), 0);
  EXPECT_EQ(MESSAGEBEEP(48), 0);
  uninstallCommonServices();
  EXPECT_EQ(WAVEOUTGETNUMDEVS(), 0);
  EXPECT_FALSE(CLICK());  // no player at all: still no error
}

TEST_F(SoundCues, CuesFromWorkerThreadsNeitherBlockNorCrash) {
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([] {
      for (int i = 0; i < 50; ++i) {
        CRICKET();
        CHIMES(i);
        PLAYSOUND("Printing.Wav");
      }
    });
  for (auto& w : workers) w.join();
  EXPECT_EQ(output_->played().size(), 4u * 50u * 3u);
}

TEST(SoundOutputs, TheSystemPlayerTakesCuesFromAnyThreadWithoutWaiting) {
  // On a machine without audio output this is the silent player; with one, the real one.
  auto output = makeSystemSoundOutput();
  installCommonServices(output);
  prefs().Play_Sounds = true;
  EXPECT_EQ(WAVEOUTGETNUMDEVS(), output->deviceCount());
  QElapsedTimer clock;
  clock.start();
  std::thread worker([] {
    for (int i = 0; i < 20; ++i) CRICKET();
  });
  worker.join();
  for (int i = 0; i < 20; ++i) CLICK();
  STOPSOUND();
  EXPECT_LT(clock.elapsed(), 2000);
  uninstallCommonServices();
}

std::vector<std::string> gQtWarnings;

void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtDebugMsg && type != QtInfoMsg) gQtWarnings.push_back(message.toStdString());
}

// Runs the GUI thread's event loop, which waits for input whenever it has nothing to do, until
// `done` holds or ten seconds have passed.
bool runEventLoopUntil(const std::function<bool()>& done) {
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  check.start(5);
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
  return done();
}

TEST(SoundOutputs, QtMultimediaPlaysBuiltInAndDataFolderFilesFromAnyThread) {
  // Effects made or touched on the wrong thread would make Qt complain; nothing may.
  gQtWarnings.clear();
  QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
  auto output = makeQtSoundOutput();
  ASSERT_TRUE(output);
  test::ScratchFolder data;
  QFile::copy(":/vantrel/sounds/Tick.Wav", QString::fromStdString(data.file("Tick.Wav").string()));
  std::thread worker([&] {
    output->play(":/vantrel/sounds/Click.Wav");
    output->play(QString::fromStdString(data.file("Tick.Wav").string()));
    output->stop();
  });
  worker.join();
  output->play(":/vantrel/sounds/Wah Wah.Wav");
  test::pump(100);  // the queued calls run on this (the GUI) thread
  // Qt reads the files on a thread of its own; the test ends once it has read them.
  EXPECT_TRUE(runEventLoopUntil([&] { return !output->reading(); }));
  output->stop();
  output.reset();  // the player goes with its effects
  test::pump(10);
  qInstallMessageHandler(previous);
  for (const auto& w : gQtWarnings) EXPECT_EQ(w.find("thread"), std::string::npos) << w;
  for (const auto& w : gQtWarnings) EXPECT_EQ(w.find("QObject"), std::string::npos) << w;
}

bool mapped(const std::string& library) {
  return test::ScratchFolder::read("/proc/self/maps").find(library) != std::string::npos;
}

TEST(SoundOutputs, TheRealPlayerIsMadeOnceTheGuiThreadWaitsAndGetsWhatWasAskedMeanwhileInOrder) {
  auto recording = std::make_shared<RecordingSoundOutput>();
  const std::thread::id gui = std::this_thread::get_id();
  std::atomic<int> made{0};
  std::atomic<bool> preparedElsewhere{false};
  std::thread::id madeOn;
  auto output = makeDeferredSoundOutput([&] { preparedElsewhere = std::this_thread::get_id() != gui; },
                                        [&] {
                                          ++made;
                                          madeOn = std::this_thread::get_id();
                                          return recording;
                                        });
  output->stop();  // nothing was asked to play: nothing to make for it
  std::thread worker([&] {
    output->play("a.wav");
    output->stop();
  });
  worker.join();
  output->play("b.wav");
  test::pump(50);  // a GUI thread that never waits for input makes nothing yet
  EXPECT_EQ(made, 0);
  EXPECT_TRUE(recording->entries().empty());

  ASSERT_TRUE(runEventLoopUntil([&] { return recording->entries().size() == 3; }));
  EXPECT_EQ(made, 1);
  EXPECT_EQ(madeOn, gui);
  EXPECT_TRUE(preparedElsewhere);
  EXPECT_EQ(recording->entries(),
            (std::vector<Entry>{{Entry::Play, "a.wav"}, {Entry::Stop, {}}, {Entry::Play, "b.wav"}}));
  // From then on every call goes straight to the player, from any thread.
  std::thread([&] { output->play("c.wav"); }).join();
  EXPECT_EQ(recording->played().back(), "c.wav");
  EXPECT_EQ(output->deviceCount(), 1);
  EXPECT_EQ(made, 1);
}

TEST(SoundOutputs, QtMultimediaIsLoadedByTheFirstSoundAskedForFromAWorkerThreadNotBefore) {
  gQtWarnings.clear();
  QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
  std::atomic<bool> loaded{false};
  auto output = makeSystemSoundOutput([&] { loaded = true; });
  EXPECT_FALSE(mapped("libQt6Multimedia"));
  std::thread([&] { output->play(":/vantrel/sounds/Click.Wav"); }).join();
  EXPECT_FALSE(mapped("libQt6Multimedia"));
  ASSERT_TRUE(runEventLoopUntil([&] { return loaded.load(); }));
  EXPECT_TRUE(mapped("libvt_sound_qt"));
  EXPECT_TRUE(mapped("libQt6Multimedia"));
  std::thread([&] { output->play(":/vantrel/sounds/Tick.Wav"); }).join();
  QElapsedTimer played;  // the queued play runs on the GUI thread meanwhile
  played.start();
  runEventLoopUntil([&] { return played.elapsed() > 200; });
  output.reset();
  test::pump(10);
  qInstallMessageHandler(previous);
  for (const auto& w : gQtWarnings) EXPECT_EQ(w.find("thread"), std::string::npos) << w;
  for (const auto& w : gQtWarnings) EXPECT_EQ(w.find("QObject"), std::string::npos) << w;
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// Keys the text helpers stuff reach the control with the focus once the services are installed.
TEST(CommonServices, StuffedKeysReachTheFocusedControl) {
  QLineEdit edit;
  edit.show();
  QApplication::setActiveWindow(&edit);
  edit.setFocus();
  QCoreApplication::processEvents();
  NSTUFF('x');  // nothing installed yet: dropped
  QCoreApplication::processEvents();
  EXPECT_EQ(edit.text(), "");
  installCommonServices(std::make_shared<RecordingSoundOutput>());
  NSTUFF('4');
  NSTUFF('2');
  QCoreApplication::processEvents();
  uninstallCommonServices();
  EXPECT_EQ(edit.text(), "42");
}

}  // namespace
}  // namespace vt
