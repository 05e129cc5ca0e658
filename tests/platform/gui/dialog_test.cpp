// A small dialog built through the layer, on the offscreen platform: controls where the layer put
// them, captions as given, menus, and the dialog's own event loop.
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QFileDialog>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "gui_driver.h"
#include "platform/gui/events.h"
#include "platform/gui/file_dialogs.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"

namespace vt {
namespace {

TEST(Dialog, ControlsStandWhereTheLayerPutsThem) {
  Dialog dialog(nullptr, {100, 100}, {400, 200}, "  A Message from Vantrel");
  EXPECT_EQ(dialog.title(), "  A Message from Vantrel");
  EXPECT_EQ(className(&dialog), "XbpDialog");
  const int clientHeight = 200 - 2 * kFrameWidth - kTitleHeight;
  ASSERT_EQ(dialog.height(), clientHeight);

  struct Case {
    int kind;
    const char* qtClass;
    int frameStyle;  // for the boxes
  } statics[] = {
      {st::kText, "QLabel", -1},
      {st::kGroupBox, "QGroupBox", -1},
      {st::kIcon, "QLabel", -1},
      {st::kBitmap, "QLabel", -1},
      {st::kRaisedBox, "QFrame", QFrame::Panel | QFrame::Raised},
      {st::kRecessedBox, "QFrame", QFrame::Panel | QFrame::Sunken},
      {st::kRecessedRect, "QFrame", QFrame::Box | QFrame::Sunken},
  };
  int y = 8;
  for (const auto& c : statics) {
    QWidget* w = makeStatic(dialog.drawingArea(), {8, y}, {100, 20}, c.kind, "Caption");
    EXPECT_EQ(className(w), "XbpStatic");
    EXPECT_STREQ(w->metaObject()->className(), c.qtClass) << c.kind;
    EXPECT_EQ(w->geometry(), QRect(8, clientHeight - y - 20, 100, 20)) << c.kind;
    if (c.frameStyle >= 0) {
      EXPECT_EQ(static_cast<QFrame*>(w)->frameStyle(), c.frameStyle);
    }
    y += 22;
  }

  // Client text is shown as it is, never as markup; code-page bytes become their characters.
  QWidget* text = makeStatic(&dialog, {8, 8}, {200, 40}, st::kText, "<b>Smith</b> \xAE\xFA",
                             st::kCenter | st::kWordBreak);
  auto* label = qobject_cast<QLabel*>(text);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(label->text(), QString::fromUtf8("<b>Smith</b> \u00AB\u00B7"));
  EXPECT_EQ(staticText(label), "<b>Smith</b> \xAE\xFA");
  EXPECT_TRUE(label->wordWrap());
  EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
  // Also a caption set later, on any static the layer made.
  QLabel* icon = makePictureStatic(&dialog, {8, 8}, {32, 32}, st::kIcon, 424242);
  setStaticText(icon, "<i>Jones</i>");
  EXPECT_EQ(icon->textFormat(), Qt::PlainText);
  EXPECT_EQ(staticText(icon), "<i>Jones</i>");

  QPushButton* ok = makePushButton(&dialog, {150, 8}, {80, 24}, "~OK && Close & Co");
  EXPECT_EQ(ok->text(), QString("&OK &&&& Close && Co"));
  EXPECT_EQ(buttonText(ok), "~OK && Close & Co");
  EXPECT_EQ(className(ok), "XbpPushButton");

  // The program's own pictures are built in; a missing one is an empty static, not an error.
  QLabel* alert = makePictureStatic(&dialog, {30, 30}, {48, 48}, st::kIcon, 1777);
  EXPECT_FALSE(alert->pixmap().isNull());
  for (int n : {1000, 1004, 1014, 1018, 1200, 1250, 1777, 1888, 2001, 2009, 3000, 3001, 3015, 6000,
                3201, 3215})
    EXPECT_TRUE(hasPicture(n)) << n;
  EXPECT_EQ(picture(3000).size(), QSize(240, 175));
  EXPECT_EQ(picture(6000).size(), QSize(140, 140));
  EXPECT_FALSE(pointer(kBusyPointer).pixmap().isNull());
  EXPECT_EQ(pointer(2999).shape(), Qt::ArrowCursor);
  QLabel* none = makePictureStatic(&dialog, {8, 8}, {32, 32}, st::kIcon, 424242);
  EXPECT_TRUE(none->pixmap().isNull());
  EXPECT_FALSE(hasPicture(424242));
}

TEST(Dialog, StaysWhereItWasPlacedWithOrWithoutACloseBox) {
  for (bool closeBox : {true, false}) {
    Dialog dialog(nullptr, {200, 150}, {400, 153}, "Placed");
    dialog.setCloseBox(closeBox);
    dialog.show();
    test::pump(10);
    EXPECT_EQ(currentPos(&dialog), (Pos{200, 150})) << closeBox;
    EXPECT_EQ(currentSize(&dialog), (Size{400, 153})) << closeBox;
    EXPECT_EQ(bool(dialog.windowFlags() & Qt::WindowCloseButtonHint), closeBox);
  }
}

// Window managers draw an icon and three buttons in the title bar of a window of fixed size too.
// A narrow window is as wide as its title needs beside them, its controls in the middle of the
// added width; a window wide enough stays as it was made.
TEST(Dialog, ANarrowWindowIsWideEnoughForItsTitle) {
  QFont own = QApplication::font();
  own.setBold(true);
  QFont sans(QStringLiteral("sans"));
  sans.setPixelSize(QApplication::font().pixelSize());
  sans.setBold(true);
  auto titleText = [&](const char* title) {
    return std::max(QFontMetrics(own).horizontalAdvance(QString::fromLatin1(title)),
                    QFontMetrics(sans).horizontalAdvance(QString::fromLatin1(title)));
  };
  // Measured under the window manager we test with, on a screen of 100 dots per inch: the text
  // there is drawn about 3% wider than Qt measures it, and the icon, the buttons and the margins
  // take about 110 pixels.
  auto needed = [&](const char* title) { return titleText(title) * 103 / 100 + 110; };
  const Size desk = desktopSize();
  struct Case {
    Size size;
    const char* title;
    bool titleLater;  // given by setTitle once the controls stand
  } cases[] = {
      {{235, 80}, "  Jump to a Specific Date", false},
      {{375, 175}, "  Purge a Range of Days From the Schedule Database", false},
      {{300, 414}, "  Find a Scheduled Appointment", false},
      {{400, 315}, "  Schedule an Appointment on Wednesday at 9:00am", false},
      {{308, 365}, " Submit Claim for Ms Alexandra Papadopoulou-Richardson", true},
  };
  for (const Case& c : cases) {
    Dialog dialog(nullptr, {(desk.w - c.size.w) / 2, (desk.h - c.size.h) / 2}, c.size,
                  c.titleLater ? "  Short" : c.title);
    const Size made = clientSizeOf(c.size);
    QWidget* frame = makeStatic(&dialog, {8, 8}, {made.w - 16, 40}, st::kGroupBox);
    if (c.titleLater) dialog.setTitle(c.title);
    QPushButton* button = makePushButton(&dialog, {made.w - 96, 60}, {80, 25}, "OK");
    dialog.show();
    test::pump(10);

    EXPECT_GE(dialog.width(), needed(c.title)) << c.title;
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << c.title;
    EXPECT_EQ(dialog.height(), made.h) << c.title;
    EXPECT_EQ(layoutWidth(&dialog), made.w) << c.title;
    // The controls keep their margins to each other and stand in the middle.
    const int left = frame->x(), right = dialog.width() - frame->geometry().right() - 1;
    EXPECT_LE(std::abs(left - right), 1) << c.title << " " << left << " " << right;
    EXPECT_EQ(frame->geometry().right() - button->geometry().right(), 8) << c.title;
    EXPECT_EQ(currentPos(frame), (Pos{8, 8})) << c.title;
    // A window placed in the middle of the desktop stays there.
    const Pos at = currentPos(&dialog);
    EXPECT_LE(std::abs(at.x - (desk.w - currentSize(&dialog).w) / 2), 1) << c.title;
  }

  // Wide enough already: as made.
  Dialog fits(nullptr, {100, 100}, {400, 135}, "  An Important Message from Vantrel");
  EXPECT_EQ(currentSize(&fits), (Size{400, 135}));
  EXPECT_EQ(currentPos(&fits), (Pos{100, 100}));
  // Never wider than the desktop.
  Dialog wide(nullptr, {0, 0}, {200, 100}, std::string(300, 'W'));
  EXPECT_EQ(currentSize(&wide).w, desk.w);

  // Built while fitting waits for the first paint: as made until it is painted, then fitted.
  const char* title = "  Loading Riverside Physiotherapy and Sports Clinic...";
  std::optional<Dialog> notice;
  {
    const TitleFitAtFirstPaint whenPainted;
    notice.emplace(nullptr, Pos{100, 100}, Size{277, 256}, title);
    notice->show();
  }
  EXPECT_EQ(notice->width(), clientSizeOf({277, 256}).w);
  EXPECT_TRUE(QTest::qWaitFor([&] { return notice->width() >= needed(title); }, 5000)) << notice->width();
  EXPECT_EQ(layoutWidth(&*notice), clientSizeOf({277, 256}).w);
}

TEST(Dialog, LoopSeesKeysFirstAndButtonsRunWhenPassedOn) {
  Dialog dialog(nullptr, {100, 100}, {300, 150}, "Loop");
  int activated = 0;
  QPushButton* button = makePushButton(&dialog, {10, 10}, {80, 24}, "~Go", [&] {
    ++activated;
    dialog.status = 1;
  });
  std::vector<AppEvent> seen;
  // A posted key reaches the loop before anything else; the loop then presses the button the way
  // the program's dialogs do: left button down and up at {8, 8}.
  QTimer::singleShot(0, &dialog, [&] { postAppEvent(ev::kKeyboard, 'g', &dialog); });
  int status = dialog.exec([&](AppEvent& e) {
    seen.push_back(e);
    if (e.number == ev::kKeyboard && e.mp1 == 'g') {
      postAppEvent(ev::kLbDown, 0, button, {8, 8});
      postAppEvent(ev::kLbUp, 0, button, {8, 8});
      return;
    }
    EventLoop::handle(e);
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(activated, 1);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].number, ev::kKeyboard);
  EXPECT_EQ(seen[0].target, &dialog);
  EXPECT_EQ(seen[1].number, ev::kLbDown);
  EXPECT_EQ(seen[1].pos, (Pos{8, 8}));
  EXPECT_EQ(seen[2].number, ev::kLbUp);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(lastAppEventNumber(), ev::kLbUp);
}

// Enter typed on the push button that has the focus presses it, as a click would; a disabled
// button stays unpressed.
TEST(Dialog, EnterOnTheFocusedButtonPressesIt) {
  Dialog dialog(nullptr, {100, 100}, {300, 150}, "Enter");
  QPushButton* off = makePushButton(&dialog, {10, 50}, {80, 24}, "~Off", [&] { dialog.status = 3; });
  QPushButton* start = makePushButton(&dialog, {10, 10}, {80, 24}, "~Start", [&] { dialog.status = 1; });
  off->setEnabled(false);
  start->setFocusPolicy(Qt::StrongFocus);
  QTimer::singleShot(0, &dialog, [&] {
    postAppEvent(ev::kKeyboard, key::kEnter, off);
    start->setFocus();
    QTest::keyClick(start, Qt::Key_Return);
  });
  EXPECT_EQ(dialog.exec([](AppEvent& e) { EventLoop::handle(e); }), 1);
}

TEST(Dialog, TypedKeysAndClicksComeThroughTheLoop) {
  Dialog dialog(nullptr, {100, 100}, {300, 150}, "Keys");
  makePushButton(&dialog, {10, 10}, {80, 24}, "~Cancel", [&] { dialog.status = 2; });
  std::vector<long> keys;
  test::whenModal([](QWidget* modal) {
    test::pressKey(modal, key::kAlt + key::kExtended + 'X');
    test::pressKey(modal, key::kShiftTab);
    EXPECT_TRUE(test::clickButton(modal, "Cancel"));
  });
  int status = dialog.exec([&](AppEvent& e) {
    if (e.number == ev::kKeyboard) keys.push_back(e.mp1);
    EventLoop::handle(e);
  });
  EXPECT_EQ(status, 2);
  EXPECT_EQ(keys, (std::vector<long>{327768, 131081}));
  EXPECT_EQ(lastKey(), 131081);
}

TEST(Dialog, TimeOutAndCloseBox) {
  Dialog dialog(nullptr, {100, 100}, {300, 150}, "Closing");
  int closes = 0;
  dialog.onClose = [&] {
    ++closes;
    dialog.status = 3;
  };
  test::whenModal([](QWidget* modal) { modal->close(); });  // the close box
  int status = dialog.exec({}, 1);  // short time-outs on the way do not end the loop
  EXPECT_EQ(status, 3);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(dialog.isVisible());

  // A wait with a time-out and no event comes back empty-handed.
  EventLoop loop(&dialog);
  AppEvent e = loop.next(2);
  EXPECT_EQ(e.number, ev::kNone);
}

// Clicks `button` the way the window system does: through its window, where Qt drops input to a
// window that a modal window blocks.
void clickThroughWindow(QPushButton* button) {
  const QPoint at = button->mapTo(button->window(), button->rect().center());
  QTest::mouseClick(button->window()->windowHandle(), Qt::LeftButton, {}, at);
}

TEST(ModalWindow, TheOwnerTakesInputAgainOnceTheModalWindowEnds) {
  QWidget owner;
  owner.setGeometry(50, 50, 300, 200);
  int clicks = 0;
  auto* button = new QPushButton("Count", &owner);
  button->setGeometry(10, 10, 100, 30);
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  owner.show();
  button->setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  clickThroughWindow(button);
  ASSERT_EQ(clicks, 1);

  // Shown the two ways the program's windows are: by the helper, and by a dialog's own loop; and
  // made modeless while showing, which must not leave the owner blocked either.
  const std::vector<std::function<void(Dialog&)>> ways{
      [&](Dialog& box) {
        ModalWindow modal(&box);
        EXPECT_TRUE(box.isVisible());
        clickThroughWindow(button);
        EXPECT_EQ(clicks, 1) << "a modal window blocks its owner";
      },
      [&](Dialog& box) {
        test::whenModal([&](QWidget*) {
          box.status = 1;
          box.loop()->wake();
        });
        EXPECT_EQ(box.exec(), 1);
      },
      [&](Dialog& box) {
        setWindowModal(&box, true);
        box.show();
        setWindowModal(&box, false);
        EXPECT_TRUE(box.isVisible());
        box.hide();
      },
  };
  for (size_t way = 0; way < ways.size(); ++way) {
    const int before = clicks;
    {
      Dialog box(&owner, {100, 100}, {200, 100}, "Modal");
      ways[way](box);
      EXPECT_FALSE(box.isVisible()) << way;
    }
    clickThroughWindow(button);
    EXPECT_EQ(clicks, before + 1) << way;
    if (way < 2) {
      EXPECT_EQ(QApplication::focusWidget(), button) << way;
    }
  }
}

TEST(Dialog, AnApplicationThatQuitsClosesTheWaitingDialog) {
  // Once told to quit, Qt ends every nested wait at once; the dialog's loop must not spin.
  Dialog dialog(nullptr, {100, 100}, {300, 150}, "Quitting");
  int closes = 0, status = 0;
  dialog.onClose = [&] {
    ++closes;
    dialog.status = 4;
  };
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(20, [] { QCoreApplication::exit(0); });
    status = dialog.exec();
  });
  QCoreApplication::exec();
  EXPECT_EQ(status, 4);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(dialog.isVisible());
}

