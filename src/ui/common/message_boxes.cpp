#include "ui/common/message_boxes.h"

#include "ui/common/notices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <cstdlib>

#include "app/debug_console.h"
#include "app/process_events.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "platform/gui/colors.h"
#include "platform/gui/events.h"
#include "platform/gui/fonts.h"
#include "platform/gui/keys.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "text/format.h"

namespace vt {

namespace {

// The program's own "|" breaks the line; a "|" of a value it names (boxLiteral) stays.
std::string withLineBreaks(std::string_view text) { return withBoxLiterals(StrTran(text, "|", CRLF())); }


// The first character of a key, upper-cased; 0 for a key that is no character.
int keyCharacter(long key) { return key >= 32 && key < 256 ? upperByte(static_cast<unsigned char>(key)) : 0; }

int firstCharacter(const QAbstractButton* button) {
  const std::string caption = buttonText(button);
  return caption.empty() ? -1 : static_cast<unsigned char>(caption.front());
}


// The text as a word-wrapping static of `width` pixels shows it whole: a word wider than the whole
// width (a path, an address), which the wrapping would let run past the static's edge, is broken
// where the width ends.
QString wideWordsBroken(const QString& text, const QFontMetrics& metrics, int width) {
  // The wrapping keeps room for the face's widest overhang at a line's end.
  const auto fits = [&](const QString& piece) {
    return metrics.horizontalAdvance(piece) + std::abs(metrics.minRightBearing()) <= width;
  };
  QString out;
  QString word;
  const auto endWord = [&] {
    while (!fits(word)) {
      int fitting = 1;
      while (fitting < word.size() && fits(word.left(fitting + 1))) ++fitting;
      out += word.left(fitting) + QStringLiteral("\r\n");
      word = word.mid(fitting);
    }
    out += word;
    word.clear();
  };
  for (const QChar c : text) {
    if (c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      endWord();
      out += c;
    } else {
      word += c;
    }
  }
  endWord();
  return out;
}

// How many lines of `lineHeight` the text takes in a word-wrapping static of `width` pixels.
int wrappedLines(const QString& text, const QFontMetrics& metrics, int width, int lineHeight) {
  const int height = metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap | Qt::AlignHCenter, text).height();
  return (height + lineHeight - 1) / lineHeight;
}

}  // namespace

QWidget* messageText(QWidget* parent, Pos pos, Size size, const std::string& text, int options,
                     std::string_view font, long colour) {
  QWidget* label = makeStatic(parent, pos, size, st::kText, text, options);
  setForeground(label, colour);
  setFontName(label, font);
  return label;
}

QWidget* whiteFrame(QWidget* parent, Pos pos, Size size) {
  QWidget* frame = makeStatic(parent, pos, size, st::kGroupBox);
  setBackground(frame, clr::kWhite);
  return frame;
}

std::string systemShortName() {
  auto& name = debugConsoleShortName();
  return name ? name() : std::string("Vantrel");
}

