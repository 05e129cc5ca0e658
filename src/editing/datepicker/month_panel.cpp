/*
 * Lays out a month calendar's controls once and refills them for each month shown. buildMonthPanel
 * creates the widgets at fixed positions and returns their pointers in a MonthPanel;
 * showMonthSheet takes that struct and rewrites texts, colours, hover and clicks in place, so the
 * panel must be built first. Owners take part through two callbacks: watch receives controls
 * during building, pickable receives the days of the shown month on each refill. Both are called
 * without a test, and an empty std::function throws when called.
 */
#include "editing/datepicker/month_panel.h"

#include <QLabel>
#include <QString>

#include "platform/gui/click_static.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/hover_highlight.h"
#include "platform/gui/widgets.h"

namespace vt {

MonthPanel buildMonthPanel(QWidget* panel, const MonthPanelLook& look) {
  MonthPanel p;
  p.panel = panel;
  QWidget* captionFrame = makeStatic(panel, {5, 219}, {189, look.captionHeight}, st::kRecessedBox);
  setFrameLook(captionFrame, 13);
  p.caption = new ClickStatic(captionFrame, {1, 1}, {187, look.captionHeight - 2}, st::kText, {},
                              st::kCenter | st::kVCenter);
  p.caption->setObjectName(QString::fromStdString(look.captionName));
  setFontName(p.caption, "10.Arial Bold");
  setTextColour(p.caption, 0);
  setBackground(p.caption, 9);
  p.caption->setAutoFillBackground(true);
  p.caption->setHelpText("Click to Jump to Today's Date");
  look.watch(p.caption);

  for (int k = 1; k <= 7; ++k) {
    // The cast is unchecked and relies on makeStatic giving a QLabel for kText. Columns step by
    // 26, so k = 1 stands at x = 10 and k = 7 at x = 166, in line with the day cells.
    auto* header = static_cast<QLabel*>(
        makeStatic(panel, {26 * k - 16, 197}, {23, 21}, st::kText, weekdayName(k).substr(0, 3), st::kCenter));
    setFontName(header, "7.Arial");
    header->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    look.watch(header);
  }
  const auto rule = [&](Pos pos) {
    QWidget* r = makeStatic(panel, pos, {183, 1}, st::kText);
    setBackground(r, look.ruleColour);
    r->setAutoFillBackground(true);
    return r;
  };
  look.watch(rule({8, 193}));
  rule({8, 36});

  for (int n = 1; n <= kMonthCells; ++n) {
    // Column 1 to 7 and week 0 to 5 come from the cell number: 8 gives c = 1, r = 1 and a frame at
    // {10, 142}; 42 gives c = 7, r = 5 and {166, 42}.
    const int c = (n - 1) % 7 + 1;
    const int r = (n - 1) / 7;
    QWidget* frame = makeStatic(panel, {26 * c - 16, 167 - 25 * r}, {23, 21}, st::kText);
    setFrameLook(frame, 1);
    auto* day = new ClickStatic(frame, {3, 2}, {17, 17}, st::kText, {}, st::kCenter | st::kVCenter);
    day->setObjectName(QString::fromStdString(look.dayName) + QString::number(n));
    setFontName(day, "8.Arial Bold");
    look.watch(day);
    p.days[n - 1] = day;
  }

  const auto button = [&](Pos framePos, Size frameSize, Pos pos, Size size, const char* text, const char* font,
                          int options) {
    QWidget* frame = makeStatic(panel, framePos, frameSize, st::kText);
    setFrameLook(frame, 1);
    auto* b = new ClickStatic(frame, pos, size, st::kText, text, options);
    setFontName(b, font);
    setTextColour(b, 8);
    setHoverSense(b, {true, 12, 9});
    look.watch(b);
    return b;
  };
  // 174 and 175: the double angle quotes of the program's code page.
  p.prior = button({10, 9}, {23, 21}, {3, 3}, {17, 17}, "\xAE", "12.Arial Bold", st::kCenter | st::kVCenter);
  p.oSelectMonthButton = button({35, 9}, {80, 21}, {2, 3}, {76, 16}, "", "8.Arial Bold", st::kCenter);
  p.oSelectYearButton = button({117, 9}, {50, 21}, {2, 3}, {46, 16}, "", "8.Arial Bold", st::kCenter);
  p.next = button({169, 9}, {21, 21}, {3, 3}, {17, 17}, "\xAF", "12.Arial Bold", st::kCenter | st::kVCenter);
  for (ClickStatic* b : {p.oSelectMonthButton, p.oSelectYearButton}) b->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  return p;
}

void showMonthSheet(MonthPanel& p, const MonthSheet& sheet,
                    const std::function<void(ClickStatic* cell, int n)>& pickable) {
  const Date start = sheet.monthStart;
  setStaticText(p.caption, monthName(start.month()) + ", " + std::to_string(start.year()));
  for (int n = 1; n <= kMonthCells; ++n) {
    const MonthCell& c = sheet.cells[size_t(n - 1)];
    ClickStatic* day = p.days[n - 1];
    setStaticText(day, std::to_string(c.date.day()));
    // The frame goes back to plain before pickable runs, so an owner can give a cell another frame
    // there. A hover sense set there would not last, as it is set right afterwards.
    setFrameLook(day->parentWidget(), 1);
    setTextColour(day, c.colour);
    if (c.inMonth) {
      pickable(day, n);
      setHoverSense(day, {true, 12, c.colour == 3 ? 3 : 12});
    } else {
      // The same widget may have been a clickable day in the month shown before, so its old click
      // has to go.
      day->lbDown = nullptr;
      setHoverSense(day, {});
    }
  }
  p.prior->setHelpText(priorArrowTip(start));
  p.next->setHelpText(nextArrowTip(start));
  setStaticText(p.oSelectMonthButton, monthName(start.month()));
  setStaticText(p.oSelectYearButton, std::to_string(start.year()));
}

}  // namespace vt
