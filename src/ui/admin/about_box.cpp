#include "ui/admin/about_box.h"

#include <QApplication>
#include <QDate>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "app/branding.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "platform/gui/click_static.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/keys.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "ui/admin/desktop_links.h"
#include "ui/admin/system_menu.h"
#include "ui/common/display.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"

namespace vt::admin {

namespace {

constexpr Size kAboutSize{520, 225};
constexpr Size kAuthorSize{164, 205};
constexpr int kOfficeRoom = 250;

// "&&" back to the one "&" a plain-text static shows.
std::string shownOnce(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') ++i;
  }
  return out;
}

std::string doubledAmpersands(std::string_view text) {
  std::string out;
  for (const char c : text) out += c == '&' ? std::string("&&") : std::string(1, c);
  return out;
}

// The short name's font: the size as a number without leading blanks, then ".Arial Bold".
std::string shortNameFont(int size) { return AllTrim(std::to_string(size)) + ".Arial Bold"; }

}  // namespace

QuickUpdateHooks& quickUpdateHooks() {
  static QuickUpdateHooks hooks;
  return hooks;
}

std::string aboutModeLine(bool novell, bool localMode) {
  const std::string dot = "\xFA";
  return dot + (novell ? " Novell Mode " : localMode ? " Local Mode " : " Shared Mode ") + dot;
}

std::string fitOfficeName(std::string_view companyName, const std::function<int(std::string_view)>& widthOf,
                          int room) {
  const std::string text = doubledAmpersands(companyName);
  for (size_t n = 20; n <= text.size(); ++n) {
    if (widthOf(std::string_view(text).substr(0, n)) + 40 > room) return RTrim(text.substr(0, n - 1)) + "...";
  }
  return text;
}

std::string makersCredit(int year) {
  return "Vantrel Software Works\nCopyright (c) " + std::to_string(year) + ". All Rights Reserved.";
}

void ABOUTBOX() {
  const Branding& b = branding();
  const RunState& run = runState();
  const std::string mode = aboutModeLine(run.lIsNovellNetwork, run.lIsLocalMode);
  QPointer<QWidget> focusBefore = QApplication::focusWidget();

  Pos pos = CENTERPOS(kAboutSize, desktopSize());
  pos.y += 4;
  QWidget* owner = QApplication::activeWindow() ? QApplication::activeWindow() : MainWindow.data();
  Dialog box(owner, pos, kAboutSize, "  About " + b.System_Name);
  box.setObjectName("AboutBox");
  box.setWindowIcon(QIcon(picture(1001)));
  setFontName(&box, "10.Arial");
  box.onClose = [&box] {
    CLICK();
    box.status = -1;
  };
  QWidget* area = box.drawingArea();

  QWidget* frame = makeStatic(area, {10, 12}, {247, 181}, st::kRaisedBox);
  auto* pictureStatic = new ClickStatic(frame, {3, 3}, {240, 175}, st::kIcon, {}, 0, 3000);
  pictureStatic->setObjectName("oPicture");
  pictureStatic->rbDown = [pictureStatic](Pos at) { SHOWSERIALNUMBER(at, 0, pictureStatic); };

  QWidget* shortName = makeStatic(area, {260, 160}, {250, 30}, st::kText, b.System_ShortName, st::kCenter | st::kVCenter);
  shortName->setObjectName("oShortName");
  setFontName(shortName, shortNameFont(b.System_ShortName_Fontsize));
  setForeground(shortName, clr::kBlue);

  QWidget* modeLine = makeStatic(area, {260, 135}, {250, 20}, st::kText, mode, st::kCenter | st::kVCenter);
  modeLine->setObjectName("oMode");
  setFontName(modeLine, "9.Arial");
  setForeground(modeLine, clr::kRed);

  QWidget* office = makeStatic(area, {260, 95}, {250, 40}, st::kText, {}, st::kCenter | st::kVCenter);
  office->setObjectName("oOffice");
  setFontName(office, "11.Arial");
  setForeground(office, clr::kDarkGreen);
  const QFontMetrics metrics(office->font());
  const std::string fitted = fitOfficeName(settings().Company_Name, [&metrics](std::string_view t) {
    return metrics.horizontalAdvance(toQt(t));
  }, kOfficeRoom);
  setStaticText(office, shownOnce(fitted));

  QWidget* rule = makeStatic(area, {270, 92}, {230, 1}, st::kText);
  rule->setAutoFillBackground(true);
  setBackground(rule, clr::kDarkGray);

  auto* credit = new ClickStatic(area, {260, 45}, {250, 40}, st::kText,
                                 makersCredit(QDate::currentDate().year()), st::kCenter | st::kVCenter);
  credit->setObjectName("oCredit");
  setFontName(credit, "10.Arial");
  credit->rbDown = [&box](Pos) {
    CLICK();
    SHOWAUTHOR(&box);
  };

  QPushButton* web = makePushButton(area, {280, 13}, {100, 28}, "~Web Site", [&box] {
    CLICK();
    OPENWEBPAGE(1);
    box.status = 1;
  });
  web->setObjectName("oWebSite");
  QPushButton* close = makePushButton(area, {392, 13}, {100, 28}, "~Close", [&box] {
    CLICK();
    box.status = 1;
  });
  close->setObjectName("oClose");

  QTimer::singleShot(0, close, [close] { close->setFocus(); });
  box.exec([&](AppEvent& e) {
    if (e.number == ev::kKeyboard) {
      const long k = e.mp1;
      if (k == key::kEsc) {
        box.status = 1;
        return;
      }
      if (k == 'c' || k == 'C') return PRESSBUTTON(close);
      if (k == 'w' || k == 'W') return PRESSBUTTON(web);
      if (k == key::kCtrl + key::kShift + key::fKey(3)) {
        if (auto& send = quickUpdateHooks().send) send(&box);
        return;
      }
      if (k == key::kCtrl + key::kShift + key::fKey(4)) {
        // Applying an update changes days and clients: a view-only user only looks.
        if (settings().IsViewOnly) {
          CLINK();
          return;
        }
        if (auto& apply = quickUpdateHooks().apply) apply(&box);
        return;
      }
    }
    EventLoop::handle(e);
  });
  if (focusBefore) giveFocus(focusBefore);
}

void SHOWAUTHOR(QWidget* parent) {
  QPointer<QWidget> focusBefore = QApplication::focusWidget();
  Pos pos = CENTERPOS(kAuthorSize, desktopSize());
  pos.x += 200;
  pos.y += 70;
  Dialog window(parent, pos, kAuthorSize, "  The Makers");
  window.setObjectName("AuthorWindow");
  window.setWindowIcon(QIcon(picture(1000)));
  window.setFixedSize(window.size());
  window.onClose = [&window] {
    CLICK();
    window.status = -1;
  };
  QWidget* frame = makeStatic(window.drawingArea(), {3, 3}, {150, 171}, st::kRaisedBox);
  auto* photo = new ClickStatic(frame, {3, 3}, {144, 165}, st::kIcon, {}, 0, 9999);
  photo->setObjectName("oAuthorPicture");
  photo->rbDown = [photo](Pos) {
    CLICK();
    photo->setPicture(photo->picture() == 9999 ? 9998 : 9999);
  };
  DING();
  window.exec();
  if (focusBefore) giveFocus(focusBefore);
}

}  // namespace vt::admin
