// The About box and the author window: the office name's fit, what the box shows, its keys and
// buttons, the quick-update keys over the open box, and the author picture's right clicks.
#include "ui/admin/about_box.h"

#include <QFontMetrics>
#include <QList>
#include <QDate>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include "app/branding.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "core/qt_text.h"
#include "gui_driver.h"
#include "platform/gui/events.h"
#include "platform/gui/fonts.h"
#include "platform/gui/keys.h"
#include "platform/gui/widgets.h"
#include "platform/os/sound_output.h"
#include "platform/gui/click_static.h"
#include "ui/admin/desktop_links.h"
#include "ui/common/common_services.h"

namespace vt {
namespace {

using admin::fitOfficeName;

// Runs `act` once `ready` holds, or after four seconds when it never does (so that a fault shows
// as a failed expectation, not as a window left open).
void afterwards(std::function<bool()> ready, std::function<void()> act) {
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  test::whenReady([ready, clock] { return ready() || clock->elapsed() > 4000; }, std::move(act), 10000);
}

TEST(AboutBoxFit, NamesAreCutOnlyWhereTheyDoNotFit) {
  auto tenEach = [](std::string_view t) { return int(t.size()) * 10; };
  struct Case {
    std::string name, shown;
  } cases[] = {
      {"Nineteen Characters", "Nineteen Characters"},          // 19 characters are never measured
      {std::string(21, 'x'), std::string(21, 'x')},            // 210 + 40 fits the 250
      {std::string(30, 'x'), std::string(21, 'x') + "..."},     // 22 do not: cut to 21
      {"Smith & Jones Family Dental", "Smith && Jones Family..."},  // "&" counts twice
      {"Nineteen Characters   and more", "Nineteen Characters..."},  // blanks before the dots go
  };
  for (const Case& c : cases) EXPECT_EQ(fitOfficeName(c.name, tenEach), c.shown) << c.name;

  // In the box's own font a long name ends in dots and leaves 40 pixels to spare.
  const QFontMetrics metrics(*fontFromName("11.Arial"));
  auto real = [&metrics](std::string_view t) { return metrics.horizontalAdvance(toQt(t)); };
  const std::string fitted = fitOfficeName("The Northern Valley Physiotherapy and Sports Medicine Clinic", real);
  ASSERT_TRUE(fitted.ends_with("..."));
  const std::string kept = fitted.substr(0, fitted.size() - 3);
  EXPECT_GE(kept.size(), 19u);
  EXPECT_LE(real(kept) + 40, 250);
  EXPECT_EQ(admin::aboutModeLine(true, true), "\xFA Novell Mode \xFA");
  EXPECT_EQ(admin::aboutModeLine(false, true), "\xFA Local Mode \xFA");
  EXPECT_EQ(admin::aboutModeLine(false, false), "\xFA Shared Mode \xFA");
}

class AboutBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installCommonServices(std::make_shared<RecordingSoundOutput>());
    Settings s;
    s.Company_Name = "Smith & Jones";
    installSettings(s);
    Branding b;
    b.System_WebPage = "https://vantrel.example/start";
    installBranding(b);
    runState().lIsNovellNetwork = false;
    runState().lIsLocalMode = true;
    admin::linkOpener() = [this](const std::string& target) {
      opened.push_back(target);
      return taken;
    };
    admin::quickUpdateHooks() = {[this](QWidget* p) { hooks.push_back("send" + std::string(p->isVisible() ? " open" : "")); },
                                 [this](QWidget* p) { hooks.push_back("apply" + std::string(p->isVisible() ? " open" : "")); }};
  }
  void TearDown() override {
    admin::quickUpdateHooks() = {};
    admin::linkOpener() = savedOpener;
    uninstallCommonServices();
  }
  std::function<bool(const std::string&)> savedOpener = admin::linkOpener();
  bool taken = true;  // whether the opener takes what it is given

  std::vector<std::string> opened, hooks;
};

