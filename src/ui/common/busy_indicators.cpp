#include "ui/common/busy_indicators.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include "app/services.h"
#include "platform/gui/resources.h"

namespace vt {

namespace {

constexpr const char* kSavedCursor = "vtSavedCursor";
constexpr const char* kHadCursor = "vtHadCursor";
constexpr int kPointerLevels = 5;  // the parent and four levels below it

void setOnePointer(QWidget* w, int number, const QCursor& shape) {
  if (number == kArrowPointer) {
    if (!w->property(kHadCursor).isValid()) {
      // Never given a pointer by us: it shows its own already.
      return;
    }
    if (w->property(kHadCursor).toBool())
      w->setCursor(w->property(kSavedCursor).value<QCursor>());
    else
      w->unsetCursor();
    w->setProperty(kHadCursor, QVariant());
    w->setProperty(kSavedCursor, QVariant());
    return;
  }
  if (!w->property(kHadCursor).isValid()) {
    const bool had = w->testAttribute(Qt::WA_SetCursor);
    w->setProperty(kHadCursor, had);
    if (had) w->setProperty(kSavedCursor, QVariant::fromValue(w->cursor()));
  }
  w->setCursor(shape);
}

// The shape is made once for the whole walk: a pointer picture is read from its file.
void setPointerDown(QWidget* w, int number, int level, const QCursor& shape) {
  setOnePointer(w, number, shape);
  if (level + 1 >= kPointerLevels) return;
  for (QObject* child : w->children())
    if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow())
      setPointerDown(widget, number, level + 1, shape);
}

QPointer<HourGlass>& keptHourGlass() {
  static QPointer<HourGlass> kept;
  return kept;
}

}  // namespace

void setPictureCaption(QWidget* control, int number) {
  auto* label = qobject_cast<QLabel*>(control);
  if (!label || !hasPicture(number)) return;
  label->setProperty("vtPicture", number);
  label->setPixmap(picture(number));
}

void SETPOINTER(QWidget* oWindow, int nPointer) {
  // A window's parent is the desktop, whatever window owns it.
  QWidget* parent = oWindow && !oWindow->isWindow() ? oWindow->parentWidget() : nullptr;
  const QCursor shape = nPointer == kArrowPointer ? QCursor() : pointer(nPointer);
  if (parent) {
    setPointerDown(parent, nPointer, 0, shape);
    return;
  }
  // The desktop: its windows are the first level below it.
  for (QWidget* top : QApplication::topLevelWidgets()) setPointerDown(top, nPointer, 1, shape);
}

FrameAnimator::FrameAnimator(int frameMs) : timer_(new QTimer(this)) {
  timer_->setInterval(frameMs);
  connect(timer_, &QTimer::timeout, this, [this] { advance(); });
}

FrameAnimator::~FrameAnimator() = default;

void FrameAnimator::Start() {
  if (timer_->isActive()) return;
  timer_->start();
  advance();
}

bool FrameAnimator::running() const { return timer_->isActive(); }

void FrameAnimator::finish() { timer_->stop(); }

HourGlass::HourGlass(QWidget* window)
    : FrameAnimator(400), oParent(window), desktop_(!window) {
  nFrameCount = static_cast<int>(aImageList.size());
  nDelay = 400 / nFrameCount;
}

void HourGlass::Stop() {
  Terminated = true;
  QMetaObject::invokeMethod(this, [this] { if (Terminated) advance(); }, Qt::QueuedConnection);
}

int HourGlass::frameShown() const {
  return nCurrentFrame > 0 ? aImageList[static_cast<size_t>(nCurrentFrame - 1)] : 0;
}

void HourGlass::advance() {
  // A window that went away ends the run the same way as a stop.
  if (Terminated || (!desktop_ && !oParent)) {
    if (oParent || desktop_) SETPOINTER(oParent, kArrowPointer);
    Terminated = false;
    lIsActive = false;
    finish();
    if (deleteWhenDone) deleteLater();
    return;
  }
  if (++nCurrentFrame > nFrameCount) nCurrentFrame = 1;
  SETPOINTER(oParent, frameShown());
}

bool HOURGLASSCURSOR(QWidget* oWindow, bool lOn) {
  QPointer<HourGlass>& kept = keptHourGlass();
  if (lOn) {
    if (!kept) {
      kept = new HourGlass(oWindow);
      kept->deleteWhenDone = true;
    }
    kept->Start();
  } else if (kept) {
    kept->Stop();
    kept = nullptr;
  }
  return lOn;
}

HourGlass* currentHourGlass() { return keptHourGlass(); }

HourGlassIcon::HourGlassIcon(QWidget* parent)
    : FrameAnimator(4000 / 14 /* ms: a cycle of four seconds */), oParent(parent) {}

HourGlassIcon& HourGlassIcon::Stop() {
  int running = 1;
  nStatus.compare_exchange_strong(running, 2);
  return *this;
}

void HourGlassIcon::advance() {
  if (nStatus != 1) {
    if (oParent) setPictureCaption(oParent, kRestIcon);
    shown_ = kRestIcon;
    nStatus = 0;
    finish();
    return;
  }
  nCurrentFrame = nCurrentFrame == nFrameCount ? 1 : nCurrentFrame + 1;
  shown_ = aImageList[static_cast<size_t>(nCurrentFrame - 1)];
  if (oParent) setPictureCaption(oParent, shown_);
}

Animation::Animation(QWidget* control, int kind, std::vector<int> images)
    : FrameAnimator(150), aImageList(std::move(images)), oXbp(control), nXbpType(kind) {}

void Animation::advance() {
  if (Terminated) {
    CheckTermination();
    return;
  }
  const int frames = static_cast<int>(aImageList.size());
  if (++nCurrentFrame > frames) nCurrentFrame = 1;
  if (nCurrentFrame == 1) PLAYSOUND(kSound);
  if (frames == 0 || !oXbp) return;
  const int number = aImageList[static_cast<size_t>(nCurrentFrame - 1)];
  switch (nXbpType) {
    case 0:
      if (hasPicture(number)) {
        const QPixmap icon = picture(number);
        oXbp->setCursor(QCursor(icon, icon.width() / 2, icon.height() / 2));
      }
      break;
    case 3:
      setPictureCaption(oXbp, number);
      oXbp->updateGeometry();
      oXbp->update();
      break;
    case 5:
      setPictureCaption(oXbp, number);
      break;
    default:
      break;
  }
}

void Animation::CheckTermination() {
  if (!Terminated) return;
  Terminated = false;
  if (nXbpType == 0 && oXbp) oXbp->unsetCursor();
  finish();
}

}  // namespace vt
