// The standard boxes, driven on the offscreen platform as a user would: keys, clicks, the close box.
#include "ui/common/message_boxes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "app/prefs.h"
#include "app/services.h"
#include "gui_driver.h"
#include "recorded_sound.h"
#include "platform/gui/colors.h"
#include "platform/gui/keys.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "platform/os/sound_output.h"
#include "ui/common/common_services.h"
#include "ui/common/window_helpers.h"

namespace vt {
namespace {

using Boxes = test::RecordedSound;

QLabel* textOf(QWidget* box) { return box->findChild<QLabel*>("oText"); }

// Where a control stands inside its parent, from the lower-left corner, and how large it is.
struct Placed {
  Pos pos;
  Size size;
  friend bool operator==(const Placed&, const Placed&) = default;
};
std::ostream& operator<<(std::ostream& os, const Placed& p) {
  return os << "{" << p.pos.x << "," << p.pos.y << "} " << p.size.w << "x" << p.size.h;
}
Placed placed(const QWidget* w) {
  if (!w) return {{-1, -1}, {-1, -1}};
  return {currentPos(w), currentSize(w)};
}

struct ConfirmCase {
  const char* what;
  std::vector<std::string> captions;
  std::function<void(QWidget*)> act;
  bool answer;
  bool clicked;  // a click sound ends the box
};

TEST_F(Boxes, ConfirmationAnswersOnlyTheFirstButtonAsYes) {
  const std::vector<std::string> yesNo{"Yes", "No"};
  const ConfirmCase cases[] = {
      {"y", yesNo, [](QWidget* b) { test::pressKey(b, 'y'); }, true, true},
      {"Y", yesNo, [](QWidget* b) { test::pressKey(b, 'Y'); }, true, true},
      {"n", yesNo, [](QWidget* b) { test::pressKey(b, 'n'); }, false, true},
      {"Enter on No", yesNo, [](QWidget* b) { test::pressKey(b, key::kEnter); }, false, true},
      {"Esc", yesNo, [](QWidget* b) { test::pressKey(b, key::kEsc); }, false, true},
      {"close box", yesNo, [](QWidget* b) { b->close(); }, false, true},
      {"click Yes", yesNo, [](QWidget* b) { test::clickButton(b, "Yes"); }, true, true},
      {"click No", yesNo, [](QWidget* b) { test::clickButton(b, "No"); }, false, true},
      {"Tab then Enter", yesNo,
       [](QWidget* b) {
         test::pressKey(b, key::kShiftTab);
         test::pressKey(b, key::kEnter);
       },
       true, true},
      {"c chooses Continue", {"Continue", "Cancel"}, [](QWidget* b) { test::pressKey(b, 'c'); },
       true, true},
      {"Quit Now", {"Quit Now", "OK"}, [](QWidget* b) { test::pressKey(b, 'o'); }, false, true},
  };
  for (const auto& c : cases) {
    sound_->clear();
    std::string title, focused;
    test::whenModal([&](QWidget* box) {
      title = static_cast<Dialog*>(box)->title();
      if (auto* b = qobject_cast<QAbstractButton*>(box->focusWidget())) focused = buttonText(b);
      c.act(box);
    });
    bool answer = ISCONFIRMED(nullptr, "Are You Sure You Want To Quit?", 3001, "Ahem.Wav", c.captions);
    EXPECT_EQ(answer, c.answer) << c.what;
    EXPECT_EQ(title, "  User Action Confirmation") << c.what;
    EXPECT_EQ(focused, c.captions[1]) << c.what;  // the second button has the focus
    auto played = sound_->played();
    ASSERT_EQ(played.size(), 2u) << c.what;
    EXPECT_EQ(played[0], "Ahem.Wav") << c.what;
    EXPECT_EQ(played[1], "Click.Wav") << c.what;
  }
}

TEST_F(Boxes, ConfirmationSizesItselfByItsText) {
  const int lineHeight = CHECKTEXTSIZE("Are You Sure?", "10.ArialBold", 2) + 1;
  struct Case {
    const char* text;
    int lines;
    int picture;
  } cases[] = {{"Are You Sure You Want To Quit?", 1, 3001},
               {"Delete this Appointment?|It cannot be undone.", 2, 1004},
               {"One|Two|Three|Four|Five", 5, 3015}};
  for (const auto& c : cases) {
    Size outer;
    QRect textRect;
    int clientHeight = 0;
    Placed frame, picture, first, second;
    test::whenModal([&](QWidget* box) {
      outer = currentSize(box);
      clientHeight = box->height();
      textRect = textOf(box)->geometry();
      QWidget* pictureStatic = box->findChild<QLabel*>("oPicture");
      frame = placed(pictureStatic->parentWidget());
      picture = placed(pictureStatic);
      first = placed(box->findChild<QWidget*>("oButton1"));
      second = placed(box->findChild<QWidget*>("oButton2"));
      test::pressKey(box, key::kEsc);
    });
    ISCONFIRMED(nullptr, c.text, c.picture);
    const int height = std::max(140, (c.lines + 1) * lineHeight + 75);
    EXPECT_EQ(outer, (Size{380, height})) << c.text;
    EXPECT_EQ(frame, (Placed{{10, (height - 113) / 2}, {87, 98}})) << c.text;
    // Numbers below 3000 are icons, the others bitmaps, each placed in the frame its own way.
    const Placed expected = c.picture < 3000 ? Placed{{13, 13}, {64, 64}} : Placed{{3, 4}, {80, 84}};
    EXPECT_EQ(picture, expected) << c.text;
    EXPECT_EQ(first, (Placed{{150, 15}, {75, 30}})) << c.text;
    EXPECT_EQ(second, (Placed{{240, 15}, {75, 30}})) << c.text;
    const int h = c.lines * lineHeight;
    EXPECT_EQ(textRect.height(), h) << c.text;
    // A short text sits in the middle of the 47-pixel band above the buttons.
    const int y = h < 47 ? 55 + (47 - h) / 2 : 55;
    EXPECT_EQ(clientHeight - textRect.bottom() - 1, y) << c.text;
  }
}

// A question wider than forty characters of the bold face at a line, and a path without a blank
// wider than the whole box: the box grows to hold the lines as they are drawn, none cut off.
TEST_F(Boxes, AConfirmationOfLongLinesAndAPathStandsWholeInItsBox) {
  const char* texts[] = {
      "Some Characters Cannot Be Saved in This Text|and Would Be Saved as \"?\":||"
      "PERSON=S?REN WESTERGAARD-M?LLER;WEST|LOCATION=1=CAF\x90 ? HARBOUR STREET BRANCH;4||Save Anyway?",
      "The Data Folder Is Reached Through a FUSE Mount:|fuse.gvfsd-fuse at "
      "/run/user/1000/gvfs/smb-share:server=fileserver.office.lan,share=appointments-and-clients||"
      "Mount the Share with the System's SMB/CIFS or NFS Client.",
  };
  for (const char* text : texts) {
    std::vector<std::string> misfits;
    std::string shown;
    test::whenModal([&](QWidget* box) {
      test::pump(20);
      misfits = test::textsThatDoNotFit(box);
      shown = textOf(box)->text().toStdString();
      test::pressKey(box, key::kEsc);
    });
    ISCONFIRMED(nullptr, text);
    std::string report;
    for (const std::string& m : misfits) report += m + "\n";
    EXPECT_TRUE(misfits.empty()) << report;
    EXPECT_NE(shown.find("Save Anyway?"), shown.find("SMB/CIFS")) << "the last line is in the text";
  }
}

TEST_F(Boxes, AlertShowsItsTextAndEndsOnEnterClickCloseOrEsc) {
  struct Case {
    const char* what;
    std::function<void(QWidget*)> act;
    std::vector<std::string> sounds;
  } cases[] = {
      {"Enter", [](QWidget* b) { test::pressKey(b, key::kEnter); }, {"Ahem.Wav"}},
      {"click", [](QWidget* b) { test::clickButton(b, "OK"); }, {"Ahem.Wav", "Click.Wav"}},
      {"close", [](QWidget* b) { b->close(); }, {"Ahem.Wav", "Click.Wav"}},
      {"Esc", [](QWidget* b) { test::pressKey(b, key::kEsc); }, {"Ahem.Wav", "Click.Wav"}},
  };
  for (const auto& c : cases) {
    sound_->clear();
    Size outer;
    std::string title, text, focused;
    bool plain = false, pictureShown = false, closeBox = true;
    Placed picture, textArea, ok;
    Pos at;
    test::whenModal([&](QWidget* box) {
      outer = currentSize(box);
      at = currentPos(box);
      title = static_cast<Dialog*>(box)->title();
      closeBox = box->windowFlags() & Qt::WindowCloseButtonHint;
      picture = placed(box->findChild<QLabel*>("oPicture"));
      textArea = placed(textOf(box));
      ok = placed(box->findChild<QWidget*>("oOK"));
      QLabel* label = textOf(box);
      text = label->text().toStdString();
      plain = label->textFormat() == Qt::PlainText &&
              label->palette().color(QPalette::WindowText) == colorOf(clr::kDarkRed);
      pictureShown = !box->findChild<QLabel*>("oPicture")->pixmap().isNull();
      if (auto* b = qobject_cast<QAbstractButton*>(box->focusWidget())) focused = buttonText(b);
      c.act(box);
    });
    ALERTBOX(nullptr, "No Schedule Changes Accepted|for this Day and Location!");
    EXPECT_EQ(outer, (Size{400, 153})) << c.what;
    EXPECT_EQ(at, CENTERPOS({400, 153}, desktopSize())) << c.what;
    EXPECT_EQ(picture, (Placed{{30, 42}, {48, 48}})) << c.what;
    EXPECT_EQ(textArea, (Placed{{80, 50}, {290, 38}})) << c.what;
    EXPECT_EQ(ok, (Placed{{302, 20}, {60, 25}})) << c.what;
    EXPECT_FALSE(closeBox) << c.what;
    EXPECT_EQ(title, "  An Important Message from Vantrel") << c.what;
    EXPECT_EQ(text, "No Schedule Changes Accepted\r\nfor this Day and Location!") << c.what;
    EXPECT_TRUE(plain) << c.what;
    EXPECT_TRUE(pictureShown) << c.what;
    EXPECT_EQ(focused, "OK") << c.what;
    EXPECT_EQ(sound_->played(), c.sounds) << c.what;
  }

  for (auto [text, height] : {std::pair{"One line", 136}, std::pair{"", 135}}) {
    Size outer;
    test::whenModal([&](QWidget* box) {
      outer = currentSize(box);
      test::pressKey(box, key::kEnter);
    });
    ALERTBOX(nullptr, text);
    EXPECT_EQ(outer, (Size{400, height}));
  }
}

// A notice that belongs to one window of several stands over that window, kept on the desktop;
// ALERTBOX itself stays centred on the desktop.
TEST_F(Boxes, ANoticeOverItsWindowStandsOverThatWindow) {
  const Size desk = desktopSize();
  QWidget left, right;
  setPosAndSize(&left, {0, (desk.h - 500) / 2}, {600, 500});
  setPosAndSize(&right, {desk.w - 300, (desk.h - 200) / 2}, {300, 200});
  for (QWidget* w : {&left, &right}) w->show();
  struct Case {
    const char* what;
    QWidget* owner;
    Pos expected;
  } cases[] = {
      {"a window at the desktop's left", &left, {100, (desk.h - 500) / 2 + (500 - 153) / 2}},
      {"a narrow window at its right edge: on the desktop", &right,
       {desk.w - 400, (desk.h - 200) / 2 + (200 - 153) / 2}},
      {"no window", nullptr, CENTERPOS({400, 153}, desk)},
  };
  for (const Case& c : cases) {
    Pos at;
    test::whenModal([&](QWidget* box) {
      at = currentPos(box);
      test::pressKey(box, key::kEnter);
    });
    alertOverWindow(c.owner, "No Schedule Changes Accepted|for this Day and Location!");
    EXPECT_EQ(at, c.expected) << c.what;
  }
  Pos at;
  test::whenModal([&](QWidget* box) {
    at = currentPos(box);
    test::pressKey(box, key::kEnter);
  });
  ALERTBOX(&left, "No Schedule Changes Accepted|for this Day and Location!");
  EXPECT_EQ(at, CENTERPOS({400, 153}, desk));
  // A question that belongs to one window stands over it too.
  Size size;
  test::whenModal([&](QWidget* box) {
    at = currentPos(box);
    size = currentSize(box);
    test::clickButton(box, "Keep Mine");
  });
  EXPECT_TRUE(confirmOverWindow(&left, "Another Station Changed the Telephone|Which Should Be Kept?", 1004,
                                "Whistle.Wav", {"Keep Mine", "Take Theirs"}));
  EXPECT_EQ(at, (Pos{(600 - size.w) / 2, (desk.h - 500) / 2 + (500 - size.h) / 2}));
}

TEST_F(Boxes, TheFocusGoesBackWhereItWas) {
  QWidget window;
  window.resize(300, 200);
  new QLineEdit(&window);
  auto* field = new QLineEdit(&window);
  window.show();
  window.activateWindow();
  field->setFocus();
  test::pump(20);
  ASSERT_EQ(QApplication::focusWidget(), field);

  // The alert gives the focus to its owner: a window passes it on to its own focused field.
  test::whenModal([](QWidget* box) { test::pressKey(box, key::kEnter); });
  ALERTBOX(&window, "Saved");
  test::pump(20);
  EXPECT_EQ(QApplication::focusWidget(), field) << "alert";

  // The confirmation and the timed notice give it back to the control that had it.
  test::whenModal([](QWidget* box) { test::pressKey(box, 'y'); });
  EXPECT_TRUE(ISCONFIRMED(&window, "Delete?"));
  test::pump(20);
  EXPECT_EQ(QApplication::focusWidget(), field) << "confirmation";

  INFORMATIONBOX(&window, {300, 125}, "Saved", 1777, "Ding.Wav", 5);
  test::pump(20);
  EXPECT_EQ(QApplication::focusWidget(), field) << "timed notice";
}

TEST_F(Boxes, AConfirmationOpenWhenTheProgramQuitsAnswersNo) {
  bool answer = true;
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(20, [] { QCoreApplication::exit(0); });
    answer = ISCONFIRMED(nullptr, "Are You Sure You Want To Quit?");
  });
  QCoreApplication::exec();
  EXPECT_FALSE(answer);
}