TEST_F(AboutBoxTest, ShowsTheNamesAndClosesOnItsKeys) {
  for (const int k : {int('c'), int('C'), key::kEsc}) {
    std::string office, mode, title, credit;
    bool closeHasFocus = false;
    test::whenModal([&](QWidget* box) {
      title = fromQt(box->windowTitle());
      office = staticText(box->findChild<QWidget*>("oOffice"));
      mode = staticText(box->findChild<QWidget*>("oMode"));
      credit = staticText(box->findChild<QWidget*>("oCredit"));
      QPointer<QWidget> close = box->findChild<QWidget*>("oClose");
      afterwards([close] { return close && close->hasFocus(); }, [&, box, close] {
        closeHasFocus = close && close->hasFocus();
        test::pressKey(box, k);
      });
    });
    admin::ABOUTBOX();
    EXPECT_EQ(title, "  About Vantrel Appointment Manager");
    EXPECT_EQ(office, "Smith & Jones");
    EXPECT_EQ(mode, "\xFA Local Mode \xFA");
    EXPECT_TRUE(closeHasFocus);
    EXPECT_EQ(credit, "Vantrel Software Works\nCopyright (c) " + std::to_string(QDate::currentDate().year()) +
                          ". All Rights Reserved.");
  }
  EXPECT_TRUE(opened.empty());
}

TEST_F(AboutBoxTest, WebSiteKeyOpensThePageAndQuickUpdateKeysKeepTheBoxOpen) {
  test::whenModal([&](QWidget* box) {
    test::pressKey(box, key::kCtrl + key::kShift + key::fKey(3));
    test::pressKey(box, key::kCtrl + key::kShift + key::fKey(4));
    test::pressKey(box, 'w');
  });
  admin::ABOUTBOX();
  EXPECT_EQ(hooks, (std::vector<std::string>{"send open", "apply open"}));
  EXPECT_EQ(opened, std::vector<std::string>{"https://vantrel.example/start"});
}

// Applying an update file changes the schedule and the clients: a view-only user gets a clink.
TEST_F(AboutBoxTest, AViewOnlyUserCannotApplyAQuickUpdate) {
  Settings s = settings();
  s.IsViewOnly = true;
  installSettings(s);
  auto sounds = std::make_shared<RecordingSoundOutput>();
  installCommonServices(sounds);
  bool openAfterwards = false;
  test::whenModal([&](QWidget* box) {
    test::pressKey(box, key::kCtrl + key::kShift + key::fKey(4));
    openAfterwards = box->isVisible() && QApplication::activeModalWidget() == box;
    test::pressKey(box, key::kCtrl + key::kShift + key::fKey(3));
    test::pressKey(box, key::kEsc);
  });
  admin::ABOUTBOX();
  EXPECT_EQ(hooks, std::vector<std::string>{"send open"});  // looking at the data is still allowed
  EXPECT_TRUE(openAfterwards);
  bool clinked = false;
  for (const auto& e : sounds->entries()) clinked = clinked || e.file.contains("Update.Wav", Qt::CaseInsensitive);
  EXPECT_TRUE(clinked);
}

TEST_F(AboutBoxTest, CreditOpensTheAuthorWindowWhosePictureSwitchesOnRightClicks) {
  std::vector<int> pictures;
  std::string authorTitle;
  bool ownedByBox = false, boxStillOpen = false;
  test::whenModal([&](QWidget* box) {
    test::whenModal([&, box](QWidget* author) {
      authorTitle = fromQt(author->windowTitle());
      ownedByBox = author->parentWidget() == box;
      auto* photo = author->findChild<ClickStatic*>("oAuthorPicture");
      ASSERT_NE(photo, nullptr);
      pictures.push_back(photo->picture());
      // Each right click is seen once the program's loop has handled it; the window closes
      // after the second whether or not the picture changed, so a fault cannot hang the test.
      QPointer<QWidget> window(author);
      QPointer<ClickStatic> pic(photo);
      auto changed = [pic, &pictures] { return !pic || pic->picture() != pictures.back(); };
      QTest::mouseClick(photo, Qt::RightButton);
      afterwards(changed, [&, pic, window, box, changed] {
        pictures.push_back(pic->picture());
        QTest::mouseClick(pic, Qt::RightButton);
        afterwards(changed, [&, pic, window, box] {
          pictures.push_back(pic->picture());
          window->close();
          afterwards([window] { return !window || !window->isVisible(); }, [&, box] {
            boxStillOpen = box->isVisible();
            test::pressKey(box, key::kEsc);
          });
        });
      });
    });
    auto* credit = box->findChild<ClickStatic*>("oCredit");
    ASSERT_NE(credit, nullptr);
    QTest::mouseClick(credit, Qt::RightButton);
  });
  admin::ABOUTBOX();
  EXPECT_EQ(authorTitle, "  The Makers");
  EXPECT_TRUE(ownedByBox);
  EXPECT_EQ(pictures, (std::vector<int>{9999, 9998, 9999}));
  EXPECT_TRUE(boxStillOpen);
}

}  // namespace
}  // namespace vt
