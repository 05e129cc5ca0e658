// Qt Multimedia's player: one QSoundEffect per file played, on the GUI thread. Calls from other
// threads are queued to it and return at once. Built as a module of its own and opened by the
// program's first sound (platform/os/sound_output.cpp).
#include <QApplication>
#include <QCoreApplication>
#include <QAudioDevice>
#include <QHash>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QThread>
#include <QUrl>

#include "platform/os/sound_output.h"

namespace vt {

namespace {

// Runs `f` on the thread of `context`: at once when already there, else queued.
template <class F>
void onThreadOf(QObject* context, F f) {
  if (!context) return;
  if (QThread::currentThread() == context->thread()) f();
  else QMetaObject::invokeMethod(context, std::move(f), Qt::QueuedConnection);
}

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
  bool reading() const {
    for (const QSoundEffect* effect : std::as_const(effects_))
      if (effect->status() == QSoundEffect::Loading) return true;
    return false;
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
  bool reading() const override {
    return player_ && QThread::currentThread() == player_->thread() && player_->reading();
  }

 private:
  int devices_;
  QPointer<Player> player_;
};

}  // namespace

}  // namespace vt

// The module's one entry: Qt Multimedia's player with the machine's audio outputs counted (on the
// GUI thread, after the QApplication).
extern "C" __attribute__((visibility("default"))) vt::SoundOutput* vtMakeQtSoundOutput() {
  return new vt::QtSoundOutput(int(QMediaDevices::audioOutputs().size()));
}