TEST(Dialog, AKeyTheLoopClaimsComesBeforeAMenuTitlesShortcut) {
  QWidget window;
  auto* bar = new QMenuBar(&window);
  QMenu* file = bar->addMenu("&File");
  QMenu* edit = bar->addMenu("&Edit");
  file->addAction("Open");
  edit->addAction("Undo");
  auto* field = new QLineEdit(&window);
  field->move(0, 40);
  window.show();
  window.activateWindow();
  field->setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EventLoop loop(&window);
  loop.claimKeys({key::kAlt + key::kExtended + 'F'});  // Alt+F
  // Alt+F reaches the waiting loop and no menu opens; Alt+E still opens its menu.
  AppEvent got;
  QTimer::singleShot(0, [field] { QTest::keyClick(field, Qt::Key_F, Qt::AltModifier); });
  got = loop.next(200);
  EXPECT_EQ(got.number, ev::kKeyboard);
  EXPECT_EQ(got.mp1, key::kAlt + key::kExtended + 'F');
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  QTest::keyClick(field, Qt::Key_E, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([edit] { return edit->isVisible(); }, 2000));
  edit->close();
}

TEST(Dialog, KeysTypedAheadBehindATabGoToTheFieldTheTabMovedTo) {
  QWidget window;
  auto* name = new QLineEdit(&window);
  auto* last = new QLineEdit(&window);
  last->move(0, 40);
  auto* note = new QLineEdit(&window);
  note->move(0, 80);
  window.show();
  window.activateWindow();
  name->setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EventLoop loop(&window);
  // "Ann", Tab, "Hi" typed faster than the loop takes them: the loop gathers them all while the
  // focus is still in the first field. A key sent to a control of its own keeps that control.
  const auto typed = [](QWidget* to, Qt::Key key, const QString& text) {
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
  };
  typed(note, Qt::Key_X, "x");  // to the third field while the first has the focus
  for (QChar c : QString("Ann")) typed(name, Qt::Key(c.toUpper().unicode()), c);
  typed(name, Qt::Key_Tab, "\t");
  typed(name, Qt::Key_H, "H");
  typed(name, Qt::Key_I, "i");
  int keys = 0;
  for (AppEvent e = loop.next(10); e.number == ev::kKeyboard && keys < 7; e = loop.next(10)) {
    ++keys;
    EventLoop::handle(e);
  }
  EXPECT_EQ(keys, 7);
  EXPECT_EQ(name->text(), "Ann");
  EXPECT_EQ(last->text(), "Hi");
  EXPECT_EQ(note->text(), "x");
  EXPECT_EQ(last, QApplication::focusWidget());

  // "!" and then a click on a button in one go: a click moves the focus as it is gathered (here
  // the same move, made while the loop gathers), and the key typed before it still goes to the field.
  auto* button = new QPushButton("Save", &window);
  button->setGeometry(0, 120, 80, 24);
  button->show();
  typed(last, Qt::Key_Exclam, "!");
  QMetaObject::invokeMethod(button, [button] { button->setFocus(Qt::MouseFocusReason); }, Qt::QueuedConnection);
  for (AppEvent e = loop.next(10); e.number != ev::kNone; e = loop.next(10)) EventLoop::handle(e);
  EXPECT_EQ(last->text(), "Hi!");
  EXPECT_EQ(button, QApplication::focusWidget());
}