TEST_F(Boxes, ClientTextIsNeverRichText) {
  std::string shown;
  test::whenModal([&](QWidget* box) {
    shown = textOf(box)->text().toStdString();
    EXPECT_EQ(textOf(box)->textFormat(), Qt::PlainText);
    test::pressKey(box, key::kEnter);
  });
  ALERTBOX(nullptr, "<b>x</b> & <i>Smith</i>");
  EXPECT_EQ(shown, "<b>x</b> & <i>Smith</i>");
}

// A "|" that a client's name holds (the dBase import keeps one) is shown as it stands: only the
// program's own "|" breaks the line, in the alert, the confirmation and the notice alike.
TEST_F(Boxes, ANamesBarIsNoLineBreak) {
  const std::string name = boxLiteral("Smith|Jones, Ann");
  std::vector<std::string> shown;
  std::vector<int> heights;
  const auto take = [&](QWidget* box) {
    shown.push_back(textOf(box)->text().toStdString());
    heights.push_back(currentSize(box).h);
  };
  test::whenModal([&](QWidget* box) {
    take(box);
    test::pressKey(box, key::kEnter);
  });
  ALERTBOX(nullptr, "One or More Scheduled Appointments|Was Found for " + name + "!");
  test::whenModal([&](QWidget* box) {
    take(box);
    test::pressKey(box, key::kEsc);
  });
  ISCONFIRMED(nullptr, "Are You Sure You Want to|Delete " + name + "?");
  Dialog* notice = INFORMATIONBOX(nullptr, {300, 125}, "Restoring|" + name);
  ASSERT_NE(notice, nullptr);
  shown.push_back(textOf(notice)->text().toStdString());
  closeInformationBox(notice);
  EXPECT_EQ(shown, (std::vector<std::string>{"One or More Scheduled Appointments\r\nWas Found for Smith|Jones, Ann!",
                                             "Are You Sure You Want to\r\nDelete Smith|Jones, Ann?",
                                             "Restoring\r\nSmith|Jones, Ann"}));
  EXPECT_EQ(heights, (std::vector<int>{153, 140}));  // two lines each
  EXPECT_EQ(withBoxLiterals("Delete " + name + "?"), "Delete Smith|Jones, Ann?");
}