void alertBox(const AlertRequest& request) {
  // Those who watch a run from outside see which message stands on the screen.
  noteProcessEvent("alert " + withBoxLiterals(request.text));
  int lines = 0;
  const std::string text = MEMOFORM(withLineBreaks(request.text), 35, lines);
  const Size size{400, std::max(135, 17 * lines + 119)};
  const Pos pos = request.overOwner ? centredOver(request.owner, size) : CENTERPOS(size, desktopSize());
  Dialog box(request.owner, pos, size, "  An Important Message from " + systemShortName());
  box.setObjectName("AlertBox");
  box.setCloseBox(false);
  bool closed = false;
  box.onClose = [&] {
    CLICK();
    closed = true;
  };
  const Size frame{size.w - 23, size.h - 39};
  whiteFrame(&box, {8, 8}, frame);
  QLabel* picture = makePictureStatic(&box, {30, (size.h - 68) / 2}, {48, 48}, request.frameType,
                                      request.bitmap);
  picture->setObjectName("oPicture");
  messageText(&box, {80, 50}, {size.w - 110, 16 * lines + 6}, text, st::kCenter | st::kWordBreak,
              "7.ArialBld")
      ->setObjectName("oText");
  QPushButton* ok = makePushButton(&box, {frame.w - 75, 20}, {60, 25}, "OK", [&] {
    CLICK();
    closed = true;
  });
  ok->setObjectName("oOK");
  ok->setFocusPolicy(Qt::ClickFocus);  // not a tab stop

  playSoundIfOn(request.wave);
  ModalWindow modal(&box, request.owner);
  ok->setFocus();
  EventLoop loop(&box);
  while (!closed) {
    AppEvent e = loop.next(request.timeoutHundredths);
    if (e.number == ev::kNone) break;  // the pause passed without any event
    if (e.number == ev::kKeyboard && e.target == ok && e.mp1 == key::kEnter) closed = true;
    else if (e.number == ev::kKeyboard && e.mp1 == key::kEsc) box.onClose();  // Esc asks to close
    else EventLoop::handle(e);
  }
  modal.end();
}

bool isConfirmed(const ConfirmRequest& request) {
  noteProcessEvent("confirm " + withBoxLiterals(request.text));
  std::string text = withLineBreaks(request.text);
  int lines = 0;
  text = MEMOFORM(text, 40, lines);
  const int lineHeight = CHECKTEXTSIZE(text, "10.ArialBold", 2) + 1;
  // Forty characters of the bold face are wider than the text's 250 pixels: the box is as tall as
  // the lines the text takes in them, so that a long question is never cut at its top and bottom.
  const QFontMetrics metrics(fontFromName("10.ArialBold").value_or(QApplication::font()));
  const QString shown = wideWordsBroken(toQt(text), metrics, 250);
  if (!text.empty()) lines = std::max(lines, wrappedLines(shown, metrics, 250, lineHeight));
  const Size size{380, std::max(140, (lines + 1) * lineHeight + 75)};
  const Pos pos = request.overOwner ? centredOver(request.owner, size) : CENTERPOS(size, desktopSize());
  Dialog box(request.owner, pos, size, "  User Action Confirmation");
  box.setObjectName("ConfirmBox");
  int answer = 0;
  box.onClose = [&] {
    CLICK();
    answer = -1;
  };
  QWidget* frame = whiteFrame(&box, {10, (size.h - 113) / 2}, {87, 98});
  QLabel* picture =
      request.bitmap < 3000
          ? makePictureStatic(frame, {13, 13}, {64, 64}, st::kIcon, request.bitmap)
          : makePictureStatic(frame, {3, 4}, {80, 84}, st::kBitmap, request.bitmap);
  picture->setObjectName("oPicture");
  setBackground(picture, clr::kWhite);
  const int textHeight = lines * lineHeight;
  const int textY = textHeight < 47 ? 55 + (47 - textHeight) / 2 : 55;
  QWidget* label = messageText(&box, {108, textY}, {250, textHeight}, fromQt(shown),
                               st::kCenter | st::kVCenter | st::kWordBreak, "10.ArialBold");
  label->setObjectName("oText");
  setBackground(label, clr::kWhite);

  const std::string first = request.captions.size() > 0 ? request.captions[0] : "Yes";
  const std::string second = request.captions.size() > 1 ? request.captions[1] : "No";
  QPushButton* buttons[2];
  for (int n = 1; n <= 2; ++n) {
    buttons[n - 1] = makePushButton(&box, {150 + 90 * (n - 1), 15}, {75, 30}, n == 1 ? first : second,
                                    [&answer, n] {
                                      CLICK();
                                      answer = n;
                                    });
    buttons[n - 1]->setFocusPolicy(Qt::StrongFocus);
    buttons[n - 1]->setObjectName(n == 1 ? "oButton1" : "oButton2");
  }

  playSoundIfOn(request.wave);
  ModalWindow modal(&box);
  buttons[1]->setFocus();
  EventLoop loop(&box);
  while (answer == 0) {
    AppEvent e = loop.next();
    if (e.number == ev::kKeyboard) {
      const int c = keyCharacter(e.mp1);
      if (e.mp1 == key::kEsc) {
        postAppEvent(ev::kClose, 0, &box);
        continue;
      }
      if (e.mp1 == key::kEnter) {
        // The box's own focused button, even while the window system has not yet made the box
        // the active window.
        if (QWidget* focus = box.focusWidget()) postAppEvent(ev::kActivate, 0, focus);
        continue;
      }
      if (c && c == firstCharacter(buttons[0])) {
        postAppEvent(ev::kActivate, 0, buttons[0]);
        continue;
      }
      if (c && c == firstCharacter(buttons[1])) {
        postAppEvent(ev::kActivate, 0, buttons[1]);
        continue;
      }
    }
    EventLoop::handle(e);
  }
  modal.end();
  return answer == 1;
}

