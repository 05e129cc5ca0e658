#pragma once
// What a read over a window needs of its windows and controls, whoever made them: the callback
// slots the program reads and replaces, class and member tests by name, the control tree, tab
// stops, visibility, frame and modal states, data links, tab pages, and the standard message box.
//
// Callback slots. Every window, control and tab page has six named slots, each holding a callable
// or nothing: close, setInputFocus, setDisplayFocus, killDisplayFocus, keyboard and tabActivate.
// The layer's one event filter calls them: a key press calls the keyboard slot (which may keep
// the key from the control), a control or window receiving the input focus its setInputFocus
// slot, a window becoming the active window its setDisplayFocus slot and ceasing to be it its
// killDisplayFocus slot, a close request its close slot (the window then stays unless the callable
// closes it), and the user bringing a tab page to the front that page's tabActivate slot. A
// Dialog's close slot is its onClose.
//
// Class names compare without regard to case, and a widget the layer did not make answers for the
// control class its Qt class stands for (a QLineEdit is an "XbpSLE", a QListWidget an
// "XbpListBox").

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "platform/gui/geometry.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;

namespace vt {

enum class CallbackSlot { Close = 1, SetInputFocus, SetDisplayFocus, KillDisplayFocus, Keyboard, TabActivate };
inline constexpr int kCallbackSlotCount = 6;

// A slot's callable gets the two message parameters (the key code for the keyboard slot) and the
// object. Its answer counts for the keyboard slot only: true keeps the key from the control's own
// handling.
using SlotCallback = std::function<bool(long mp1, long mp2, QWidget* self)>;

SlotCallback callbackSlot(QWidget* object, CallbackSlot slot);
// An empty callable empties the slot.
void setCallbackSlot(QWidget* object, CallbackSlot slot, SlotCallback callback);

// ---- class and member tests ----

// Whether the object is of the control class `name` or of a class derived from it ("XbpSLE" for
// every single-line edit, "XbpDialog" for a Dialog); a Qt class name answers too.
bool isDerivedFrom(const QObject* object, std::string_view name);
// Whether the object has the member `name`: "dataLink" for the controls that edit a value
// (single- and multi-line edits, list and combo boxes, check and radio buttons, spin buttons),
// "tabStop" for every control (not for windows and the parts Qt builds inside a control), and
// whatever members a class declared for itself.
bool hasMember(const QObject* object, std::string_view name);
void declareMember(QObject* object, const char* name);

// ---- the control tree ----

// The control's child controls in the order they were made (windows and pop-ups excluded).
std::vector<QWidget*> childList(const QWidget* control);
// The parent object (nullptr for a window).
QWidget* parentOf(const QWidget* control);
// Whether the control is shown, or will be once its window shows (it was not hidden).
bool isShown(const QWidget* control);
// A tab page comes to the front of its tab widget; any other control is raised above its
// siblings.
void toFront(QWidget* control);

// A control with a tab stop takes part in the keyboard's focus order; the layer keeps the flag
// apart from Qt's focus policy, so a control that is no tab stop still takes a click.
bool tabStop(const QWidget* control);
void setTabStop(QWidget* control, bool on);

// ---- windows ----

namespace fs {
inline constexpr int kMinimized = 1;
inline constexpr int kMaximized = 2;
inline constexpr int kNormal = 3;
}  // namespace fs

// The frame state of the window that holds `widget`; a container that is not a window counts as
// normal, never minimised.
int frameState(const QWidget* widget);
void setFrameState(QWidget* window, int state);
// 1 modeless, 2 application-modal; a container passes it on to its window.
void setModalState(QWidget* window, int state);

// The platform's standard message box: the text, one OK button, the given title; returns when
// the user has closed it.
void messageBox(QWidget* owner, std::string_view text, std::string_view title = {});

// The clipboard's text in the program's code page (characters it cannot hold are left out);
// nothing when the clipboard offers no text.
std::optional<std::string> clipboardText();
void setClipboardText(std::string_view text);

// ---- data links ----

// A data link answers the stored value when called without one and stores a value it is given,
// answering it.
using DataLink = std::function<Value(const std::optional<Value>& value)>;

void setDataLink(QWidget* control, DataLink link);
DataLink dataLink(const QWidget* control);
// The control shows the value its data link answers (a control without a link is left alone).
void setData(QWidget* control);
// The control's value goes to its data link.
void getData(QWidget* control);
// Whether the control's data link is set.
bool dataLinkSet(const QWidget* control);

// A control class with a value of its own replaces the layer's setData and getData.
struct DataHandling {
  std::function<bool()> linked;  // whether a data link is set
  std::function<void()> setData;
  std::function<void()> getData;
};
void setDataHandling(QWidget* control, DataHandling handling);

// ---- controls the layer makes ----

QLineEdit* makeSLE(QWidget* parent, Pos pos, Size size);
// A multi-line edit whose Tab moves on instead of typing a tab character.
QPlainTextEdit* makeMLE(QWidget* parent, Pos pos, Size size);
QListWidget* makeListBox(QWidget* parent, Pos pos, Size size);
// A page of a tab widget with the caption on its tab. Bringing it to the front by the tab calls
// its tabActivate slot.
QWidget* makeTabPage(QTabWidget* tabs, std::string_view caption);

}  // namespace vt
