// The entry field on screen (offscreen platform): real key presses through Qt, focus moves, the
// date check's message and the paste limit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/services.h"
#include "regional_fixture.h"
#include "ui/fields/slepic.h"

namespace vt {
namespace {

using test::RegionalScope;

// A form with three fields in tab order and a recorder in place of the alert box.
class FieldForm : public ::testing::Test {
 protected:
  void SetUp() override {
    savedAlert_ = commonServices().alertBox;
    commonServices().alertBox = [this](const AlertRequest& r) { alerts.push_back(r.text); };
    auto* layout = new QVBoxLayout(&form);
    for (auto*& f : fields) {
      f = new SLEPic(&form);
      layout->addWidget(f);
    }
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  void TearDown() override { commonServices().alertBox = savedAlert_; }

  // Enters a field from another one, as a user does.
  void focus(SLEPic* f) {
    if (f->hasFocus()) (f == fields[2] ? fields[0] : fields[2])->setFocus(Qt::TabFocusReason);
    f->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(f->hasFocus());
  }
  static void settle() {
    for (int i = 0; i < 5; ++i) {
      QApplication::processEvents();
      QTest::qWait(10);
    }
  }

  RegionalScope region{test::usRegion()};
  QWidget form;
  SLEPic* fields[3] = {};
  std::vector<std::string> alerts;

 private:
  std::function<void(const AlertRequest&)> savedAlert_;
};

TEST_F(FieldForm, EnteringMarksAllAndTheFirstKeyReplacesIt) {
  SLEPic* name = fields[0];
  name->SetPicture("@! XXXXXXXXXX");
  name->SetData(std::string("SMITH"));
  focus(name);
  EXPECT_EQ(name->selectedText(), QString("SMITH"));
  QTest::keyClicks(name, "jo");
  EXPECT_EQ(name->text(), QString("JO"));
  EXPECT_EQ(name->cursorPosition(), 2);
  QTest::keyClick(name, Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(name->text(), QString("SMITH"));
  EXPECT_TRUE(name->model().FirstTime);
}

TEST_F(FieldForm, TypingFollowsThePicture) {
  SLEPic* amount = fields[0];
  amount->SetPicture("999,999.99");
  amount->model().DataType = 'N';
  amount->Create();
  amount->SetData(0.0);
  focus(amount);
  EXPECT_EQ(amount->selectedText(), QString("      0.00"));
  QTest::keyClicks(amount, "1234");
  EXPECT_EQ(amount->text(), QString("123,4"));
  EXPECT_EQ(amount->cursorPosition(), 5);

  SLEPic* phone = fields[1];
  phone->SetPicture("@R (999) 999-9999");
  focus(phone);
  EXPECT_EQ(phone->text(), QString("(   )    -    "));
  QTest::keyClicks(phone, "5551234567");
  EXPECT_EQ(phone->text(), QString("(555) 123-4567"));
  EXPECT_EQ(std::get<std::string>(phone->GetData()), "5551234567");
}

TEST_F(FieldForm, EnterAndDownMoveOnUpMovesBack) {
  for (SLEPic* f : fields) f->SetPicture("XXXX");
  focus(fields[0]);
  QTest::keyClick(fields[0], Qt::Key_Return);
  settle();
  EXPECT_TRUE(fields[1]->hasFocus());
  QTest::keyClick(fields[1], Qt::Key_Down);
  settle();
  EXPECT_TRUE(fields[2]->hasFocus());
  QTest::keyClick(fields[2], Qt::Key_Up);
  settle();
  EXPECT_TRUE(fields[1]->hasFocus());

  SLEPic* plain = fields[2];  // no picture: the same moves
  plain->SetPicture("");
  focus(plain);
  QTest::keyClick(plain, Qt::Key_Up);
  settle();
  EXPECT_TRUE(fields[1]->hasFocus());
}

TEST_F(FieldForm, BadDateKeepsTheFocusAndSpeaksOnce) {
  SLEPic* date = fields[0];
  date->SetPicture("@D");
  date->Create();
  int rangeCalls = 0;
  fields[1]->model().RangeBlock = [&](const std::string&, PictureFieldModel&) {
    ++rangeCalls;
    return false;  // a field that refuses everything must not pull the focus away
  };
  focus(date);
  QTest::keyClicks(date, "123209");
  EXPECT_EQ(date->text(), QString("12/32/09"));
  QTest::keyClick(date, Qt::Key_Tab);
  settle();
  EXPECT_TRUE(date->hasFocus());
  EXPECT_EQ(alerts, std::vector<std::string>{"Bad date format! Day MM/DD/YY"});
  EXPECT_EQ(rangeCalls, 0);
  EXPECT_EQ(date->text(), QString("12/32/09"));

  // Mended, the field lets the focus go.
  date->selectAll();
  QTest::keyClicks(date, "122509");
  QTest::keyClick(date, Qt::Key_Return);
  settle();
  EXPECT_TRUE(fields[1]->hasFocus());
  EXPECT_EQ(alerts.size(), 1u);
  EXPECT_EQ(std::get<Date>(date->GetData()), Date::fromYmd(2009, 12, 25));
}

TEST_F(FieldForm, LeavingFormalizesANewNameAndCompletesLiterals) {
  SLEPic* name = fields[0];
  name->model().Formalize = true;
  name->model().FormalizeKind = TextKind::Address;
  focus(name);
  QTest::keyClicks(name, "123 main st");
  QTest::keyClick(name, Qt::Key_Tab);
  settle();
  EXPECT_EQ(name->text(), QString("123 Main St."));
  EXPECT_TRUE(fields[1]->hasFocus());

  SLEPic* phone = fields[1];
  phone->SetPicture("(999) 999-9999");
  phone->setText("");
  focus(phone);
  QTest::keyClick(phone, Qt::Key_Down);
  settle();
  EXPECT_EQ(phone->text(), QString("(") + QString(13, ' '));
}

TEST_F(FieldForm, PasteFillsAtMostTheMarkedWidth) {
  SLEPic* f = fields[0];
  f->SetPicture("XXXXXXXX");
  f->SetData(std::string("abcdefgh"));
  focus(f);
  QGuiApplication::clipboard()->setText("12345");
  f->setSelection(1, 3);
  QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(f->text(), QString("a123efgh"));

  f->setCursorPosition(2);
  QTest::keyClick(f, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(f->text(), QString("a123efgh"));  // nothing marked: nothing pasted

  f->selectAll();
  QGuiApplication::clipboard()->setText(QString::fromUtf8("x\xe2\x82\xacyz"));  // the euro sign has no code
  QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(f->text(), QString("xyz3efgh"));  // typed over from the first position
}

TEST_F(FieldForm, CharactersOutsideTheCodePageAreRefused) {
  SLEPic* f = fields[0];
  f->SetData(std::string("ab"));
  focus(f);
  f->setCursorPosition(2);
  QKeyEvent euro(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("\xe2\x82\xac"));
  QApplication::sendEvent(f, &euro);
  QKeyEvent acute(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("\xc3\xa9"));
  QApplication::sendEvent(f, &acute);  // e acute is in the code page
  EXPECT_EQ(f->text(), QString::fromUtf8("ab\xc3\xa9"));
  EXPECT_EQ(f->EditBuffer(), "ab\x82");
}

TEST_F(FieldForm, MonthAndDayAloneAreCompletedWhenTheFieldIsLeft) {
  SLEPic* date = fields[0];
  date->SetPicture("@D");
  date->Create();
  QObject::connect(date, &SLEPic::inputFocusLost, date, [date] { ASSUMECURRENTYEAR(date); });
  focus(date);
  int left = 0;
  QObject::connect(date, &SLEPic::inputFocusLost, date, [&left] { ++left; });
  // Without its second separator the text is refused, and the field is not left: nothing is
  // completed and nothing typed is lost.
  QTest::keyClicks(date, "1225");
  EXPECT_EQ(date->text(), QString("12/25"));
  QTest::keyClick(date, Qt::Key_Return);
  settle();
  EXPECT_EQ(alerts, std::vector<std::string>{"Bad date format! Missing Delimiter."});
  EXPECT_TRUE(date->hasFocus());
  EXPECT_EQ(date->text(), QString("12/25"));
  EXPECT_EQ(left, 0);
  alerts.clear();

  QTest::keyClick(date, Qt::Key_End);
  QTest::keyClicks(date, "/");
  EXPECT_EQ(date->text(), QString("12/25/"));
  QTest::keyClick(date, Qt::Key_Return);
  settle();
  EXPECT_TRUE(alerts.empty());
  EXPECT_TRUE(fields[1]->hasFocus());
  const Date want = Date::fromYmd(Date::today().year(), 12, 25);
  EXPECT_EQ(std::get<Date>(date->GetData()), want);
  EXPECT_EQ(date->text().toStdString(), DTOC(want));
  EXPECT_EQ(left, 1);
}

// A form that is not on screen (being taken down, or not shown yet) is not left by the user: a
// focus change reaching one of its fields runs no leave check, which could read fields already
// gone. Shown again, the form's fields are left as before.
TEST_F(FieldForm, AFieldOfAFormNotOnScreenRunsNoLeaveCheck) {
  focus(fields[0]);
  int left = 0;
  QObject::connect(fields[0], &SLEPic::inputFocusLost, fields[0], [&left] { ++left; });
  form.hide();
  QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
  QCoreApplication::sendEvent(fields[0], &out);
  settle();
  EXPECT_EQ(left, 0);

  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  fields[0]->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  ASSERT_TRUE(fields[0]->hasFocus());
  fields[1]->setFocus(Qt::TabFocusReason);
  settle();
  EXPECT_EQ(left, 1);
}

TEST_F(FieldForm, DateCompletionOnTheWidget) {
  SLEPic* date = fields[0];
  date->SetPicture("@D");
  date->Create();
  date->SetData(Date());
  date->setText("12/25/  ");
  ASSUMECURRENTYEAR(date);
  EXPECT_EQ(std::get<Date>(date->GetData()), Date::fromYmd(Date::today().year(), 12, 25));
  EXPECT_EQ(date->text().toStdString(), DTOC(Date::fromYmd(Date::today().year(), 12, 25)));
}

}  // namespace
}  // namespace vt