Dialog* INFORMATIONBOX(QWidget* owner, Size size, std::string_view text, int icon,
                       std::string_view wave, int delay) {
  QPointer<QWidget> focusBefore = QApplication::focusWidget();
  const std::string shown = withLineBreaks(text);
  auto* box = new Dialog(owner, CENTERPOS(size, desktopSize()), size,
                         "  A Message from " + systemShortName());
  box->setObjectName("InformationBox");
  box->setCloseBox(false);
  box->setWindowModality(Qt::ApplicationModal);
  box->setCursor(pointer(kBusyPointer));
  const Size frameSize{size.w - 25, size.h - 35};
  QWidget* frame = whiteFrame(box, {8, 8}, frameSize);
  frame->setCursor(pointer(kBusyPointer));
  QLabel* picture =
      makePictureStatic(box, {25, (frameSize.h - 32) / 2}, {40, 40}, st::kIcon, icon);
  picture->setObjectName("oPicture");
  const int textHeight = memoLineCount(shown, 35) * 18;
  QWidget* label = messageText(frame, {65, (frameSize.h - textHeight) / 2 - 4},
                               {frameSize.w - 70, textHeight}, AllTrim(shown),
                               st::kCenter | st::kWordBreak, "7.ArialBld");
  label->setObjectName("oText");
  setBackground(label, clr::kWhite);
  box->show();
  box->setFocus();
  playSoundIfOn(wave);
  if (delay <= 0) return box;
  pauseWithoutInput(delay);
  box->hide();
  giveFocus(focusBefore);
  delete box;
  return nullptr;
}

void closeInformationBox(Dialog* box) {
  if (!box) return;
  // Hidden while still modal, so that the windows it blocked take input again.
  box->hide();
  box->setWindowModality(Qt::NonModal);
  delete box;
}

Size CHECKTEXTSIZE(std::string_view text, std::string_view font) {
  const QFont f = fontFromName(font).value_or(QApplication::font());
  const QFontMetrics metrics(f);
  QString line = toQt(text);
  line.remove(QLatin1Char('\r')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  return {metrics.horizontalAdvance(line), metrics.height()};
}

int CHECKTEXTSIZE(std::string_view text, std::string_view font, int mode) {
  const Size size = CHECKTEXTSIZE(text, font);
  return mode == 1 ? size.w : size.h;
}

void KEYHANDLER(int key, QWidget* button) {
  if (!button) return;
  if (key == key::kEsc) {
    postAppEvent(ev::kClose, 0, button->window());
    return;
  }
  if (key == key::kEnter) {
    postAppEvent(ev::kActivate, 0, button);
    return;
  }
  auto* b = qobject_cast<QAbstractButton*>(button);
  const int c = keyCharacter(key);
  if (b && c && c == firstCharacter(b)) postAppEvent(ev::kActivate, 0, button);
}

}  // namespace vt
