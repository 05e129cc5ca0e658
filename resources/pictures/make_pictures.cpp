// Draws the program's own pictures (icons, bitmaps) and pointers as PNG files. Not part of the
// build; run it again after changing a drawing:
//   g++ -std=c++20 -fPIC make_pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/mp
//   QT_QPA_PLATFORM=offscreen /tmp/mp <resources folder>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <QtMath>
#include <cmath>

static QString gRoot;

static QImage canvas(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  return img;
}

static void save(const QImage& img, const QString& folder, int number) {
  img.save(QStringLiteral("%1/%2/%3.png").arg(gRoot, folder).arg(number));
}

static void glyph(QPainter& p, const QRectF& r, const QString& text, QColor color, int size) {
  QFont f("Liberation Sans", size, QFont::Bold);
  p.setFont(f);
  p.setPen(color);
  p.drawText(r, Qt::AlignCenter, text);
}

// A round badge with a glyph: information, question, alert.
static QImage badge(QColor fill, const QString& text, int size = 48) {
  QImage img = canvas(size, size);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(fill.darker(150), 2));
  p.setBrush(fill);
  p.drawEllipse(QRectF(2, 2, size - 4, size - 4));
  glyph(p, QRectF(0, 0, size, size), text, Qt::white, size / 2);
  return img;
}

static QImage warning(int size = 48) {
  QImage img = canvas(size, size);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QPolygonF tri({QPointF(size / 2.0, 3), QPointF(size - 3, size - 4), QPointF(3, size - 4)});
  p.setPen(QPen(QColor(120, 90, 0), 2));
  p.setBrush(QColor(250, 200, 30));
  p.drawPolygon(tri);
  glyph(p, QRectF(0, 8, size, size - 8), "!", Qt::black, size / 2 - 4);
  return img;
}

// The databases: a stack of three discs, for the maintenance window and its notices (a notice,
// not a question).
static QImage databases(int size = 48) {
  QImage img = canvas(size, size);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor body(40, 130, 110), top(120, 200, 180), edge = body.darker(160);
  const double left = 8, right = size - 8, rim = 6;
  const double y0 = 8, y1 = size - 8;
  QPainterPath side;
  side.moveTo(left, y0);
  side.lineTo(left, y1);
  side.arcTo(QRectF(left, y1 - rim, right - left, 2 * rim), 180, 180);
  side.lineTo(right, y0);
  side.closeSubpath();
  p.setPen(QPen(edge, 2));
  p.setBrush(body);
  p.drawPath(side);
  // The seams between the discs.
  p.setBrush(Qt::NoBrush);
  for (int i = 1; i <= 2; ++i) {
    const double y = y0 + (y1 - y0) * i / 3.0;
    p.drawArc(QRectF(left, y - rim, right - left, 2 * rim), 180 * 16, 180 * 16);
  }
  p.setBrush(top);
  p.drawEllipse(QRectF(left, y0 - rim, right - left, 2 * rim));
  return img;
}

static QImage stopSign(int size = 48) {
  QImage img = canvas(size, size);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QPolygonF oct;
  for (int i = 0; i < 8; ++i) {
    double a = qDegreesToRadians(22.5 + 45.0 * i);
    oct << QPointF(size / 2.0 + (size / 2.0 - 2) * std::cos(a), size / 2.0 + (size / 2.0 - 2) * std::sin(a));
  }
  p.setPen(QPen(Qt::white, 2));
  p.setBrush(QColor(200, 20, 20));
  p.drawPolygon(oct);
  glyph(p, QRectF(0, 0, size, size), "STOP", Qt::white, size / 6);
  return img;
}

