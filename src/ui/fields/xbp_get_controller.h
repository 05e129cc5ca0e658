#pragma once
// XbpGetController: one data-entry read over a window full of controls. It collects the window's
// edit controls and focus controls (walking the control tree in creation order), keeps a focus
// order of its own and moves the input focus along it, takes over a fixed set of callback slots
// of the window, the controls and tab pages while the read lasts (and gives every one back at the
// end), follows the window losing and regaining the display focus, lets controls refuse to be
// entered or left, and guards the window's close request.
//
// A dialog uses it like this: build the controls, then
//
//   XbpGetController reader(dialog->drawingArea());
//   reader.create();
//   reader.read(1, false);   // focus on the first edit control, then run the dialog's own loop
//   ... reader.down(), reader.killRead() from the loop's key handling ...
//
// or `reader.read()` for a modal read with a loop of its own that ends when the read's window
// may close. Keys reach the controller through the keyboard slot it puts into every focus control;
// keys it has no action for go to the callable the control held in that slot before.
//
// Controls take part by what they have: a control with a data link is an edit control (and a tab
// stop from then on), any control with a true tab stop is a focus control, a control that
// declares the member "Controller" is told the controller (ControlledField), and a control with
// validation of its own is asked before it is entered and left (ValidatedControl).

#include <QPointer>
#include <QWidget>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/controls.h"
#include "ui/fields/read_rules.h"

namespace vt {

class EventLoop;
class XbpGetController;

// A control that validates itself: may it be entered, may it be left.
class ValidatedControl {
 public:
  virtual ~ValidatedControl() = default;
  virtual bool preValidate() = 0;
  virtual bool postValidate() = 0;
};

// A control that talks back to the controller: it declares the member "Controller" and is handed
// the controller while the read lasts (nullptr afterwards).
class ControlledField {
 public:
  virtual ~ControlledField() = default;
  virtual void setController(XbpGetController* controller) = 0;
};

class XbpGetController {
 public:
  // new: the window (or container) whose controls are read.
  explicit XbpGetController(QWidget* window = nullptr);
  // Gives every callback back, as destroy does, unless destroy already ran.
  ~XbpGetController();
  XbpGetController(const XbpGetController&) = delete;
  XbpGetController& operator=(const XbpGetController&) = delete;

  // Collects the window (the argument, else the one given to new). Without a window it does
  // nothing.
  XbpGetController& create(QWidget* window = nullptr);
  // Releases the controlled fields, gives every callback back and empties the controller.
  XbpGetController& destroy();

  // ---- the window's callbacks (installed only when the read's window is a window) ----
  void setDisplayFocus(long mp1 = 0, long mp2 = 0, QWidget* window = nullptr);
  void killDisplayFocus(long mp1 = 0, long mp2 = 0, QWidget* window = nullptr);
  void setInputFocus(long mp1 = 0, long mp2 = 0, QWidget* window = nullptr);
  // The close request: the current control is post-validated; when it may be left the window's
  // own close callback runs and the controller is destroyed, else the user is told to correct it.
  XbpGetController& close(long mp1 = 0, long mp2 = 0, QWidget* window = nullptr);
  // A tab page brought to the front: its own callback runs, unless the focus must return to a
  // control, when the page holding the current control comes back to the front.
  void tabActivate(long mp1, long mp2, QWidget* page);

  XbpGetController& addEditControl(QWidget* control);
  XbpGetController& addFocusControl(QWidget* control);

  // A key for the read: true when an action ran (or the close request was posted). `control` is
  // the control that received the key; without it the current control stays current.
  bool keyboard(long key, long mp2 = 0, QWidget* control = nullptr);

  // ---- movements along the focus order; each answers the current control ----
  QWidget* first();
  QWidget* last();
  QWidget* up();
  QWidget* down();

  // ---- validation ----
  bool preValidate(QWidget* control = nullptr);
  bool postValidate(QWidget* control = nullptr);

  // Handles every event already waiting.
  XbpGetController& clearEventLoop();
  // Runs the read from the edit control at `start` (from 1). A modal read returns when the read
  // has ended and gives the focus back to what was active; a non-modal one returns at once.
  XbpGetController& read(int start = 1, bool modal = true);
  // Ends the read: the window is asked to close (the current control must accept to be left);
  // without a window the read simply ends.
  XbpGetController& killRead();

  // The active control (the current one, else the one the focus must return to, else the focus
  // widget). A control given that is an edit control becomes the current place in the order.
  QWidget* getActive(QWidget* control = nullptr);
  // The edit controls and controlled fields, in collection order.
  std::vector<QWidget*> getList() const;
  // Every edit control with a data link reloads its value from it.
  XbpGetController& setData();
  // Every edit control writes its value to its data link.
  XbpGetController& getData();

  // ---- public state ----
  bool doPostValidate = true;  // post-validation is allowed
  bool setHome = true;         // a field entered now puts its cursor at the start
  std::optional<int> exitState() const { return exitState_; }

  // The application's key table: an action registered for a key code runs in place of the
  // controller's own key handling (the program registers none).
  static void setKeyAction(long key, SlotCallback action);

  // ---- read-only views ----
  struct CallbackRecord {
    CallbackSlot slot;
    QPointer<QWidget> object;
    SlotCallback callable;  // what the object held in the slot before
  };
  std::vector<QWidget*> controls() const;  // the focus order
  const std::vector<CallbackRecord>& callbackRecords() const { return aCallback; }
  int current() const { return nCurrent; }
  QWidget* currentControl() const { return thisXbp; }
  QWidget* returnControl() const { return lastXbp; }
  QWidget* window() const { return oWindow; }
  bool readExit() const { return readExit_; }

 private:
  void collect(QWidget* object);
  void saveCallBack(QWidget* object, CallbackSlot slot, SlotCallback replacement);
  SlotCallback getCallback(QWidget* object, CallbackSlot slot) const;
  void restCallBack();
  QWidget* activate();
  bool runKey(long key, QWidget* control, bool& consumed);
  void callOwn(CallbackSlot slot);
  std::vector<bool> shownControls() const;
  void focusOn(QWidget* control);

  std::vector<QPointer<QWidget>> aControls;
  std::vector<QPointer<QWidget>> aGetList;
  std::vector<CallbackRecord> aCallback;
  std::array<SlotCallback, kCallbackSlotCount> aNewCB;  // the replacements, by slot
  int nCurrent = 0;
  QPointer<QWidget> oWindow;
  QPointer<QWidget> thisXbp;
  QPointer<QWidget> lastXbp;
  bool readExit_ = false;
  std::optional<int> exitState_;
  bool created_ = false;
  int validating_ = 0;  // inside preValidate or postValidate
  EventLoop* readLoop_ = nullptr;  // the loop of a modal read
};

}  // namespace vt