TEST(Dialog, AButtonsMnemonicEndsTheWaitOfTheLoop) {
  // Alt+letter clicks the button a moment later, from Qt's own timer while the loop waits: the
  // wait must end, or the dialog would stand still until the next input.
  Dialog dialog(nullptr, {100, 100}, {300, 150}, "Mnemonic");
  makePushButton(dialog.drawingArea(), {20, 20}, {80, 25}, "~Go", [&dialog] { dialog.status = 1; });
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  EventLoop loop(&dialog);
  QTimer::singleShot(0, [&dialog] { QTest::keyClick(&dialog, Qt::Key_G, Qt::AltModifier); });
  AppEvent e;
  QElapsedTimer clock;
  clock.start();
  while (dialog.status == 0 && clock.elapsed() < 3000) e = loop.next(300);
  EXPECT_EQ(dialog.status, 1);
  EXPECT_EQ(e.number, ev::kStateChanged);
  EXPECT_LT(clock.elapsed(), 2500);
}

TEST(Dialog, EventsPostedFromAnotherThreadReachTheLoop) {
  watchInputEvents();  // as start-up does on the GUI thread
  Dialog dialog(nullptr, {0, 0}, {200, 100}, "Posted");
  dialog.show();
  EventLoop loop(&dialog);
  std::thread worker([&] { postAppEvent(ev::kKeyboard, 'q', &dialog); });
  worker.join();
  AppEvent e = loop.next(200);
  EXPECT_EQ(e.number, ev::kKeyboard);
  EXPECT_EQ(e.mp1, 'q');
}

