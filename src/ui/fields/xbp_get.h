#pragma once
// XbpGet: a single-line entry field for windows read through the read controller. Its editing is
// done by a Get (an InvisibleGet it owns): the Get applies the picture, moves the cursor, inserts
// and overwrites, handles a number's decimal position and judges dates; the edit control only
// shows the Get's buffer and reports the caret and the marked text. Around the Get the field
// keeps the value, the value as last loaded (`original`), a changed flag, pre- and
// post-validation callbacks, undo, the clipboard operations and the context menu "XbpGet Popup"
// that all fields share.
//
// The field and the controller call each other: entering the field asks the controller's
// preValidate (and the controller's `setHome` whether the cursor goes to the start), leaving it
// the controller's postValidate, which in turn asks the field's own; keys the field has no use
// for go to the controller's keyboard.
//
// Marks are pairs {start, end} of 1-based positions; the mark covers the characters from the
// smaller up to, not including, the larger, and equal positions are a bare caret. With the
// process-wide insert setting off, the cursor shows as a one-character block.

#include <QLineEdit>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/value.h"
#include "platform/gui/controls.h"
#include "platform/gui/geometry.h"
#include "ui/fields/invisible_get.h"
#include "ui/fields/picture_field_model.h"
#include "ui/fields/xbp_get_controller.h"

namespace vt {

class Menu;

// The runtime's insert setting, one for the whole process: on, typed characters are inserted;
// off, they overwrite. The Insert key of any field toggles it.
bool insertMode();
void setInsertMode(bool on);

// A value formatted with a picture, as a field shows it when it is not being edited.
std::string transformValue(const Value& value, std::string_view picture);

class XbpGet : public QLineEdit, public ValidatedControl, public ControlledField {
 public:
  // Init: the edit control is made (not shown), a tab stop, post-validated when left.
  XbpGet(QWidget* parent, Pos pos, Size size);

  // Loads the value through dataLink, makes the Get, takes the buffer's length as bufferLength,
  // and shows the field. Set dataLink (and picture, preBlock, postBlock) first.
  XbpGet& Create(bool visible = true);
  // Sets the Get's clear flag and empties the edit control (the value stays).
  bool Clear();

  // ---- keys and mouse ----
  // One key, by its code; `event` is the key's Qt event for the edit control's own handling.
  void Keyboard(int key, QKeyEvent* event = nullptr);
  void LbUp(Pos pos);
  void RbDown(Pos pos);
  void RbUp(Pos pos);
  XbpGet& CutMarked();
  XbpGet& PasteMarked();
  XbpGet& DeleteMarked();
  XbpGet& ItemSelected(int item);

  // ---- value ----
  XbpGet& SetData();  // from dataLink
  XbpGet& SetData(const Value& value);
  Value GetData(bool commit = true);
  XbpGet& Undo();
  XbpGet& SetEditBuffer(const std::optional<std::string>& text);
  XbpGet& Home();

  // ---- validation ----
  bool preValidate() override;
  bool postValidate() override;
  bool badDate() const;

  // The picture accessor: a new picture resets the Get (bufferLength stays).
  const std::optional<std::string>& picture() const { return Picture; }
  const std::optional<std::string>& picture(const std::string& text);

  void setController(XbpGetController* c) override { controller = c; }

  // The edit control's text and mark.
  std::string editBuffer() const;
  Mark queryMarked() const;
  void setMarked(Mark mark);
  bool editable() const { return !isReadOnly(); }
  // The menu all fields share, built on first use.
  static Menu& contextMenu();

  // ---- members ----
  std::unique_ptr<InvisibleGet> Get;
  Value original;
  Value value;
  bool lIgnoreKillFocus = false;
  std::optional<std::string> Picture;
  std::function<bool(XbpGet& field)> preBlock;
  std::function<bool(XbpGet& field)> postBlock;
  XbpGetController* controller = nullptr;
  QWidget* oParent = nullptr;  // kept for the field's users
  DataLink dataLink;
  int bufferLength = 0;
  bool changed = false;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  static void InitClass();
  static void enableMenuItems(XbpGet& field);
  void setInputFocus();
  void killInputFocus(QFocusEvent* event);
  void markCursor();
  void commonEnd();
  void copyMarked();
  void typeCharacter(char c, Mark mark);
  bool handToController(int key);

  bool refusedLeaving_ = false;  // the field refused to be left while a key was handled
  bool mouseFocused_ = false;    // the focus came by a mouse press just now
  bool rightPressFocused_ = false;
};

}  // namespace vt