static QImage calendarPage(int w, int h, bool grid) {
  QImage img = canvas(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(1, 3, w - 2, h - 4), 3, 3);
  p.setBrush(QColor(30, 80, 170));
  p.drawRect(QRectF(1, 3, w - 2, h / 4.0));
  if (grid) {
    p.setPen(QColor(150, 150, 150));
    for (int i = 1; i < 4; ++i) p.drawLine(QPointF(w * i / 4.0, h / 4.0 + 4), QPointF(w * i / 4.0, h - 3));
    for (int i = 1; i < 3; ++i) p.drawLine(QPointF(3, h / 4.0 + 3 + (h * 0.75 - 6) * i / 3), QPointF(w - 3, h / 4.0 + 3 + (h * 0.75 - 6) * i / 3));
  }
  return img;
}

static QImage notes(bool written) {
  QImage img = canvas(48, 48);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(120, 110, 60), 1));
  p.setBrush(QColor(255, 245, 170));
  p.drawRect(QRectF(8, 4, 32, 40));
  if (written) {
    p.setPen(QPen(QColor(40, 40, 120), 2));
    for (int y = 12; y < 40; y += 6) p.drawLine(12, y, 36 - (y % 12), y);
  }
  return img;
}

static QImage printer(int frame) {
  QImage img = canvas(32, 32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The page comes out a little further in each frame.
  int out = 2 + frame * 2;
  p.setPen(QColor(80, 80, 80));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(9, 4, 14, 10));
  p.setBrush(QColor(90, 90, 100));
  p.drawRoundedRect(QRectF(2, 12, 28, 12), 2, 2);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(9, 20, 14, std::min(out, 11)));
  p.setBrush(QColor(40, 200, 40));
  p.drawEllipse(QRectF(24, 15, 3, 3));
  return img;
}

static QImage hourglass(int size, double angle) {
  QImage img = canvas(size, size);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(size / 2.0, size / 2.0);
  p.rotate(angle);
  double s = size / 2.0 - 3;
  p.setPen(QPen(QColor(90, 60, 20), 2));
  p.drawLine(QPointF(-s * 0.7, -s), QPointF(s * 0.7, -s));
  p.drawLine(QPointF(-s * 0.7, s), QPointF(s * 0.7, s));
  QPainterPath glass;
  glass.moveTo(-s * 0.55, -s);
  glass.lineTo(s * 0.55, -s);
  glass.lineTo(s * 0.08, 0);
  glass.lineTo(s * 0.55, s);
  glass.lineTo(-s * 0.55, s);
  glass.lineTo(-s * 0.08, 0);
  glass.closeSubpath();
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(QColor(220, 235, 250));
  p.drawPath(glass);
  p.setBrush(QColor(230, 190, 90));
  p.setPen(Qt::NoPen);
  p.drawPolygon(QPolygonF({QPointF(-s * 0.4, s), QPointF(s * 0.4, s), QPointF(0, s * 0.4)}));
  return img;
}

static QImage panel(QColor fill, const QString& text) {
  QImage img = canvas(80, 84);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, 84);
  g.setColorAt(0, fill.lighter(140));
  g.setColorAt(1, fill);
  p.setPen(QPen(fill.darker(160), 2));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(2, 2, 76, 80), 8, 8);
  glyph(p, QRectF(0, 0, 80, 84), text, Qt::white, 30);
  return img;
}

// A banner across a dialog's top: a colour band with a caption.
static QImage banner(int w, int h, QColor fill, const QString& text) {
  QImage img = canvas(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, w, 0);
  g.setColorAt(0, fill.lighter(150));
  g.setColorAt(1, fill);
  p.setPen(QPen(fill.darker(160), 2));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 10, 10);
  glyph(p, QRectF(0, 0, w, h), text, Qt::white, 20);
  return img;
}

static QImage splash() {
  QImage img(240, 175, QImage::Format_ARGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, 175);
  g.setColorAt(0, QColor(40, 90, 170));
  g.setColorAt(1, QColor(20, 40, 90));
  p.fillRect(img.rect(), g);
  p.drawImage(QPointF(20, 40), calendarPage(90, 96, true));
  QFont f("Liberation Sans", 22, QFont::Bold);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRectF(110, 50, 125, 40), Qt::AlignCenter, "Vantrel");
  QFont small("Liberation Sans", 9);
  p.setFont(small);
  p.drawText(QRectF(110, 90, 125, 40), Qt::AlignCenter | Qt::TextWordWrap, "Appointments for the office");
  return img;
}

