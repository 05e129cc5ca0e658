#include "ui/common/sound_cues.h"

#include <QDir>
#include <filesystem>
#include <map>
#include <mutex>

#include "app/prefs.h"
#include "app/settings_reader.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "platform/os/sound_output.h"

namespace vt {

namespace {

std::mutex gOutputMutex;
std::shared_ptr<SoundOutput> gOutput;

const QString kBuiltInSounds = QStringLiteral(":/vantrel/sounds");

}  // namespace

void setSoundOutput(std::shared_ptr<SoundOutput> output) {
  std::lock_guard lock(gOutputMutex);
  gOutput = std::move(output);
}

std::shared_ptr<SoundOutput> soundOutput() {
  std::lock_guard lock(gOutputMutex);
  return gOutput;
}

namespace {

QString findWaveFile(const std::filesystem::path& dataFolder, std::string_view name) {
  std::error_code ec;
  if (!dataFolder.empty()) {
    std::filesystem::path file = findInFolder(dataFolder, name);
    if (!file.empty() && std::filesystem::is_regular_file(file, ec))
      return QString::fromStdString(file.string());
  }
  const QString wanted = toQt(name);
  const QDir builtIn(kBuiltInSounds);
  for (const QString& entry : builtIn.entryList(QDir::Files))
    if (entry.compare(wanted, Qt::CaseInsensitive) == 0) return builtIn.filePath(entry);
  return {};
}

// Where each name was found, for as long as the data folder's contents stay the same: a name
// spelled otherwise in the folder, or found only among the built-in copies, would otherwise cost
// a listing of the whole data folder on every cue.
struct ResolvedWave {
  std::filesystem::file_time_type folderTime;
  QString file;
};
std::mutex gCacheMutex;
std::filesystem::path gCacheFolder;
std::map<std::string, ResolvedWave> gCache;

}  // namespace

QString resolveWaveFile(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) return {};
  std::error_code ec;
  std::filesystem::path dataFolder = std::filesystem::current_path(ec);
  if (ec) dataFolder.clear();
  // The name as spelled, in the data folder: one look, nothing to remember.
  if (!dataFolder.empty()) {
    std::filesystem::path exact = dataFolder / name;
    if (std::filesystem::is_regular_file(exact, ec)) return QString::fromStdString(exact.string());
  }
  const auto folderTime = std::filesystem::last_write_time(dataFolder, ec);
  const std::string key = Upper(name);
  {
    std::lock_guard lock(gCacheMutex);
    if (gCacheFolder != dataFolder) {
      gCache.clear();
      gCacheFolder = dataFolder;
    }
    auto it = gCache.find(key);
    if (!ec && it != gCache.end() && it->second.folderTime == folderTime) return it->second.file;
  }
  QString file = findWaveFile(dataFolder, name);
  if (!ec) {
    std::lock_guard lock(gCacheMutex);
    if (gCacheFolder == dataFolder) gCache[key] = {folderTime, file};
  }
  return file;
}

void playWaveFile(std::string_view name) {
  auto output = soundOutput();
  if (!output) return;
  QString file = resolveWaveFile(name);
  if (file.isEmpty()) output->beep();
  else output->play(file);
}

void stopSound() {
  if (auto output = soundOutput()) output->stop();
}

void playSoundIfOn(std::string_view name) {
  if (!prefs().Play_Sounds) return;
  stopSound();
  playWaveFile(name);
}

void SoundCue::sound() const { playSoundIfOn(wave_); }

int MESSAGEBEEP(int) {
  auto output = soundOutput();
  return output && output->beep() ? 1 : 0;
}

int WAVEOUTGETNUMDEVS() {
  auto output = soundOutput();
  return output ? output->deviceCount() : 0;
}

}  // namespace vt
