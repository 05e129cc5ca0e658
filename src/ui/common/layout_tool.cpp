#include "ui/common/layout_tool.h"

#include <QWidget>

#include "app/debug_console.h"
#include "app/run_context.h"
#include "core/xstring.h"
#include "platform/gui/events.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "platform/gui/widgets.h"
#include "ui/common/sound_cues.h"
#include "ui/common/tool_tips.h"
#include "ui/common/window_helpers.h"

namespace vt {

namespace {

std::string pair(int a, int b) { return AllTrim(Str(a, 5)) + "," + AllTrim(Str(b, 5)); }

}  // namespace

std::vector<std::string> layoutTrace(const QWidget* oXbp) {
  const Pos p = currentPos(oXbp);
  const Size s = currentSize(oXbp);
  return {className(oXbp), "Pos:=" + pair(p.x, p.y), "Size:=" + pair(s.w, s.h)};
}

bool XBPSETPOSORSIZE(int nKey, QWidget* oXbp, bool lConfigure) {
  Pos pos = currentPos(oXbp);
  Size size = currentSize(oXbp);
  if (!runState().IsKelvo) return false;
  DEBUG(std::to_string(nKey));
  if (nKey == key::kEsc) return false;
  const bool shifted = nKey > key::kShift && (nKey & key::kShift) != 0;
  const int step = shifted ? 25 : 1;
  const int k = shifted ? nKey - key::kShift : nKey;
  switch (k) {
    case key::kUp: pos.y += step; break;
    case key::kDown: pos.y -= step; break;
    case key::kLeft: pos.x -= step; break;
    case key::kRight: pos.x += step; break;
    case key::kCtrl + key::kLeft: size.w -= step; break;
    case key::kCtrl + key::kRight: size.w += step; break;
    case key::kCtrl + key::kUp: size.h += step; break;
    case key::kCtrl + key::kDown: size.h -= step; break;
    default: return false;
  }
  setPosAndSize(oXbp, pos, size);
  if (lConfigure) oXbp->updateGeometry();
  DEBUG(layoutTrace(oXbp), "W+/B");
  TICK();
  return true;
}

bool XBPSIZER(QWidget* oXbp, bool lConfigure) {
  DEBUG(layoutTrace(oXbp), "W+/R");
  QWidget* target = oXbp;
  EventLoop loop(nullptr);
  while (runState().Debugging) {
    AppEvent e = loop.next();
    if (e.number == ev::kKeyboard) {
      if (XBPSETPOSORSIZE(static_cast<int>(e.mp1), target, lConfigure)) continue;
      if (e.mp1 == key::kEsc) break;
      EventLoop::handle(e);
    } else if ((e.number == kEnterEvent || e.number == ev::kMotion) && ISALTKEY() && e.target) {
      // The control under the pointer, pointed at with Alt alone held.
      target = e.target;
      DEBUG(className(target));
      DING();
    } else {
      EventLoop::handle(e);
    }
  }
  return false;
}

}  // namespace vt
