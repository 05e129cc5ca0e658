#pragma once
// The process's one sound player. Wave files play asynchronously and one at a time; the caller never
// waits. The system player is Qt Multimedia's QSoundEffect, which belongs to the GUI thread: calls
// from other threads are queued to it and return at once. A machine without an audio output gets a
// player that plays nothing and counts 0 devices. Tests use the recording player, which keeps a
// list of what it was asked to do.

#include <QString>
#include <memory>
#include <mutex>
#include <vector>

namespace vt {

class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // Starts the wave file at `file` (a path, or a built-in ":/" resource); does not stop another.
  virtual void play(const QString& file) = 0;
  // Stops whatever is playing.
  virtual void stop() = 0;
  // Sounds the system's default beep; false when none could be started.
  virtual bool beep() = 0;
  // The number of audio outputs.
  virtual int deviceCount() const = 0;
};

// The real player (created on the GUI thread, after the QApplication): Qt Multimedia's, or the
// silent one when the machine has no audio output.
std::shared_ptr<SoundOutput> makeSystemSoundOutput();
// Qt Multimedia's player whatever the machine has (nullptr in a build without Qt Multimedia).
std::shared_ptr<SoundOutput> makeQtSoundOutput();

class RecordingSoundOutput : public SoundOutput {
 public:
  struct Entry {
    enum Kind { Play, Stop, Beep } kind;
    QString file;  // for Play
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  explicit RecordingSoundOutput(int devices = 1) : devices_(devices) {}

  void play(const QString& file) override;
  void stop() override;
  bool beep() override;
  int deviceCount() const override { return devices_; }

  std::vector<Entry> entries() const;
  // The file names (without folders) of the plays, in order.
  std::vector<std::string> played() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  int devices_;
};

}  // namespace vt
