// What a sound cue costs its caller (cues sit in tight paths: every refused key, every lock
// retry), with the data folder of a real office beside it, and what translating a key costs.
#include <benchmark/benchmark.h>

#include <QKeyEvent>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/prefs.h"
#include "platform/gui/keys.h"
#include "platform/os/sound_output.h"
#include "ui/common/sound_cues.h"

namespace {

namespace fs = std::filesystem;

class CountingOutput : public vt::SoundOutput {
 public:
  void play(const QString&) override { ++plays; }
  void stop() override { ++stops; }
  bool beep() override {
    ++beeps;
    return true;
  }
  int deviceCount() const override { return 1; }
  std::atomic<long> plays{0}, stops{0}, beeps{0};
};

// A data folder with `files` other files (tables, exchange files, logs) and the wave files as named.
struct DataFolder {
  explicit DataFolder(int files, const std::string& waveName) {
    path = fs::temp_directory_path() / ("vt-bench-sounds-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(files) + waveName.substr(0, 1));
    fs::create_directories(path);
    for (int i = 0; i < files; ++i) {
      std::string name = "C";
      name += std::to_string(i);
      name += ".VTX";
      std::ofstream(path / name) << "x";
    }
    if (!waveName.empty()) std::ofstream(path / waveName) << "RIFF";
    previous = fs::current_path();
    fs::current_path(path);
  }
  ~DataFolder() {
    fs::current_path(previous);
    fs::remove_all(path);
  }
  fs::path path, previous;
};

void runCue(benchmark::State& state, const std::string& waveInFolder, bool soundsOn) {
  DataFolder folder(int(state.range(0)), waveInFolder);
  auto output = std::make_shared<CountingOutput>();
  vt::setSoundOutput(output);
  vt::prefs().Play_Sounds = soundsOn;
  for (auto _ : state) benchmark::DoNotOptimize(vt::CLICK(1));
  vt::setSoundOutput(nullptr);
  state.counters["plays"] = double(output->plays);
}

void BM_CueSoundsOff(benchmark::State& state) { runCue(state, "Click.Wav", false); }
void BM_CueWaveInDataFolder(benchmark::State& state) { runCue(state, "Click.Wav", true); }
void BM_CueWaveOtherCase(benchmark::State& state) { runCue(state, "CLICK.WAV", true); }
void BM_CueBuiltInWave(benchmark::State& state) { runCue(state, "", true); }

BENCHMARK(BM_CueSoundsOff)->Arg(2000);
BENCHMARK(BM_CueWaveInDataFolder)->Arg(20)->Arg(2000);
BENCHMARK(BM_CueWaveOtherCase)->Arg(20)->Arg(2000);
BENCHMARK(BM_CueBuiltInWave)->Arg(20)->Arg(2000);

void BM_KeyTranslation(benchmark::State& state) {
  const QKeyEvent events[] = {
      {QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"},
      {QEvent::KeyPress, Qt::Key_D, Qt::AltModifier, ""},
      {QEvent::KeyPress, Qt::Key_Home, Qt::ControlModifier, ""},
      {QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"},
  };
  long sum = 0;
  for (auto _ : state)
    for (const auto& e : events) sum += vt::keyCodeOf(e);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_KeyTranslation);

}  // namespace
