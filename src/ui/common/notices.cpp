#include "ui/common/notices.h"

#include <algorithm>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <memory>

#include "app/run_context.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "ui/common/message_boxes.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"

namespace vt {

namespace {

// Calls a label's button callbacks.
class ButtonWatcher : public QObject {
 public:
  ButtonWatcher(QWidget* label, std::function<void()> left, std::function<void()> right)
      : QObject(label), left_(std::move(left)), right_(std::move(right)) {
    label->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress) return false;
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() == Qt::LeftButton && left_) left_();
    else if (me->button() == Qt::RightButton && right_) right_();
    return false;
  }

 private:
  std::function<void()> left_, right_;
};

}  // namespace

void showErrorMessage(std::string_view text, int delay) {
  // A text longer than one line wraps, and the panel grows to hold it.
  const QFontMetrics metrics(*fontFromName("10.Arial Bold"));
  const QString shown = toQt(text);
  const bool wraps = metrics.horizontalAdvance(shown) > 340 - 20 || shown.contains('\n');
  const int textHeight =
      wraps ? metrics.boundingRect(QRect(0, 0, 340 - 20, 10000), Qt::TextWordWrap | Qt::AlignHCenter, shown).height()
            : 0;
  const Size size{340, std::max(75, textHeight + 30)};
  // A raised panel straight on the desktop: no frame, no title bar, no button.
  auto panel = std::make_unique<QFrame>(nullptr, Qt::FramelessWindowHint | Qt::Tool |
                                                     Qt::WindowStaysOnTopHint);
  panel->setObjectName("ErrorMessage");
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  setClassName(panel.get(), "XbpStatic");
  setPosAndSize(panel.get(), CENTERPOS(size, desktopSize()), size);
  QWidget* inner = makeStatic(panel.get(), {4, 4}, {size.w - 8, size.h - 8}, st::kRecessedRect);
  QWidget* label = makeStatic(inner, {2, 2}, {size.w - 12, size.h - 12}, st::kText, text,
                              st::kCenter | st::kVCenter | (wraps ? st::kWordBreak : 0));
  label->setObjectName("oText");
  // White on the dark red: the neutral colour, black, could hardly be read on it.
  setForeground(label, clr::kWhite);
  setBackground(label, clr::kDarkRed);
  setFontName(label, "10.Arial Bold");
  panel->show();
  WHISTLE();
  pauseWithoutInput(delay);
}

void pauseWithoutInput(int hundredths) {
  QElapsedTimer clock;
  clock.start();
  // Events run at least once, so what was just shown is painted even when the process got no
  // time until the pause was over (a loaded machine).
  do {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
  } while (clock.elapsed() < hundredths * 10LL);
}

QLabel* TEXTBOX(QWidget* parent, int x, int y, Size size, std::string_view text,
                const TextBoxStyle& style) {
  auto* label = static_cast<QLabel*>(makeStatic(parent, {x, y}, size, st::kText, {}, style.options));
  label->hide();
  setFontName(label, style.font);
  const std::string trimmed = AllTrim(text);
  const QFontMetrics metrics(label->font());
  const int width = size.w > 0 ? metrics.horizontalAdvance(toQt(trimmed)) + 1 : -size.w;
  const int height = size.h > 0 ? metrics.height() + 1 : -size.h;
  label->setText(toQt(trimmed));
  int left = x;
  if (style.align == -1) left = x - width;
  else if (style.align == 0) left = x - width / 2;
  setPosAndSize(label, {left, y}, {width, height});
  if (style.foreground) setForeground(label, *style.foreground);
  if (style.background) setBackground(label, *style.background);
  if (style.leftButtonDown || style.rightButtonDown)
    new ButtonWatcher(label, style.leftButtonDown, style.rightButtonDown);
  if (!style.helpLink.empty()) label->setProperty("helpLink", toQt(style.helpLink));
  if (style.pointer) label->setCursor(pointer(*style.pointer));
  label->show();
  return label;
}

QWidget* footNoticePanel(QWidget* parent, const char* name) {
  QWidget* panel = makeStatic(parent, {layoutWidth(parent) / 2 - 140, 15}, {280, 34}, st::kGroupBox);
  panel->setObjectName(name);
  panel->show();
  return panel;
}

QLabel* footNoticeText(QWidget* panel, std::string_view text, long colour) {
  TextBoxStyle style;
  style.font = "10.Verdana Bold";
  style.foreground = colour;
  style.align = 0;
  return TEXTBOX(panel, 140, 5, {270, 20}, text, style);
}

bool ISLARGEFONTS() {
  const QFontMetrics metrics(*fontFromName("10.Arial"));
  return metrics.horizontalAdvance(QStringLiteral("*THIS IS A TEST*")) > 115 ||
         At("LARGEFONTS", runState().cCommandLine) > 0;
}

Dialog* loadingAlert() {
  const Size size{277, 256};
  // On most starts the main window stands before the event loop first runs, and this notice
  // closes unpainted: its title is measured only if it is painted.
  const TitleFitAtFirstPaint whenPainted;
  auto* box = new Dialog(nullptr, CENTERPOS(size, desktopSize()), size,
                         "  Loading " + systemShortName() + "...");
  box->setObjectName("LoadingAlert");
  box->setCloseBox(false);
  QWidget* frame = makeStatic(box, {13, 40}, {243, 185}, st::kGroupBox);
  setBackground(frame, clr::kDarkRed);
  makePictureStatic(frame, {1, 2}, {240, 175}, st::kBitmap, 3000)->setObjectName("oPicture");
  QWidget* line =
      makeStatic(box, {13, 7}, {243, 25}, st::kText, "Please Stand By", st::kCenter | st::kVCenter);
  line->setObjectName("oText");
  setForeground(line, clr::kDarkGray);
  setFontName(line, "11.Arial Bold");
  box->show();
  box->setFocus();
  return box;
}

void closeLoadingAlert(QWidget* box) {
  if (!box) return;
  box->hide();
  delete box;
}

}  // namespace vt
