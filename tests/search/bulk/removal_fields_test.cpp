// The removal dialog's date checks, heading and question, without widgets.

#include "search/bulk/removal_fields.h"

#include <gtest/gtest.h>

#include "app/settings.h"

namespace vt::test {
namespace {

class RemovalFieldsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const Settings defaults;
    installSettings(defaults);
    setDateFormat({DateFormat::Order::MonthFirst, true, '/'});
    for (PictureFieldModel* f : {&from, &to}) {
      f->DataType = 'D';
      f->SetPicture("99/99/9999");
      f->Create();
    }
    form.from = &from;
    form.to = &to;
    form.today = Date::fromYmd(2009, 3, 10);
    form.fromCargo = Date::fromYmd(2009, 1, 5);
    from.SetData(form.fromCargo);
  }
  void TearDown() override { setDateFormat(DateFormat::american()); }
  static std::string shown(PictureFieldModel& f) { return DTOS(fieldDate(f)); }

  PictureFieldModel from, to;
  RemovalFields form;
};

TEST_F(RemovalFieldsTest, FromAndToChecks) {
  // An emptied From is refused: pink, focus back, whistle, the remembered date back.
  from.SetText("  /  /    ");
  EXPECT_FALSE(FIELDVALID("oFromDate", from, form));
  EXPECT_EQ(std::make_pair(form.foreground, form.background), std::make_pair(0, 3));
  EXPECT_TRUE(form.takeFocusBack);
  EXPECT_EQ(form.cue, "Whistle");
  EXPECT_EQ(shown(from), "20090105");

  // Month and day alone take this year; an accepted From goes into the To field.
  from.SetText("12/05/    ");
  EXPECT_TRUE(FIELDVALID("oFromDate", from, form));
  EXPECT_EQ(shown(from), "20091205");
  EXPECT_EQ(shown(to), "20091205");
  EXPECT_EQ(std::make_pair(form.foreground, form.background), std::make_pair(1, 0));
  EXPECT_EQ(form.cue, "");

  // A To before the From: the From takes it, the To the remembered From date, a clink.
  form.fromCargo = Date::fromYmd(2009, 12, 5);
  to.SetText("11/30/2009");
  EXPECT_TRUE(FIELDVALID("oToDate", to, form));
  EXPECT_EQ(shown(from), "20091130");
  EXPECT_EQ(shown(to), "20091205");
  EXPECT_EQ(form.fromCargo, Date::fromYmd(2009, 11, 30));
  EXPECT_EQ(form.cue, "Clink");

  // An emptied To is accepted (no end), and the From's cargo follows the From field.
  to.SetText("  /  /    ");
  int numLock = 0;
  form.numLockBack = [&] { ++numLock; };
  to.AutoNumLock = true;
  EXPECT_TRUE(FIELDVALID("oToDate", to, form));
  EXPECT_TRUE(fieldDate(to).isEmpty());
  EXPECT_EQ(numLock, 1);
  EXPECT_EQ(form.fromCargo, Date::fromYmd(2009, 11, 30));
}

TEST_F(RemovalFieldsTest, HeadingAndQuestion) {
  const std::string person = removalHeading(1, "John Smith", "");
  EXPECT_EQ(person, "Clear All Appointments for\r\nProfessional John Smith\r\n");
  EXPECT_EQ(removalQuestion(person, Date::fromYmd(2009, 1, 5), Date::fromYmd(2009, 1, 9)),
            "Are You Sure You Want To\r\nClear All Appointments for\r\nProfessional John Smith\r\n\r\n"
            "From 01/05/2009 to 01/09/2009?");
  const std::string client = removalHeading(2, "Sam Smith", "John Smith");
  EXPECT_EQ(client, "Clear All Appointments for\r\nSam Smith with John Smith");
  EXPECT_EQ(removalQuestion(client, Date::fromYmd(2009, 1, 5), Date()),
            "Are You Sure You Want To\r\nClear All Appointments for\r\nSam Smith with John Smith\r\n"
            "On and After 01/05/2009?");
  // An office that shows two-digit years is asked with four all the same, as the purge asks.
  setDateFormat(DateFormat::american());
  EXPECT_EQ(removalQuestion(client, Date::fromYmd(1951, 1, 1), Date::fromYmd(2051, 12, 31)),
            "Are You Sure You Want To\r\nClear All Appointments for\r\nSam Smith with John Smith\r\n"
            "From 01/01/1951 to 12/31/2051?");
}

}  // namespace
}  // namespace vt::test