static QImage honeycomb() {
  QImage img(140, 140, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  const double r = 9;
  const double w = std::sqrt(3.0) * r;
  for (int row = 0; row < 11; ++row) {
    for (int col = 0; col < 9; ++col) {
      double cx = 8 + col * w + (row % 2) * w / 2;
      double cy = 8 + row * 1.5 * r;
      double dx = cx - 70, dy = cy - 70;
      double dist = std::min(1.0, std::sqrt(dx * dx + dy * dy) / 75.0);
      double hue = std::fmod(std::atan2(dy, dx) / (2 * M_PI) + 1.0, 1.0);
      QColor c = QColor::fromHsvF(float(hue), float(dist), float(1.0 - 0.15 * (row % 3)));
      QPolygonF hex;
      for (int i = 0; i < 6; ++i) {
        double a = qDegreesToRadians(60.0 * i + 30);
        hex << QPointF(cx + r * std::cos(a), cy + r * std::sin(a));
      }
      p.setPen(QColor(90, 90, 90));
      p.setBrush(c);
      p.drawPolygon(hex);
    }
  }
  return img;
}

// An open appointment book: two ruled pages with times down the margin and a few bookings.
static QImage openBook() {
  QImage img(240, 175, QImage::Format_ARGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(90, 50, 20), 2));
  p.setBrush(QColor(120, 70, 30));
  p.drawRoundedRect(QRectF(6, 14, 228, 154), 6, 6);  // the cover behind the pages
  const QColor paper(252, 250, 240);
  for (int side = 0; side < 2; ++side) {
    const double x = side == 0 ? 14 : 122;
    QPainterPath page;
    page.moveTo(x, 12);
    page.cubicTo(x + 35, side == 0 ? 4 : 20, x + 70, side == 0 ? 20 : 4, x + 104, 12);
    page.lineTo(x + 104, 158);
    page.cubicTo(x + 70, side == 0 ? 166 : 150, x + 35, side == 0 ? 150 : 166, x, 158);
    page.closeSubpath();
    p.setPen(QPen(QColor(150, 140, 120), 1));
    p.setBrush(paper);
    p.drawPath(page);
    QFont f("Liberation Sans", 6);
    p.setFont(f);
    for (int row = 0; row < 9; ++row) {
      const double y = 34 + row * 14;
      p.setPen(QPen(QColor(170, 190, 220), 1));
      p.drawLine(QPointF(x + 6, y), QPointF(x + 98, y));
      p.setPen(QColor(120, 120, 120));
      p.drawText(QRectF(x + 6, y - 12, 20, 12), Qt::AlignLeft | Qt::AlignBottom,
                 QString::number(side == 0 ? 8 + row : (row + 4) % 12 + 1));
    }
    p.setPen(Qt::NoPen);
    const QColor marks[] = {QColor(80, 140, 220), QColor(230, 150, 60), QColor(90, 170, 90)};
    const int rows[] = {side == 0 ? 1 : 0, side == 0 ? 4 : 3, side == 0 ? 6 : 7};
    for (int i = 0; i < 3; ++i) {
      p.setBrush(marks[i]);
      p.drawRoundedRect(QRectF(x + 26, 24 + rows[i] * 14, 62 - i * 8, 9), 2, 2);
    }
  }
  p.setPen(QPen(QColor(90, 50, 20), 2));
  p.drawLine(QPointF(120, 10), QPointF(120, 162));  // the spine
  p.setBrush(QColor(200, 40, 40));
  p.setPen(Qt::NoPen);
  p.drawRect(QRectF(186, 4, 8, 30));  // a ribbon marker
  return img;
}

