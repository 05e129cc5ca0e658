#include "ui/common/tool_tips.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "app/prefs.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "platform/gui/colors.h"
#include "platform/gui/events.h"
#include "text/format.h"

namespace vt {

namespace {

constexpr int kWrapColumns = 45;
constexpr int kMargin = 15;
constexpr double kSiblingWindow = 0.5;  // seconds after a hide in which a sibling's tip shows at once

// The tip box: drawn by the tool tips alone, never by Qt's tool tips.
class TipBox : public QWidget {
 public:
  explicit TipBox(std::vector<std::string> lines)
      : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint), lines_(std::move(lines)) {
    setObjectName("oTip");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  const std::vector<std::string>& lines() const { return lines_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The box's face is the desktop's tool-tip colour: the palette's neutral colour is the
    // default text colour here, and the text would vanish on it.
    p.fillRect(rect(), QApplication::palette().color(QPalette::ToolTipBase));
    p.setPen(colorOf(clr::kBlack));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(colorOf(clr::kToolTipText));
    const QFontMetrics fm(font());
    const int lineHeight = fm.height();
    // The first line's baseline box starts 4 pixels below the top; each further line one lower.
    int top = 4;
    for (const std::string& line : lines_) {
      p.drawText(QRect(6, top, width() - 6, lineHeight), Qt::AlignLeft | Qt::AlignTop, toQt(line));
      top += lineHeight + 1;
    }
  }

 private:
  std::vector<std::string> lines_;
};

ToolTips*& theToolTips() {
  static ToolTips* tips = nullptr;
  return tips;
}

double monotonicSeconds() {
  static QElapsedTimer clock = [] {
    QElapsedTimer c;
    c.start();
    return c;
  }();
  return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

std::optional<std::string> helpOf(const QWidget* w) {
  if (!w) return std::nullopt;
  const QVariant help = w->property("helpLink");
  if (!help.isValid() || help.typeId() != QMetaType::QString) return std::nullopt;
  return fromQt(help.toString());
}

}  // namespace

ToolTipRules::Outcome ToolTipRules::pass(const TipEvent& e, double now, bool showTips) {
  Outcome out;
  if (!showTips) return out;
  if (e.control && e.control == oBlockedXBP) return out;
  if (!e.helpLink) {
    HideTip(out, now);
    return out;
  }
  if (e.number == ev::kMotion) {
    oBlockedXBP = nullptr;
    if (e.control == oLastMotionXBP) {
      if (e.pos == aLastMotionPos) {
        if (now - changeTime_ > nTipSensitivity) ShowTip(out);
      } else {
        aLastMotionPos = e.pos;
        changeTime_ = now;
      }
    } else if (oLastTipXBP && oLastTipXBP != e.control && lastTipParent_ == e.parent) {
      HideTip(out, now);
      oLastMotionXBP = e.control;
      aLastMotionPos = e.pos;
      changeTime_ = now;
      if (nLastTipTime && *nLastTipTime > 0 && now - *nLastTipTime <= kSiblingWindow) {
        lastTipParent_ = e.parent;
        ShowTip(out);
      }
    } else {
      oLastMotionXBP = e.control;
      aLastMotionPos = e.pos;
      changeTime_ = now;
      HideTip(out, now);
    }
    if (out.show) lastTipParent_ = e.parent;
  } else if (e.number != kEnterEvent) {
    if (e.control == oLastTipXBP) oBlockedXBP = e.control;
    oLastMotionXBP = nullptr;
    HideTip(out, now);
  }
  return out;
}

void ToolTipRules::ShowTip(Outcome& out) {
  if (lTipIsShown) return;
  lTipIsShown = true;
  oLastTipXBP = oLastMotionXBP;
  oBlockedXBP = nullptr;
  out.show = true;
}

void ToolTipRules::HideTip(Outcome& out, double now) {
  if (!lTipIsShown) return;
  lTipIsShown = false;
  nLastTipTime = now;
  out.hide = true;
}

std::vector<std::string> tipLines(const std::string& helpLink) {
  std::string text = helpLink.empty() ? std::string("(Tip Error!)") : helpLink;
  std::replace(text.begin(), text.end(), '|', '\n');
  return memoLines(text, kWrapColumns);
}

Size tipBoxSize(int widest, int lineHeight, int lines) {
  return {widest + 13, (lineHeight + 1) * lines + 10};
}

Pos clampTipBox(Pos pos, Size size, Size desktop) {
  pos.x = std::min(std::max(kMargin, pos.x), desktop.w - size.w - kMargin);
  pos.y = std::min(std::max(kMargin, pos.y), desktop.h - size.h - kMargin);
  return pos;
}

Pos CALCABSOLUTEPOSITION(Pos aPos, const QWidget* oXbp) {
  const QPoint global = oXbp->mapToGlobal(QPoint(aPos.x, oXbp->height() - aPos.y));
  const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->geometry()
                                                     : QRect(0, 0, 1024, 768);
  return {global.x() - screen.x() - 5, screen.bottom() + 1 - global.y() + 5};
}

ToolTips::ToolTips() : timer_(new QTimer(this)) {
  qApp->installEventFilter(this);
  connect(timer_, &QTimer::timeout, this, [this] { Execute(); });
  timer_->start(100);
}

ToolTips::~ToolTips() {
  if (qApp) qApp->removeEventFilter(this);
  delete oTip;
}

std::string ToolTips::tipText() const {
  auto* box = dynamic_cast<TipBox*>(oTip.data());
  if (!box) return {};
  std::string text;
  for (const std::string& line : box->lines()) text += (text.empty() ? "" : "\n") + line;
  return text;
}

bool ToolTips::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseMove: {
      // Moves reach the window first, also over controls that do not track the mouse, and then
      // the controls that do: the control is always the one under the pointer.
      if (!qobject_cast<QWindow*>(watched) && !watched->isWidgetType()) break;
      const QPointF global = static_cast<QMouseEvent*>(event)->globalPosition();
      QWidget* under = QApplication::widgetAt(global.toPoint());
      if (!under || under == oTip) break;
      const QPoint local = under->mapFromGlobal(global.toPoint());
      last_ = {ev::kMotion, {local.x(), under->height() - local.y()}, under, under->parentWidget(),
               helpOf(under)};
      lastControl_ = under;
      break;
    }
    case QEvent::Enter:
      // Qt sends the enter (to the control and the ancestors it enters with it) while it
      // handles the move that crossed into the control: the move stays the last event, so a
      // pointer stopping there still rests on the control.
      if (auto* w = qobject_cast<QWidget*>(watched); w && w != oTip) {
        if (last_.number == ev::kMotion && lastControl_ &&
            (lastControl_ == w || w->isAncestorOf(lastControl_)))
          break;
        last_ = {kEnterEvent, {}, w, w->parentWidget(), helpOf(w)};
        lastControl_ = w;
      }
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
      if (auto* w = qobject_cast<QWidget*>(watched); w && w != oTip) {
        last_ = {ev::kKeyboard, {}, w, w->parentWidget(), helpOf(w)};
        lastControl_ = w;
      }
      break;
    default:
      break;
  }
  return false;
}

