#include "gui_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>

#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/widgets.h"

namespace vt::test {

namespace {

std::string withoutTilde(std::string_view caption) {
  std::string s;
  for (char c : caption)
    if (c != '~') s += c;
  return s;
}

}  // namespace

void whenModal(std::function<void(QWidget*)> act, int timeoutMs) {
  QPointer<QWidget> already = QApplication::activeModalWidget();
  auto* timer = new QTimer(qApp);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, timer,
                   [timer, clock, already, timeoutMs, act = std::move(act)] {
                     QWidget* modal = QApplication::activeModalWidget();
                     if (modal && modal != already && modal->isVisible()) {
                       timer->stop();
                       timer->deleteLater();
                       act(modal);
                     } else if (clock->elapsed() > timeoutMs) {
                       timer->stop();
                       timer->deleteLater();
                     }
                   });
  timer->start(5);
}

void inSteps(std::function<bool()> ready, std::vector<std::function<void()>> steps) {
  if (steps.empty()) return;
  whenReady(
      [ready] { return ready() && EventLoop::innermost() && !EventLoop::innermost()->pending(); },
      [ready, steps]() mutable {
        auto step = steps.front();
        steps.erase(steps.begin());
        step();
        inSteps(ready, std::move(steps));
      });
}

void whenReady(std::function<bool()> ready, std::function<void()> act, int timeoutMs) {
  auto* timer = new QTimer(qApp);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, timer,
                   [timer, clock, timeoutMs, ready = std::move(ready), act = std::move(act)] {
                     const bool now = ready();
                     if (now || clock->elapsed() > timeoutMs) {
                       timer->stop();
                       timer->deleteLater();
                       if (now) act();
                     }
                   });
  timer->start(5);
}

void pressKey(QWidget* window, int code) {
  QWidget* target = window->focusWidget();
  if (!target || !window->isAncestorOf(target)) target = window;
  std::unique_ptr<QKeyEvent> press(makeKeyEvent(code));
  QApplication::sendEvent(target, press.get());
}

QAbstractButton* findButton(QWidget* window, std::string_view caption) {
  const std::string wanted = withoutTilde(caption);
  for (auto* button : window->findChildren<QAbstractButton*>())
    if (withoutTilde(buttonText(button)) == wanted) return button;
  return nullptr;
}

bool clickButton(QWidget* window, std::string_view caption) {
  QAbstractButton* button = findButton(window, caption);
  if (!button) return false;
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
  return true;
}

void pump(int ms) {
  QElapsedTimer clock;
  clock.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  } while (clock.elapsed() < ms);
}

}  // namespace vt::test