// A sheet of mailing labels, three columns of ten, pale enough for the sheet number over it.
static QImage labelSheet(int w = 54, int h = 68) {
  QImage img = canvas(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(150, 150, 150), 1));
  p.setBrush(QColor(255, 255, 252));
  p.drawRect(QRectF(1.5, 1.5, w - 5, h - 5));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 40));
  p.drawRect(QRectF(w - 3, 4, 2, h - 5));  // the shadow
  p.drawRect(QRectF(4, h - 3, w - 5, 2));
  const double cellW = (w - 11) / 3.0, cellH = (h - 12) / 10.0;
  p.setBrush(QColor(214, 228, 246));
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 10; ++r)
      p.drawRoundedRect(QRectF(4.5 + c * cellW, 4.5 + r * cellH, cellW - 1.5, cellH - 1.5), 1, 1);
  return img;
}

// The to-do button's picture while the list holds items: the empty list's sheet (1023) with a
// red dot in its lower-right corner.
static QImage toDoWithItems() {
  QImage img = QImage(QStringLiteral("%1/pictures/1023.png").arg(gRoot)).convertToFormat(QImage::Format_ARGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::white, 1.5));
  p.setBrush(QColor(210, 30, 30));
  p.drawEllipse(QRectF(img.width() - 13.5, img.height() - 13.5, 12, 12));
  return img;
}

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  gRoot = argc > 1 ? QString(argv[1]) : QStringLiteral(".");
  save(calendarPage(32, 32, true), "pictures", 1000);
  save(badge(QColor(40, 100, 200), "i"), "pictures", 1004);
  save(databases(), "pictures", 1014);
  save(warning(), "pictures", 1018);
  save(notes(true), "pictures", 1200);
  save(notes(false), "pictures", 1250);
  save(badge(QColor(200, 40, 40), "!"), "pictures", 1777);
  save(stopSign(), "pictures", 1888);
  for (int i = 1; i <= 9; ++i) save(printer(i), "pictures", 2000 + i);
  save(splash(), "pictures", 3000);
  const struct {
    QColor color;
    const char* text;
  } panels[] = {
      {QColor(30, 120, 60), "?"},  {QColor(200, 60, 40), "!"},  {QColor(40, 90, 180), "i"},
      {QColor(120, 60, 160), "?"}, {QColor(200, 140, 20), "!"}, {QColor(30, 130, 140), "\u2713"},
      {QColor(90, 90, 90), "\u2709"}, {QColor(160, 40, 90), "\u2605"}, {QColor(40, 120, 200), "\u260E"},
      {QColor(100, 140, 40), "\u263A"}, {QColor(180, 80, 30), "\u231A"}, {QColor(60, 60, 140), "\u2691"},
      {QColor(150, 30, 30), "\u2716"}, {QColor(30, 90, 60), "\u270E"}, {QColor(170, 120, 30), "\u2691"},
  };
  for (int i = 0; i < 15; ++i) save(panel(panels[i].color, panels[i].text), "pictures", 3001 + i);
  save(labelSheet(), "pictures", 3005);  // the mailing-label run's sheet counter
  save(panel(QColor(40, 120, 110), "\u21E9"), "pictures", 5100);  // the export dialogs
  save(openBook(), "pictures", 3400);
  save(panel(QColor(40, 110, 150), "\u2193"), "pictures", 5000);  // the backup window
  save(badge(QColor(30, 120, 160), "\u2192", 40), "pictures", 1020);  // the calendar exchange file
  save(banner(280, 90, QColor(30, 100, 70), "Claim Submission"), "pictures", 3020);  // the claim dialog
  save(toDoWithItems(), "pictures", 1024);
  save(honeycomb(), "pictures", 6000);
  for (int i = 0; i < 15; ++i) save(hourglass(32, i * 360.0 / 15), "pictures", 3201 + i);
  save(hourglass(32, 0), "pointers", 2004);
  const int frames[] = {2301, 2302, 2303, 2304, 2305, 2306, 2308, 2310, 2311};
  for (int i = 0; i < 9; ++i) save(hourglass(32, i * 20.0), "pointers", frames[i]);
  return 0;
}