void ToolTips::Execute() {
  const bool on = prefs().ShowToolTips;
  timer_->setInterval(on ? 100 : 3000);
  TipEvent e = last_;
  if (!lastControl_) e.control = nullptr;  // a control that went away
  if (e.control) e.helpLink = helpOf(lastControl_);  // read afresh, as the rules would
  const ToolTipRules::Outcome out = rules_.pass(e, monotonicSeconds(), on);
  if (out.hide) {
    delete oTip;
    oTip = nullptr;
  }
  if (out.show && lastControl_ && rules_.control() == lastControl_.data()) {
    shownFor_ = lastControl_;
    DisplayToolTip(lastControl_, rules_.position());
  }
}

void ToolTips::DisplayToolTip(QWidget* oXbp, Pos at) {
  delete oTip;
  auto* box = new TipBox(tipLines(helpOf(oXbp).value_or(std::string())));
  const QFontMetrics fm(box->font());
  int widest = 0;
  for (const std::string& line : box->lines())
    widest = std::max(widest, fm.horizontalAdvance(toQt(Trim(line))));
  const Size size = tipBoxSize(widest, fm.height(), static_cast<int>(box->lines().size()));
  const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->geometry()
                                                     : QRect(0, 0, 1024, 768);
  const Pos pos = clampTipBox(CALCABSOLUTEPOSITION(at, oXbp), size, {screen.width(), screen.height()});
  box->setGeometry(screen.x() + pos.x, screen.y() + screen.height() - pos.y - size.h, size.w, size.h);
  box->show();
  oTip = box;
}

ToolTips* startToolTips() {
  if (!theToolTips()) theToolTips() = new ToolTips;
  return theToolTips();
}

ToolTips* oToolTips() { return theToolTips(); }

}  // namespace vt
