#pragma once
// The process's one sound player. Wave files play asynchronously and one at a time; the caller never
// waits. The system player is Qt Multimedia's QSoundEffect, which belongs to the GUI thread: calls
// from other threads are queued to it and return at once. A machine without an audio output gets a
// player that plays nothing and counts 0 devices. Tests use the recording player, which keeps a
// list of what it was asked to do.
//
// Qt Multimedia lives in a module of the program's own (qt_sound/), opened with the first sound
// rather than at every start: it brings the sound server's client and a dozen codecs. The module
// is opened off the GUI thread once the GUI thread first waits for input after a sound was asked
// for, so a start's gong costs the first window nothing; the sounds asked for meanwhile, from any
// thread, play in their order once it is there.

#include <QString>
#include <functional>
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
  // Whether a wave file asked for is still being read (asked on the GUI thread): a read the end
  // of the process cuts off leaves the player's buffers behind.
  virtual bool reading() const { return false; }
};

// The real player (created on the GUI thread, after the QApplication): Qt Multimedia's, loaded
// with the first sound, or the silent one when the machine has no audio output or the module
// cannot be opened. `loaded` is called on the GUI thread once the player is there.
std::shared_ptr<SoundOutput> makeSystemSoundOutput(std::function<void()> loaded = {});
// Qt Multimedia's player whatever the machine has, its module opened now (on the GUI thread);
// nullptr in a build without Qt Multimedia or when the module cannot be opened.
std::shared_ptr<SoundOutput> makeQtSoundOutput();

// A player that makes its real one when the first sound (or stop, or beep) is asked for: `prepare`
// runs on a pool thread once the GUI thread first waits for input after that, then `make` on the
// GUI thread (its nullptr, or a player of 0 devices, gives the silent one), then `loaded`; what was
// asked for meanwhile goes to it in order. A count of the devices, or a beep asked for on the GUI
// thread, makes the player at once; a count asked for on another thread before then waits for the
// GUI thread to make it.
std::shared_ptr<SoundOutput> makeDeferredSoundOutput(std::function<void()> prepare,
                                                     std::function<std::shared_ptr<SoundOutput>()> make,
                                                     std::function<void()> loaded = {});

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