// Each file dialog starts in its own folder (the one it is given, else the current folder), not
// where the last dialog the user took ended.
TEST(FileDialogs, EachStartsInItsOwnFolder) {
  QTemporaryDir elsewhere;
  QFile(elsewhere.filePath("Notice.HTM")).open(QIODevice::WriteOnly);
  std::vector<QString> startedIn;
  const auto takeFirstFile = [&](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(d, nullptr);
    startedIn.push_back(d->directory().absolutePath());
    d->selectFile(elsewhere.filePath("Notice.HTM"));
    QMetaObject::invokeMethod(d, "accept");
  };
  const auto cancel = [&](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(d, nullptr);
    startedIn.push_back(d->directory().absolutePath());
    d->reject();
  };
  test::whenModal(takeFirstFile);
  EXPECT_TRUE(openFileDialog(nullptr, {"Broadcast", {{"Hypertext Files", "*.HTM"}}, elsewhere.path().toStdString()}).has_value());
  test::whenModal(cancel);
  EXPECT_FALSE(openFileDialog(nullptr, {"Other", {{"Text Files", "*.TXT"}}, {}}).has_value());
  test::whenModal(cancel);
  EXPECT_FALSE(saveFileDialog(nullptr, SaveFileRequest{"Save", "Text Files", "*.TXT", "TXT"}).has_value());
  const QString here = QDir::currentPath();
  EXPECT_EQ(startedIn, (std::vector<QString>{QDir(elsewhere.path()).absolutePath(), here, here}));
}

