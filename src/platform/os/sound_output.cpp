#include "platform/os/sound_output.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QThread>
#include <QUrl>

#ifdef VT_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#endif

namespace vt {

namespace {

// Runs `f` on the thread of `context`: at once when already there, else queued.
template <class F>
void onThreadOf(QObject* context, F f) {
  if (!context) return;
  if (QThread::currentThread() == context->thread()) f();
  else QMetaObject::invokeMethod(context, std::move(f), Qt::QueuedConnection);
}

class SilentSoundOutput : public SoundOutput {
 public:
  void play(const QString&) override {}
  void stop() override {}
  bool beep() override { return false; }
  int deviceCount() const override { return 0; }
};

#ifdef VT_HAVE_MULTIMEDIA
// The effects, one per file played, on the GUI thread.
class Player : public QObject {
 public:
  void play(const QString& file) {
    QSoundEffect* effect = effects_.value(file);
    if (!effect) {
      effect = new QSoundEffect(this);
      effect->setSource(file.startsWith(u':') ? QUrl(QStringLiteral("qrc") + file)
                                              : QUrl::fromLocalFile(file));
      effects_.insert(file, effect);
    }
    stop();  // one sound at a time for the whole process
    effect->play();
  }
  void stop() {
    for (QSoundEffect* effect : std::as_const(effects_)) effect->stop();
  }

 private:
  QHash<QString, QSoundEffect*> effects_;
};

class QtSoundOutput : public SoundOutput {
 public:
  explicit QtSoundOutput(int devices) : devices_(devices), player_(new Player) {
    player_->moveToThread(QCoreApplication::instance()->thread());
  }
  ~QtSoundOutput() override {
    if (!player_) return;
    if (QThread::currentThread() == player_->thread()) delete player_.data();
    else player_->deleteLater();
  }

  void play(const QString& file) override {
    onThreadOf(player_, [p = player_, file] {
      if (p) p->play(file);
    });
  }
  void stop() override {
    onThreadOf(player_, [p = player_] {
      if (p) p->stop();
    });
  }
  bool beep() override {
    onThreadOf(player_, [] { QApplication::beep(); });
    return true;
  }
  int deviceCount() const override { return devices_; }

 private:
  int devices_;
  QPointer<Player> player_;
};
#endif

}  // namespace

std::shared_ptr<SoundOutput> makeQtSoundOutput() {
#ifdef VT_HAVE_MULTIMEDIA
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return std::make_shared<QtSoundOutput>(int(QMediaDevices::audioOutputs().size()));
#endif
  return nullptr;
}

std::shared_ptr<SoundOutput> makeSystemSoundOutput() {
  auto output = makeQtSoundOutput();
  if (output && output->deviceCount() > 0) return output;
  return std::make_shared<SilentSoundOutput>();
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
