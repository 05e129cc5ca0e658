/*
 * Lets a test operate widgets as a user would and measures whether their captions fit. Waiting is
 * done by polling timers owned by the application: they fire inside whichever event loop is
 * running, so an action must be registered before the call that blocks in a modal window. Clicks
 * and keys go either straight to the widget, finishing before the call returns, or through the
 * event queue. The fitting check walks a window's widgets by kind and compares each caption's
 * width with the room its kind leaves for text.
 */
#include "gui_driver.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextDocument>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/widgets.h"

namespace vt::test {

namespace {

// Drops every '~', so "~Cancel" and "Cancel" compare equal.
std::string withoutTilde(std::string_view caption) {
  std::string s;
  for (char c : caption)
    if (c != '~') s += c;
  return s;
}

}  // namespace

void whenModal(std::function<void(QWidget*)> act, int timeoutMs) {
  // Remembers the modal window that is already up, so a call made from inside one dialog waits for
  // the next. QPointer turns null if that window is destroyed, so a later window at the same
  // address is not mistaken for it.
  QPointer<QWidget> already = QApplication::activeModalWidget();
  auto* timer = new QTimer(qApp);
  // Shared with the lambda, which outlives this call.
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, timer,
                   [timer, clock, already, timeoutMs, act = std::move(act)] {
                     QWidget* modal = QApplication::activeModalWidget();
                     if (modal && modal != already && modal->isVisible()) {
                       // The timer stops before act runs, because act may spin an event loop in
                       // which further ticks would call it again. deleteLater is used because the
                       // timer is still emitting the signal that runs this lambda.
                       timer->stop();
                       timer->deleteLater();
                       act(modal);
                     } else if (clock->elapsed() > timeoutMs) {
                       timer->stop();
                       timer->deleteLater();
                       // A timeout only prints; act is dropped, so the test itself has to notice
                       // that it never ran.
                       std::fprintf(stderr, "whenModal: no modal window showed within %d ms\n", timeoutMs);
                     }
                   });
  timer->start(5);
}

// Runs one step, then registers the rest through a fresh whenReady, so ready is tested anew before
// each step. A step that blocks in a nested loop holds back its successors until it returns, and
// if one wait times out the remaining steps are dropped.
void inSteps(std::function<bool()> ready, std::vector<std::function<void()>> steps) {
  if (steps.empty()) return;
  whenReady(
      [ready] { return ready() && EventLoop::innermost() && !EventLoop::innermost()->pending(); },
      [ready, steps]() mutable {
        // Copied out first, since erasing the front element would destroy the function about to be
        // called.
        auto step = steps.front();
        steps.erase(steps.begin());
        step();
        inSteps(ready, std::move(steps));
      });
}

// The first test of ready comes on the first tick, not during this call, even when the condition
// already holds.
void whenReady(std::function<bool()> ready, std::function<void()> act, int timeoutMs) {
  auto* timer = new QTimer(qApp);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, timer,
                   [timer, clock, timeoutMs, ready = std::move(ready), act = std::move(act)] {
                     // Evaluated once per tick and kept, so the choice below rests on the same
                     // answer. A condition that turns true on a tick past the deadline still runs
                     // act.
                     const bool now = ready();
                     if (now || clock->elapsed() > timeoutMs) {
                       timer->stop();
                       timer->deleteLater();
                       if (now)
                         act();
                       else
                         std::fprintf(stderr, "whenReady: the condition did not hold within %d ms\n", timeoutMs);
                     }
                   });
  timer->start(5);
}

void pressKey(QWidget* window, int code) {
  // The focus widget is the child that last took focus within this window, so the window need not
  // be the active one.
  QWidget* target = window->focusWidget();
  if (!target || !window->isAncestorOf(target)) target = window;
  std::unique_ptr<QKeyEvent> press(makeKeyEvent(code));
  // sendEvent delivers at once and leaves ownership with the caller, hence the unique_ptr. Only a
  // press is sent, no release.
  QApplication::sendEvent(target, press.get());
}

// Returns the first match at any depth, hidden buttons included, or null; the comparison is
// case-sensitive.
QAbstractButton* findButton(QWidget* window, std::string_view caption) {
  const std::string wanted = withoutTilde(caption);
  for (auto* button : window->findChildren<QAbstractButton*>())
    if (withoutTilde(buttonText(button)) == wanted) return button;
  return nullptr;
}

// The click is delivered synchronously: if it opens a modal dialog, this returns after the dialog
// closes, so whenModal must be called beforehand. True means a button was found and clicked, not
// that it reacted.
bool clickButton(QWidget* window, std::string_view caption) {
  QAbstractButton* button = findButton(window, caption);
  if (!button) return false;
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
  return true;
}