TEST_F(Boxes, AlertTimeOutRestartsOnEveryEvent) {
  QElapsedTimer clock;
  clock.start();
  ALERTBOX(nullptr, "Saved", 1777, "Ding.Wav", 30);  // no event: it closes by itself
  const qint64 plain = clock.elapsed();
  EXPECT_GE(plain, 300);
  EXPECT_LT(plain, 3000);
  EXPECT_EQ(sound_->played(), std::vector<std::string>{"Ding.Wav"});

  // A key and mouse moves keep it open: each starts the pause again.
  int nudges = 0;
  test::whenModal([&](QWidget* box) {
    auto* timer = new QTimer(box);
    QObject::connect(timer, &QTimer::timeout, box, [&nudges, box, timer] {
      if (++nudges > 4) return timer->stop();
      if (nudges % 2) {
        test::pressKey(box, 'x');
      } else {
        QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), QPointF(20, 20), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(box, &move);
      }
    });
    timer->start(150);
  });
  clock.restart();
  // A pause of a second, well above the nudges' 150 ms, so that a loaded machine's late timer
  // does not close the box between two nudges.
  ALERTBOX(nullptr, "Saved", 1777, "Ding.Wav", 100);
  EXPECT_GE(clock.elapsed(), 1500);  // about 4 x 150 ms of nudges, then the one-second pause
  EXPECT_EQ(nudges, 5);
}

