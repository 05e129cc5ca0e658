// A small dialog read through the controller, for looking at under a virtual display:
//   fields_get_demo dialog    the dialog, the first field focused
//   fields_get_demo popup     the same with the fields' context menu open
//   fields_get_demo illegal   the box a refused close shows
// It quits by itself after a few seconds.
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <cstring>

#include "platform/gui/controls.h"
#include "platform/gui/widgets.h"
#include "ui/fields/regional_settings.h"
#include "ui/fields/xbp_get.h"

using namespace vt;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const char* mode = argc > 1 ? argv[1] : "dialog";
  Value description("Staff meeting"), due(Date::fromYmd(2026, 12, 14)), fee(12.5);
  auto link = [](Value& v) {
    return [&v](const std::optional<Value>& x) { return x ? v = *x : v; };
  };

  Dialog dialog(nullptr, {200, 300}, {420, 300}, "Task - 09:30am");
  QWidget* area = dialog.drawingArea();
  QWidget* box = makeStatic(area, {8, 50}, {400, 215}, st::kGroupBox, "");
  makeStatic(box, {9, 170}, {78, 20}, st::kText, "Description");
  auto* text = new XbpGet(box, {100, 170}, {250, 20});
  text->dataLink = link(description);
  text->Picture = "@S64 " + std::string(40, 'X');
  text->Create();
  makeStatic(box, {9, 140}, {78, 20}, st::kText, "Due");
  auto* date = new XbpGet(box, {100, 140}, {120, 20});
  date->dataLink = link(due);
  date->Create();
  makeStatic(box, {9, 110}, {78, 20}, st::kText, "Fee");
  auto* amount = new XbpGet(box, {100, 110}, {120, 20});
  amount->dataLink = link(fee);
  amount->Picture = "999.99";
  amount->Create();
  makeStatic(box, {9, 80}, {78, 20}, st::kText, "Task Length");
  auto* list = makeListBox(box, {100, 80}, {250, 20});
  list->addItems({"15 Minutes", "30 Minutes", "45 Minutes"});
  makeStatic(box, {9, 50}, {78, 20}, st::kText, "Comments");
  auto* memo = makeMLE(box, {100, 10}, {250, 60});
  memo->setPlainText("Bring the quarterly figures.");
  setTabStop(memo, false);
  setTabStop(makePushButton(area, {13, 4}, {93, 30}, "~Save"), true);
  setTabStop(makePushButton(area, {312, 4}, {93, 30}, "~Cancel"), true);
  dialog.onClose = [&app] { app.quit(); };

  XbpGetController reader(area);
  reader.create();
  dialog.show();
  reader.read(1, false);

  if (!std::strcmp(mode, "popup")) {
    QTimer::singleShot(600, [text] {
      text->setFocus();
      text->setMarked({1, 6});
      const QPointF at(40, 10);
      QMouseEvent press(QEvent::MouseButtonPress, at, text->mapToGlobal(at), Qt::RightButton,
                        Qt::RightButton, Qt::NoModifier);
      QMouseEvent release(QEvent::MouseButtonRelease, at, text->mapToGlobal(at), Qt::RightButton,
                          Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(text, &press);
      QCoreApplication::sendEvent(text, &release);
    });
  } else if (!std::strcmp(mode, "illegal")) {
    text->postBlock = [](XbpGet&) { return false; };
    QTimer::singleShot(600, [&reader] { reader.killRead(); });
  }
  QTimer::singleShot(5000, &app, [] { QCoreApplication::exit(0); });
  return app.exec();
}