TEST(Menu, ItemsByPositionWithAttributes) {
  Menu menu("~File");
  int saved = 0, selectedItem = 0;
  menu.itemSelected = [&](int n) { selectedItem = n; };
  EXPECT_EQ(menu.addItem("~Save and Exit\t[Ctrl+S]", [&] { ++saved; }), 1);
  EXPECT_EQ(menu.addItem("~Daily View", {}, mia::kChecked), 2);
  EXPECT_EQ(menu.addSeparator(), 3);
  EXPECT_EQ(menu.addItem("Backup && Restore", {}, mia::kDisabled), 4);
  EXPECT_EQ(menu.numItems(), 4);

  EXPECT_EQ(menu.action(1)->text(), QString("&Save and Exit\t[Ctrl+S]"));
  EXPECT_EQ(menu.itemCaption(1), "~Save and Exit\t[Ctrl+S]");
  EXPECT_EQ(menu.itemAttributes(1), mia::kNormal);
  EXPECT_EQ(menu.itemAttributes(2), mia::kChecked);
  EXPECT_TRUE(menu.isItemChecked(2));
  EXPECT_EQ(menu.itemAttributes(4), mia::kDisabled);
  EXPECT_FALSE(menu.isItemEnabled(4));
  EXPECT_EQ(menu.action(4)->text(), QString("Backup &&&& Restore"));

  menu.action(1)->trigger();
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(selectedItem, 1);
  EXPECT_FALSE(menu.isItemChecked(1));  // choosing an item does not tick it

  menu.checkItem(2, false);
  menu.enableItem(4);
  menu.setItemAttributes(1, mia::kChecked | mia::kDisabled);
  EXPECT_EQ(menu.itemAttributes(1), mia::kChecked | mia::kDisabled);
  EXPECT_EQ(menu.itemAttributes(2), 0);
  EXPECT_TRUE(menu.isItemEnabled(4));

  EXPECT_EQ(menu.insertItem(2, "~Week View"), 2);
  EXPECT_EQ(menu.itemCaption(3), "~Daily View");
  EXPECT_EQ(menu.action(99), nullptr);
}