TEST_F(Boxes, SoundsOffKeepTheBoxesSilent) {
  prefs().Play_Sounds = false;
  test::whenModal([](QWidget* box) { test::pressKey(box, key::kEnter); });
  ALERTBOX(nullptr, "Quiet");
  EXPECT_TRUE(sound_->played().empty());
}

TEST_F(Boxes, InformationNoticeWorkingAndTimed) {
  QWidget owner;
  owner.show();
  Dialog* box = INFORMATIONBOX(&owner, {300, 125}, "Applying Updates...", 1018);
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->isVisible());
  EXPECT_TRUE(box->isModal());
  EXPECT_EQ(box->title(), "  A Message from Vantrel");
  EXPECT_EQ(currentSize(box), (Size{300, 125}));
  EXPECT_EQ(textOf(box)->text(), QString("Applying Updates..."));
  // The worked example: a frame of 275 x 90, the icon at {25, 29}, one line of text 205 x 18 at
  // {65, 32} inside the frame.
  EXPECT_EQ(placed(textOf(box)->parentWidget()), (Placed{{8, 8}, {275, 90}}));
  EXPECT_EQ(placed(box->findChild<QLabel*>("oPicture")), (Placed{{25, 29}, {40, 40}}));
  // The picture whole inside its static, not cut at its edges.
  const QPixmap icon = box->findChild<QLabel*>("oPicture")->pixmap();
  EXPECT_FALSE(icon.isNull());
  EXPECT_LE(icon.width(), 40);
  EXPECT_LE(icon.height(), 40);
  EXPECT_EQ(placed(textOf(box)), (Placed{{65, 32}, {205, 18}}));
  EXPECT_EQ(box->cursor().pixmap().toImage(), pointer(kBusyPointer).pixmap().toImage());
  EXPECT_EQ(sound_->played(), std::vector<std::string>{"Whistle.Wav"});
  QPointer<Dialog> open = box;
  closeInformationBox(box);
  EXPECT_FALSE(open);

  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(INFORMATIONBOX(&owner, {300, 125}, "Restoring from Archive...", 1018, "Ding.Wav", 30),
            nullptr);
  EXPECT_GE(clock.elapsed(), 300);
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_NE(w->objectName(), QString("InformationBox"));
}

