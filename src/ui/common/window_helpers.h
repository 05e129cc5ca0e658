#pragma once
// The small operations every dialog and view uses: placing windows, pressing buttons from the
// keyboard, building and testing key codes, the modifier keys, menu-item attributes, screen fonts,
// measuring text, drawing rules and marking a refused field. All run on the GUI thread.

#include <QPointer>
#include <QWidget>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"

class QObject;

namespace vt {

// Window placement, drawing and measuring.
// The position at which a window of `inner` size stands centred in `outer` (halves cut toward 0).
Pos CENTERPOS(Size inner, Size outer);
// The position at which a window of `size` stands centred over `window`'s window, kept on the
// desktop; centred on the desktop without a window shown.
Pos centredOver(const QWidget* window, Size size);
// Moves `dialog` to the centre of the desktop; clinks when it is there already. Returns false.
bool CENTERDIALOGBOX(QWidget* dialog);
// Half the width of `widget`, halves rounded away from zero.
int MIDPOINT(const QWidget* widget);
// The width in pixels of `text` written in `widget`'s font.
int GETDISPLAYLENGTH(const QWidget* widget, std::string_view text);
// A horizontal rule two pixels high (a recessed-rectangle static) at {x, y}, `width` wide.
QWidget* DRAWLINE(QWidget* parent, int x, int y, int width);
// The busy pointer on `window` and the mouse captured (on), or the arrow and the mouse released
// (off). Returns false.
bool SETBUSYCURSOR(QWidget* window, bool on = true);
// SETBUSYCURSOR for a scope: on when made, off again when the scope ends, also when an error
// leaves it, so that the mouse is never left captured.
class BusyCursor {
 public:
  explicit BusyCursor(QWidget* window);
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  QPointer<QWidget> window_;
};
// The colours of a refused field (text colour 0 on colour 3, pink) and of an accepted one (blue on
// the window colour).
void showRefused(QWidget* field);
void showAccepted(QWidget* field);
// Marks a refused field (text colour 0 on colour 3), gives it the focus, whistles and returns
// `result`, so that a field check can end with it.
bool FLASHFIELD(QWidget* field, bool result = false);
// Writes `text` at character row `row`, column `col` of MainWindow in colour number `color`,
// first padded to `width` with `fill` when a width is given.
void PRINT(int row, int col, std::string_view text, long color = 7, int width = -1,
           std::string_view fill = " ");

// Buttons, keys and events.
// Presses `button` as a click would: posts left-button down and up at {8, 8}.
void PRESSBUTTON(QWidget* button);
int ALT(std::string_view c);
int ALT(int n);
int CTRL(std::string_view c);
bool ISBUTTON(const QObject* object);
bool ISBROWSER(const QObject* object);
// The class name, at most 15 characters.
std::string OBJECTCLASS(const QObject* object);
bool ISALPHAKEY(int key = lastKey());
bool ISLASTKEY(std::initializer_list<int> keys);
template <class... K>
bool ISLASTKEY(K... keys) {
  return ISLASTKEY({static_cast<int>(keys)...});
}
// Records `event` (when given) and returns the recorded event number (0 at start).
int LASTEVENT();
int LASTEVENT(int event);
bool ISEVENT(std::initializer_list<int> events);
template <class... E>
bool ISEVENT(E... events) {
  return ISEVENT({static_cast<int>(events)...});
}
// Whether an element of `list` equals `value` exactly (texts whole, not as prefixes).
template <class List, class V>
bool ISVALUE(const List& list, const V& value) {
  for (const auto& element : list)
    if (element == value) return true;
  return false;
}
// For the mouse-wheel event: posts Up (wheel turned away from the user) or Down to `target` and
// returns true; for any other event returns false.
bool ISMOUSEWHEEL(int event, int wheelDistance, QWidget* target);

// Modifier keys: each compares the whole keyboard-state value.
bool ISSHIFTKEY(int state = keyboardState());
bool ISCTRLKEY(int state = keyboardState());
bool ISCTRLSHIFTKEY(int state = keyboardState());
bool ISALTKEY(int state = keyboardState());

// Menu-item attributes.
int CHECKITEMIF(bool condition);
int ITEMCHECK(bool condition);
int DISABLEITEMIF(bool condition);
int ENABLEITEMIF(bool condition);
int ISITEMENABLED(bool condition);
// The shortcut part of a menu caption: TAB "[" key "]" while Show_ShortCuts is on, else "".
std::string SHORTCUT(std::string_view key);
// The compound font name of screen text role `role`.
std::string SCREENFONT(int role);

}  // namespace vt
