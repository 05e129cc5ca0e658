#include "platform/gui/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "core/qt_text.h"
#include "platform/gui/application.h"
#include "platform/gui/events.h"
#include "platform/gui/resources.h"

namespace vt {

namespace {

constexpr const char* kClassProperty = "vtClass";
constexpr const char* kCaptionProperty = "vtCaption";

Qt::Alignment alignmentOf(int options) {
  Qt::Alignment a = (options & st::kCenter)  ? Qt::AlignHCenter
                    : (options & st::kRight) ? Qt::AlignRight
                                             : Qt::AlignLeft;
  a |= (options & st::kVCenter) ? Qt::AlignVCenter : Qt::AlignTop;
  return a;
}

}  // namespace

std::string className(const QObject* object) {
  if (!object) return {};
  QVariant name = object->property(kClassProperty);
  if (name.isValid()) return name.toString().toStdString();
  return object->metaObject()->className();
}

void setClassName(QObject* object, const char* name) { object->setProperty(kClassProperty, name); }

QString buttonCaption(std::string_view caption) {
  QString text = toQt(caption);
  text.replace(QLatin1Char('&'), QLatin1String("&&"));
  int tilde = text.indexOf(QLatin1Char('~'));
  if (tilde >= 0) text[tilde] = QLatin1Char('&');
  return text;
}

Dialog::Dialog(QWidget* owner, Pos pos, Size outerSize, std::string_view title)
    : QWidget(owner, Qt::Dialog) {
  setClassName(this, "XbpDialog");
  setAttribute(Qt::WA_DeleteOnClose, false);
  setTitle(title);
  Size client = clientSizeOf(outerSize);
  setFixedSize(client.w, client.h);
  setPosAndSize(this, pos, outerSize);
  fitWidthToTitle(this);
}

void Dialog::setTitle(std::string_view title) {
  setWindowTitle(toQt(title));
  fitWidthToTitle(this);
}

std::string Dialog::title() const { return fromQt(windowTitle()); }

void Dialog::setCloseBox(bool on) {
  Qt::WindowFlags flags = windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  flags.setFlag(Qt::WindowCloseButtonHint, on);
  flags.setFlag(Qt::WindowSystemMenuHint, on);
  // New flags re-create the window and re-place it by its frame corner: keep it where it stood.
  const QRect placed = geometry();
  setWindowFlags(flags);
  setGeometry(placed);
}

void Dialog::setModalState(int state) { setWindowModal(this, state == 2); }

void Dialog::closeEvent(QCloseEvent* event) {
  if (onClose) {
    event->ignore();
    onClose();
    return;
  }
  QWidget::closeEvent(event);
}

int Dialog::exec(const std::function<void(AppEvent&)>& onEvent, int timeoutHundredths) {
  ModalWindow modal(this);
  EventLoop loop(this);
  EventLoop* outer = loop_;
  loop_ = &loop;
  while (status == 0) {
    AppEvent e = loop.next(timeoutHundredths);
    // The dialog takes its events before their targets, outside Qt's own delivery: a fault its
    // handling lets out is settled here as Qt's delivery settles it, and the dialog goes on.
    handleEventSafely([&] {
      if (onEvent) onEvent(e);
      else EventLoop::handle(e);
    });
    if (e.number == ev::kClose && !onClose && !isVisible()) break;
  }
  loop_ = outer;
  modal.end();
  return status;
}

QWidget* makeStatic(QWidget* parent, Pos pos, Size size, int kind, std::string_view caption,
                    int options) {
  QWidget* w = nullptr;
  switch (kind) {
    case st::kGroupBox:
      w = new QGroupBox(toQt(caption), parent);
      break;
    case st::kIcon:
    case st::kBitmap:
      w = makePictureStatic(parent, pos, size, kind, 0);
      break;
    case st::kRaisedBox:
    case st::kRecessedBox:
    case st::kRecessedRect: {
      auto* frame = new QFrame(parent);
      frame->setFrameStyle(kind == st::kRaisedBox     ? (QFrame::Panel | QFrame::Raised)
                           : kind == st::kRecessedBox ? (QFrame::Panel | QFrame::Sunken)
                                                      : (QFrame::Box | QFrame::Sunken));
      frame->setLineWidth(1);
      w = frame;
      break;
    }
    default: {
      auto* label = new QLabel(parent);
      label->setTextFormat(Qt::PlainText);
      label->setText(toQt(caption));
      label->setAlignment(alignmentOf(options));
      label->setWordWrap(options & st::kWordBreak);
      w = label;
      break;
    }
  }
  setClassName(w, "XbpStatic");
  w->setProperty("vtStaticKind", kind);
  setPosAndSize(w, pos, size);
  w->show();
  return w;
}

QLabel* makePictureStatic(QWidget* parent, Pos pos, Size size, int kind, int number) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  setClassName(label, "XbpStatic");
  label->setProperty("vtStaticKind", kind);
  label->setProperty("vtPicture", number);
  label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  QPixmap shown = number ? picture(number) : QPixmap();
  // An icon static shows its picture whole: a picture larger than the static is scaled down to it,
  // not cut at the static's edges.
  if (kind == st::kIcon && !shown.isNull() && (shown.width() > size.w || shown.height() > size.h))
    shown = shown.scaled(size.w, size.h, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  if (!shown.isNull()) label->setPixmap(shown);
  setPosAndSize(label, pos, size);
  label->show();
  return label;
}

namespace {

constexpr const char* kFitCaption = "vtFitCaption";  // the caption as set, on a fitting static
constexpr const char* kFitFont = "vtFitFont";        // its font before any fitting

// The caption split into two lines at the blank that makes the wider line narrowest.
std::pair<QString, QString> twoLines(const QString& text, const QFontMetrics& fm) {
  std::pair<QString, QString> best;
  int widest = -1;
  for (int i = text.indexOf(' '); i > 0; i = text.indexOf(' ', i + 1)) {
    const QString a = text.left(i).trimmed();
    const QString b = text.mid(i + 1).trimmed();
    const int w = std::max(fm.horizontalAdvance(a), fm.horizontalAdvance(b));
    if (widest < 0 || w < widest) {
      widest = w;
      best = {a, b};
    }
  }
  return best;
}

void fitCaption(QLabel* label) {
  const QString caption = label->property(kFitCaption).toString();
  QFont font = label->property(kFitFont).value<QFont>();
  const QRect room = label->contentsRect();
  const int width = room.width() - 2 * label->margin();
  const int height = room.height() - 2 * label->margin();
  label->setToolTip({});
  if (QFontMetrics(font).horizontalAdvance(caption) <= width) {
    label->setFont(font);
    label->setText(caption);
    return;
  }
  label->setToolTip(caption);
  const int start = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
  for (int px = start; px >= 8; --px) {
    QFont smaller = font;
    smaller.setPixelSize(px);
    const QFontMetrics fm(smaller);
    if (fm.horizontalAdvance(caption) <= width) {
      label->setFont(smaller);
      label->setText(caption);
      return;
    }
    if (2 * fm.height() <= height + 1) {
      const auto [a, b] = twoLines(caption, fm);
      if (!a.isEmpty() && fm.horizontalAdvance(a) <= width && fm.horizontalAdvance(b) <= width) {
        label->setFont(smaller);
        label->setText(a + '\n' + b);
        return;
      }
    }
  }
  label->setFont(font);
  label->setText(QFontMetrics(font).elidedText(caption, Qt::ElideRight, width));
}

}  // namespace

void fitCaptionToBox(QLabel* label) {
  if (!label->property(kFitCaption).isValid()) {
    label->setProperty(kFitFont, label->font());
    label->setProperty(kFitCaption, label->text());
  }
  fitCaption(label);
}

void setStaticText(QWidget* staticControl, std::string_view caption) {
  if (auto* label = qobject_cast<QLabel*>(staticControl)) {
    label->setTextFormat(Qt::PlainText);  // whatever made the label, its caption is never markup
    if (label->property(kFitCaption).isValid()) {
      label->setProperty(kFitCaption, toQt(caption));
      fitCaption(label);
    } else {
      label->setText(toQt(caption));
    }
  }
  else if (auto* box = qobject_cast<QGroupBox*>(staticControl)) box->setTitle(toQt(caption));
}

std::string staticText(const QWidget* staticControl) {
  if (auto* label = qobject_cast<const QLabel*>(staticControl)) {
    const QVariant caption = label->property(kFitCaption);
    return fromQt(caption.isValid() ? caption.toString() : label->text());
  }
  if (auto* box = qobject_cast<const QGroupBox*>(staticControl)) return fromQt(box->title());
  return {};
}

QPushButton* makePushButton(QWidget* parent, Pos pos, Size size, std::string_view caption,
                            std::function<void()> activate) {
  auto* button = new QPushButton(buttonCaption(caption), parent);
  setClassName(button, "XbpPushButton");
  button->setProperty(kCaptionProperty, toQt(caption));
  button->setAutoDefault(false);
  // A click the waiting loop did not hand on itself (Alt+letter clicks the button a moment later)
  // still ends a wait, so the loop sees what the action changed.
  if (activate)
    QObject::connect(button, &QPushButton::clicked, button, [f = std::move(activate)] {
      f();
      EventLoop::stateChanged();
    });
  setPosAndSize(button, pos, size);
  button->show();
  return button;
}

QCheckBox* makeCheckBox(QWidget* parent, Pos pos, Size size, std::string_view caption,
                        bool selected, std::function<void(bool)> selectedChanged) {
  auto* box = new QCheckBox(buttonCaption(caption), parent);
  setClassName(box, "XbpCheckBox");
  box->setProperty(kCaptionProperty, toQt(caption));
  box->setChecked(selected);
  if (selectedChanged)
    QObject::connect(box, &QCheckBox::toggled, box, [f = std::move(selectedChanged)](bool on) { f(on); });
  setPosAndSize(box, pos, size);
  box->show();
  return box;
}

std::string buttonText(const QAbstractButton* button) {
  QVariant caption = button->property(kCaptionProperty);
  if (caption.isValid()) return fromQt(caption.toString());
  return fromQt(button->text());
}

void setButtonText(QAbstractButton* button, std::string_view caption) {
  button->setText(buttonCaption(caption));
  button->setProperty(kCaptionProperty, toQt(caption));
}

void giveFocus(QWidget* widget) {
  if (!widget) return;
  QWidget* target = widget;
  if (widget->isWindow()) {
    QWidget* inside = widget->focusWidget();
    if (inside && widget->isAncestorOf(inside)) target = inside;
  }
  QWidget* window = target->window();
  if (window->isVisible() && !window->isActiveWindow()) window->activateWindow();
  target->setFocus();
}

ModalWindow::ModalWindow(QWidget* window, QWidget* giveBackTo)
    : window_(window), giveBackTo_(giveBackTo ? giveBackTo : QApplication::focusWidget()) {
  if (!window) {
    ended_ = true;
    return;
  }
  if (QWidget* parent = window->parentWidget()) owner_ = parent->window();
  else if (giveBackTo_) owner_ = giveBackTo_->window();
  else owner_ = QApplication::activeWindow();
  if (owner_ == window) owner_ = nullptr;
  setWindowModal(window, true);
  window->show();
  window->raise();
  window->activateWindow();
}

ModalWindow::~ModalWindow() { end(); }

void ModalWindow::end() {
  if (ended_) return;
  ended_ = true;
  if (window_) {
    window_->hide();  // still modal: this is when Qt unblocks the other windows
    window_->setWindowModality(Qt::NonModal);
  }
  QWidget* back = giveBackTo_ && giveBackTo_->window()->isVisible() ? giveBackTo_.data() : owner_.data();
  if (back && back->window()->isVisible()) giveFocus(back);
}

void setWindowModal(QWidget* window, bool modal) {
  if (!window) return;
  window = window->window();
  const Qt::WindowModality wanted = modal ? Qt::ApplicationModal : Qt::NonModal;
  if (window->windowModality() == wanted) return;
  const bool wasVisible = window->isVisible();
  if (wasVisible) window->hide();
  window->setWindowModality(wanted);
  if (wasVisible) window->show();
}

}  // namespace vt
