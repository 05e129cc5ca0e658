// The compiled-in pictures and pointers against their PNG files, and the menu bar's deferred
// extension arrow.
#include <QApplication>
#include <QColorSpace>
#include <QDir>
#include <QImage>
#include <QMenuBar>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

#include "platform/gui/deferred_icons.h"
#include "platform/gui/resources.h"
#include "scratch_folder.h"

namespace vt {
namespace {

// A pixmap's pixels as 32-bit premultiplied colours, whatever format it holds them in (and
// without the colour space a PNG file names, which drawing does not use and the compiled-in
// pictures do not keep).
QImage pixelsOf(const QPixmap& pixmap) {
  QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  image.setColorSpace(QColorSpace());
  return image;
}

TEST(Pictures, EveryPictureAndPointerIsItsPngFilePixelForPixel) {
  int compared = 0;
  for (const char* folder : {"pictures", "pointers"}) {
    const QDir dir(QString::fromStdString((test::sourceDir() / "resources" / folder).string()));
    for (const QString& file : dir.entryList({"*.png"}, QDir::Files)) {
      const int number = file.section('.', 0, 0).toInt();
      QPixmap expected;  // as the program read its pictures before they were compiled in
      expected.load(dir.filePath(file));
      ASSERT_FALSE(expected.isNull()) << file.toStdString();
      if (QString(folder) == "pictures") {
        EXPECT_TRUE(hasPicture(number)) << number;
        EXPECT_EQ(pixelsOf(picture(number)), pixelsOf(expected)) << number;
      } else {
        const QCursor cursor = pointer(number);
        EXPECT_EQ(pixelsOf(cursor.pixmap()), pixelsOf(expected)) << "pointer " << number;
        EXPECT_EQ(cursor.hotSpot(), QPoint(expected.width() / 2, expected.height() / 2)) << number;
      }
      ++compared;
    }
  }
  EXPECT_GT(compared, 50);
  // A number without a picture: an empty one, and the standard pointers.
  EXPECT_FALSE(hasPicture(4242));
  EXPECT_TRUE(picture(4242).isNull());
  EXPECT_EQ(pointer(4242).shape(), Qt::ArrowCursor);
}

TEST(Pictures, APainterOnAPictureLeavesTheCompiledInPixelsAlone) {
  QPixmap first = picture(3000);
  ASSERT_FALSE(first.isNull());
  const QImage before = pixelsOf(first);
  first.fill(Qt::red);
  EXPECT_EQ(pixelsOf(picture(3000)), before);
}

TEST(DeferredIcons, TheMenuBarsExtensionArrowIsTheStylesOwnAndNothingElseChanges) {
  std::unique_ptr<QStyle> plain(QStyleFactory::create(QApplication::style()->name()));
  ASSERT_TRUE(plain);
  const QImage arrow = plain->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16).toImage();
  const QPalette palette = QApplication::palette();
  deferToolBarExtensionIcons();
  deferToolBarExtensionIcons();  // once is enough: a second call changes nothing
  EXPECT_EQ(QApplication::palette(), palette);
  QMenuBar bar;
  QToolButton* extension = bar.findChild<QToolButton*>();
  ASSERT_NE(extension, nullptr);
  EXPECT_FALSE(extension->icon().isNull());
  EXPECT_EQ(extension->icon().pixmap(16).toImage(), arrow);
  // The other icons come from the style as before.
  EXPECT_EQ(QApplication::style()->standardIcon(QStyle::SP_DialogOkButton).pixmap(16).toImage(),
            plain->standardIcon(QStyle::SP_DialogOkButton).pixmap(16).toImage());
}

}  // namespace
}  // namespace vt