TEST(Menu, OneMenuSharedByTwoWindows) {
  Menu file("~File");
  file.addItem("~Daily View");
  QMenuBar mainBar, weekBar;
  addToMenuBar(&mainBar, file);
  addToMenuBar(&weekBar, file);
  file.checkItem(1);
  ASSERT_EQ(mainBar.actions().size(), 1);
  ASSERT_EQ(weekBar.actions().size(), 1);
  EXPECT_EQ(mainBar.actions()[0]->menu(), weekBar.actions()[0]->menu());
  EXPECT_TRUE(weekBar.actions()[0]->menu()->actions()[0]->isChecked());
}

TEST(Menu, PopUpReturnsTheChosenItemAndPreselectsOnRequest) {
  QWidget owner;
  owner.resize(200, 200);
  owner.show();
  Menu menu;
  menu.addItem("~Edit");
  menu.addItem("~Clear");
  for (bool preselected : {false, true}) {
    QTimer::singleShot(50, [&] {
      QMenu* popup = menu.qmenu();
      EXPECT_EQ(popup->defaultAction(), menu.action(2));
      if (preselected)
        EXPECT_EQ(popup->activeAction(), menu.action(2)) << "Enter chooses the default item";
      else
        popup->setActiveAction(menu.action(2));
      QTest::keyClick(popup, Qt::Key_Return);
    });
    EXPECT_EQ(preselected ? menu.popUpPreselected(&owner, {20, 20}, 2) : menu.popUp(&owner, {20, 20}, 2), 2);
  }
}

}  // namespace
}  // namespace vt
