#pragma once
// The program's sound cues. Nearly every action ends with one: a click for a button or menu
// choice, a clink for a refused key, a ding when a job is done, and so on. Each cue takes one
// optional argument and returns it unchanged (false without one), so that it can stand inside an
// expression: `done = CLICK(false)`, `page = TICK(1)`.
//
// While the preference `Play_Sounds` is on, a cue stops the sound still playing and starts its own
// wave file; while it is off, a cue does nothing but return. PLAYWAVEFILE and STOPSOUND (declared
// with the other common entry points in app/services.h) ignore the preference. Sounds play
// asynchronously and one at a time for the whole process; cues may come from any thread and never
// wait.
//
// A wave file is named without a folder and found in the data folder (the current folder) whatever
// the case of its name there, else among the program's built-in copies. A name found nowhere
// sounds the system's default beep, as the program always did; nothing is ever reported.

#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "core/value.h"

namespace vt {

class SoundOutput;

// The player the cues use (installCommonServices sets the system's; tests a recording one).
void setSoundOutput(std::shared_ptr<SoundOutput> output);
std::shared_ptr<SoundOutput> soundOutput();

// Where a wave file of that name is: a path in the data folder, a built-in ":/" resource, or the
// empty string.
QString resolveWaveFile(std::string_view name);

// The primitives behind PLAYWAVEFILE, STOPSOUND and PLAYSOUND.
void playWaveFile(std::string_view name);
void stopSound();
void playSoundIfOn(std::string_view name);

class SoundCue {
 public:
  constexpr explicit SoundCue(const char* wave) : wave_(wave) {}

  bool operator()() const {
    sound();
    return false;
  }
  bool operator()(std::nullptr_t) const { return (*this)(); }
  bool operator()(std::nullopt_t) const { return (*this)(); }
  Value operator()(const Value& value) const {
    sound();
    return value.isNil() ? Value(false) : value;
  }
  template <class T>
  T operator()(T value) const {
    sound();
    return value;
  }

  const char* wave() const { return wave_; }
  // Stops what plays and starts this cue's wave file, while Play_Sounds is on.
  void sound() const;

 private:
  const char* wave_;
};

inline constexpr SoundCue CLICK{"Click.Wav"};
inline constexpr SoundCue CLINK{"Update.Wav"};
inline constexpr SoundCue DING{"Ding.Wav"};
inline constexpr SoundCue WHISTLE{"Whistle.Wav"};
inline constexpr SoundCue TICK{"Tick.Wav"};
inline constexpr SoundCue GONG{"Gong.Wav"};
inline constexpr SoundCue AHEM{"Ahem.Wav"};
inline constexpr SoundCue CRICKET{"Cricket.Wav"};
inline constexpr SoundCue CHIMES{"Chimes.Wav"};
inline constexpr SoundCue WAHWAH{"Wah Wah.Wav"};

// The system's beep; non-zero when one was started. The type is the kind of beep asked for; this
// platform has one.
int MESSAGEBEEP(int nType = 0);
// The number of audio outputs.
int WAVEOUTGETNUMDEVS();

}  // namespace vt