// Returns before the click is handled. The event queue owns both events and delivers them in
// order, press first.
void queueClick(QWidget* w) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  const QPointF global = w->mapToGlobal(at);
  QCoreApplication::postEvent(
      w, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(
      w, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

void pump(int ms) {
  QElapsedTimer clock;
  clock.start();
  // The body runs at least once, so pump(0) still handles what is waiting.
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  } while (clock.elapsed() < ms);
}

namespace {

// A caption as drawn: the mnemonic marks taken out ("&&" stays one "&").
QString shownCaption(QString text) {
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    // Skips the mark and copies what follows: "A && &B" becomes "A & B". A lone '&' at the end has
    // nothing to mark and is kept.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

std::string describe(const QWidget* w) {
  std::string name = w->objectName().toStdString();
  if (name.empty()) name = w->metaObject()->className();
  return name;
}

struct FitCheck {
  std::vector<std::string> misfits;
  void line(const QWidget* w, const QString& text, const QFont& font, int room) {
    const QFontMetrics fm(font);
    for (const QString& part : text.split('\n')) {
      const QString drawn = part.trimmed();
      if (drawn.isEmpty()) continue;
      const int need = fm.horizontalAdvance(drawn);
      // A caption exactly as wide as its room fits.
      if (need > room)
        misfits.push_back(describe(w) + " '" + drawn.toStdString() + "': " + std::to_string(need) + " > " +
                          std::to_string(room));
    }
  }
};

// isVisibleTo asks whether the widget would show if the window did, so a window not yet shown can
// be checked, while pages hidden inside it are passed over.
bool shown(const QWidget* w, const QWidget* window) { return w->isVisibleTo(window) && w->width() > 0; }

}  // namespace

std::vector<std::string> textsThatDoNotFit(QWidget* window) {
  FitCheck check;
  for (QLabel* label : window->findChildren<QLabel*>()) {
    if (!shown(label, window) || label->text().isEmpty()) continue;
    // Plain font metrics would count the markup as text, so rich text is not measured.
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
      continue;
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                      -label->margin());
    // QLabel treats '&' as a mnemonic mark only when it has a buddy; otherwise it is drawn.
    const QString text = label->buddy() ? shownCaption(label->text()) : label->text();
    if (label->wordWrap()) {
      // A wrapped caption fits when its lines take no more height than the box has.
      const QRect needed = QFontMetrics(label->font()).boundingRect(QRect(0, 0, room.width(), 100000),
                                                                   Qt::TextWordWrap | label->alignment(), text);
      // The width test catches a single word longer than the box, which wrapping cannot break; one
      // pixel of extra height is tolerated.
      if (needed.height() > room.height() + 1 || needed.width() > room.width())
        check.misfits.push_back(describe(label) + " '" + text.toStdString() + "': " +
                                std::to_string(needed.width()) + "x" + std::to_string(needed.height()) + " > " +
                                std::to_string(room.width()) + "x" + std::to_string(room.height()));
      continue;
    }
    // A negative indent means Qt picks one itself and is counted as 0. With 96 pixels inside the
    // margins and an indent of 5, 91 remain.
    check.line(label, text, label->font(), room.width() - std::max(label->indent(), 0));
  }
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (!shown(button, window) || button->text().isEmpty()) continue;
    // A tab bar's own buttons are not captions of the window.
    if (button->inherits("QTabBar") || button->parentWidget()->inherits("QTabBar")) continue;
    QStyle* style = button->style();
    int room = button->width();
    if (qobject_cast<QPushButton*>(button)) {
      room -= 2;  // the caption may touch the bevel, as on the desktop the buttons were made for
    } else if (qobject_cast<QCheckBox*>(button)) {
      room -= style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
              style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
    } else if (qobject_cast<QRadioButton*>(button)) {
      room -= style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button) +
              style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, button);
    } else {
      continue;  // tool buttons and the like show pictures
    }
    if (!button->icon().isNull()) room -= button->iconSize().width() + 4;
    check.line(button, shownCaption(button->text()), button->font(), room);
  }
  for (QGroupBox* group : window->findChildren<QGroupBox*>()) {
    if (!shown(group, window) || group->title().isEmpty()) continue;
    check.line(group, shownCaption(group->title()), group->font(), group->width() - 16);
  }
  for (QHeaderView* header : window->findChildren<QHeaderView*>()) {
    // A header without a model has no texts to ask for, and headerData below would go through a
    // null pointer.
    if (!shown(header, window) || !header->model()) continue;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int i = 0; i < header->count(); ++i) {
      if (header->isSectionHidden(i)) continue;
      const QString text = header->model()->headerData(i, header->orientation()).toString();
      check.line(header, text, header->font(), header->sectionSize(i) - 2 * margin);
    }
  }
  for (QTabBar* tabs : window->findChildren<QTabBar*>()) {
    if (!shown(tabs, window)) continue;
    for (int i = 0; i < tabs->count(); ++i)
      check.line(tabs, shownCaption(tabs->tabText(i)), tabs->font(), tabs->tabRect(i).width() - 8);
  }
  // The title bar: the window's width less the window manager's icon and three buttons, in the
  // bold face title bars use.
  if (window->isWindow() && !window->windowTitle().isEmpty()) {
    QFont title = QApplication::font();
    title.setBold(true);
    check.line(window, window->windowTitle(), title, window->width() - 80);
  }
  return check.misfits;
}

}  // namespace vt::test