TEST_F(Boxes, TextSizeAndKeyHandler) {
  const Size yes = CHECKTEXTSIZE("Yes", "10.Arial");
  EXPECT_GT(yes.w, 10);
  EXPECT_GT(yes.h, 10);
  EXPECT_EQ(CHECKTEXTSIZE("Yes", "10.Arial", 1), yes.w);
  EXPECT_EQ(CHECKTEXTSIZE("Yes", "10.Arial", 2), yes.h);
  EXPECT_EQ(CHECKTEXTSIZE("Yes\r\nNo", "10.Arial", 2), yes.h);  // measured as one line
  EXPECT_GT(CHECKTEXTSIZE("Yes", "18.Arial Bold", 1), yes.w);

  Dialog dialog(nullptr, {0, 0}, {300, 120}, "Keys");
  int pressed = 0, closes = 0;
  QPushButton* go = makePushButton(&dialog, {10, 10}, {80, 25}, "Go", [&] { ++pressed; });
  dialog.onClose = [&] { ++closes; };
  dialog.show();
  KEYHANDLER('g', go);
  KEYHANDLER(key::kEnter, go);
  KEYHANDLER('x', go);
  KEYHANDLER(key::kEsc, go);
  test::pump(20);
  EXPECT_EQ(pressed, 2);
  EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace vt
