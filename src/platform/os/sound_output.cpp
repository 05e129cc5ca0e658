#include "platform/os/sound_output.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>
#include <QThreadPool>

#include <vector>

#include "core/opened_library.h"

namespace vt {

namespace {

class SilentSoundOutput : public SoundOutput {
 public:
  void play(const QString&) override {}
  void stop() override {}
  bool beep() override { return false; }
  int deviceCount() const override { return 0; }
};

bool onGuiThread() {
  return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The Qt Multimedia module's entry, the module opened at the first call: beside the program
// first, then the build's copy. Null when there is none.
using MakeQtOutput = SoundOutput* (*)();
MakeQtOutput qtSoundModule() {
  static const MakeQtOutput make = []() -> MakeQtOutput {
#ifdef VT_SOUND_MODULE
    const char* buildCopy = VT_SOUND_MODULE;
#else
    const char* buildCopy = "";
#endif
    static OpenedLibrary module(programModuleFiles("libvt_sound_qt.so", buildCopy));
    MakeQtOutput entry = nullptr;
    return module.find(entry, "vtMakeQtSoundOutput") ? entry : nullptr;
  }();
  return make;
}

class DeferredSoundOutput : public SoundOutput {
 public:
  using Call = std::function<void(SoundOutput&)>;

  DeferredSoundOutput(std::function<void()> prepare, std::function<std::shared_ptr<SoundOutput>()> make,
                      std::function<void()> loaded)
      : state_(std::make_shared<State>()) {
    state_->prepare = std::move(prepare);
    state_->make = std::move(make);
    state_->loaded = std::move(loaded);
  }

  void play(const QString& file) override {
    call([file](SoundOutput& o) { o.play(file); });
  }
  void stop() override {
    // Nothing plays before the player is there; a stop behind a waiting sound stays behind it.
    std::unique_lock lock(state_->mutex);
    if (!state_->made && state_->pending.empty()) return;
    lock.unlock();
    call([](SoundOutput& o) { o.stop(); });
  }
  bool beep() override {
    if (onGuiThread()) return State::makeNow(state_)->beep();
    call([](SoundOutput& o) { o.beep(); });
    return true;  // asked for; whether a device sounds it is known once the player is there
  }
  int deviceCount() const override {
    if (onGuiThread()) return State::makeNow(state_)->deviceCount();
    if (std::shared_ptr<SoundOutput> made = state_->madeOutput()) return made->deviceCount();
    QObject* app = QCoreApplication::instance();
    if (!app) return 0;
    int count = 0;
    QMetaObject::invokeMethod(
        app, [state = state_, &count] { count = State::makeNow(state)->deviceCount(); }, Qt::BlockingQueuedConnection);
    return count;
  }

 private:
  struct State {
    std::mutex mutex;
    std::function<void()> prepare;
    std::function<std::shared_ptr<SoundOutput>()> make;
    std::function<void()> loaded;
    std::shared_ptr<SoundOutput> real;
    bool made = false;
    bool scheduled = false;
    std::vector<Call> pending;

    std::shared_ptr<SoundOutput> madeOutput() {
      std::lock_guard lock(mutex);
      return made ? real : nullptr;
    }

    // On the GUI thread: the player, made now when it is not there yet (`prepare` first, unless a
    // pool thread did it), and what waited for it handed over in order.
    static std::shared_ptr<SoundOutput> makeNow(const std::shared_ptr<State>& state, bool prepared = false) {
      if (std::shared_ptr<SoundOutput> made = state->madeOutput()) return made;
      if (!prepared && state->prepare) state->prepare();
      std::shared_ptr<SoundOutput> output = state->make ? state->make() : nullptr;
      if (!output || output->deviceCount() <= 0) output = std::make_shared<SilentSoundOutput>();
      std::vector<Call> waiting;
      {
        std::lock_guard lock(state->mutex);
        state->real = output;
        state->made = true;
        waiting.swap(state->pending);
      }
      for (const Call& c : waiting) c(*output);
      if (state->loaded) state->loaded();
      return output;
    }

    // Once the GUI thread first waits for input: `prepare` on a pool thread, then the player made
    // back on the GUI thread.
    static void scheduleLoad(const std::shared_ptr<State>& state) {
      QCoreApplication* app = QCoreApplication::instance();
      if (!app) return;
      QMetaObject::invokeMethod(
          app,
          [state] {
            QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
            if (!dispatcher) return;
            QObject::connect(
                dispatcher, &QAbstractEventDispatcher::aboutToBlock, QCoreApplication::instance(),
                [state] {
                  QThreadPool::globalInstance()->start([state] {
                    if (state->prepare) state->prepare();
                    if (QCoreApplication* a = QCoreApplication::instance())
                      QMetaObject::invokeMethod(a, [state] { makeNow(state, true); }, Qt::QueuedConnection);
                  });
                },
                Qt::SingleShotConnection);
          },
          Qt::QueuedConnection);
    }
  };

  void call(Call c) {
    std::unique_lock lock(state_->mutex);
    if (state_->made) {
      std::shared_ptr<SoundOutput> real = state_->real;
      lock.unlock();
      c(*real);
      return;
    }
    state_->pending.push_back(std::move(c));
    if (state_->scheduled) return;
    state_->scheduled = true;
    lock.unlock();
    State::scheduleLoad(state_);
  }

  std::shared_ptr<State> state_;
};

}  // namespace

std::shared_ptr<SoundOutput> makeQtSoundOutput() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  MakeQtOutput make = qtSoundModule();
  return make ? std::shared_ptr<SoundOutput>(make()) : nullptr;
}

std::shared_ptr<SoundOutput> makeDeferredSoundOutput(std::function<void()> prepare,
                                                     std::function<std::shared_ptr<SoundOutput>()> make,
                                                     std::function<void()> loaded) {
  return std::make_shared<DeferredSoundOutput>(std::move(prepare), std::move(make), std::move(loaded));
}

std::shared_ptr<SoundOutput> makeSystemSoundOutput(std::function<void()> loaded) {
  // The module is opened on the pool thread; the player, which belongs to the GUI thread, is made
  // there.
  return makeDeferredSoundOutput([] { qtSoundModule(); }, [] { return makeQtSoundOutput(); }, std::move(loaded));
}

void RecordingSoundOutput::play(const QString& file) {
  std::lock_guard lock(mutex_);
  entries_.push_back({Entry::Play, file});
}

void RecordingSoundOutput::stop() {
  std::lock_guard lock(mutex_);
  entries_.push_back({Entry::Stop, {}});
}

bool RecordingSoundOutput::beep() {
  std::lock_guard lock(mutex_);
  entries_.push_back({Entry::Beep, {}});
  return devices_ > 0;
}

std::vector<RecordingSoundOutput::Entry> RecordingSoundOutput::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

std::vector<std::string> RecordingSoundOutput::played() const {
  std::vector<std::string> names;
  for (const Entry& e : entries())
    if (e.kind == Entry::Play) names.push_back(QFileInfo(e.file).fileName().toStdString());
  return names;
}

void RecordingSoundOutput::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace vt
