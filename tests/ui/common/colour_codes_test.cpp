// The colour code generator: colour numbers and components, the dialog's controls kept in step,
// the copy to the clipboard, Esc keeping the composed colour, and a pick from the palette.
#include "ui/common/colour_codes.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QSpinBox>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "core/qt_text.h"
#include "gui_driver.h"
#include "platform/gui/keys.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "recorded_sound.h"

namespace vt {
namespace {

TEST(ColourCodes, NumbersAndComponents) {
  EXPECT_EQ(RGB(200, 60, 25), 18431176);
  EXPECT_EQ(RGB(0, 0, 0), 16777216);
  EXPECT_EQ(RGB(255, 255, 255), 33554431);
  EXPECT_EQ(GETRGBVALS(18431176.0), (std::array<int, 3>{200, 60, 25}));
  EXPECT_EQ(GETRGBVALS(200 + 256 * 60 + 65536 * 25), (std::array<int, 3>{200, 60, 25}));  // a pixel
  EXPECT_EQ(GETRGBVALS(std::nullopt), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(GETRGBVALS(16777216.0), (std::array<int, 3>{0, 0, 0}));
}

class ColourDialog : public test::RecordedSound {
 protected:
  static std::string sampleText(QWidget* box) {
    return staticText(box->findChild<QWidget*>("oFrame2"));
  }
  static QSpinBox* spin(QWidget* box, const char* name) { return box->findChild<QSpinBox*>(name); }
};

TEST_F(ColourDialog, ComposesAndCopiesTheNumber) {
  std::string first, black;
  int barValue = -1;
  test::whenModal([&](QWidget* box) {
    first = sampleText(box);
    for (const char* name : {"oRed", "oGreen", "oBlue"}) spin(box, name)->setValue(0);
    black = sampleText(box);
    box->findChild<QScrollBar*>("oGreenBar")->setValue(7);
    barValue = spin(box, "oGreen")->value();
    box->findChild<QScrollBar*>("oGreenBar")->setValue(0);
    sound_->clear();
    test::clickButton(box, "Copy Color Code to the Clipboard and Exit");
  });
  CUSTOMCOLORS();
  EXPECT_EQ(first, "18431176");
  EXPECT_EQ(black, "16777216");
  EXPECT_EQ(barValue, 7);
  EXPECT_EQ(QApplication::clipboard()->text(), QString("16777216"));
  EXPECT_EQ(sound_->played(), (std::vector<std::string>{"Click.Wav", "Ding.Wav"}));
}

TEST_F(ColourDialog, EscKeepsTheComposedColour) {
  QApplication::clipboard()->setText("untouched");
  int green = 0, blue = 0;
  test::whenModal([&](QWidget* box) {
    green = spin(box, "oGreen")->value();
    blue = spin(box, "oBlue")->value();
    spin(box, "oRed")->setValue(10);
    test::pressKey(box, key::kEsc);
  });
  CUSTOMCOLORS();
  EXPECT_EQ(QApplication::clipboard()->text(), QString("untouched"));
  std::string again;
  test::whenModal([&](QWidget* box) {
    again = sampleText(box);
    test::pressKey(box, key::kEsc);
  });
  CUSTOMCOLORS();
  EXPECT_EQ(again, std::to_string(RGB(10, green, blue)));
}

TEST_F(ColourDialog, APickFromThePalette) {
  const QImage palette = picture(6000).toImage();
  ASSERT_FALSE(palette.isNull());
  const QPoint at(40, 50);  // from the picture's top-left corner
  const QColor expected = palette.pixelColor(at);
  std::array<int, 3> picked{};
  test::whenModal([&](QWidget* box) {
    auto* picture = box->findChild<QLabel*>("oPalette");
    QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, at);
    test::whenReady([] { return true; }, [&, box, picture] {
      QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, at);
      picked = {spin(box, "oRed")->value(), spin(box, "oGreen")->value(),
                spin(box, "oBlue")->value()};
      test::pressKey(box, key::kEsc);
    });
  });
  CUSTOMCOLORS();
  EXPECT_EQ(picked, (std::array<int, 3>{expected.red(), expected.green(), expected.blue()}));
}

}  // namespace
}  // namespace vt
