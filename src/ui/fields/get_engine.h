#pragma once
// The Get: an edit buffer over a value reached through a value callback, under a picture clause.
// While it has the focus, the Get holds the value formatted for editing in its buffer and a
// cursor position in it; typed characters are accepted or refused by the template character at
// the cursor, literals are skipped, and assigning writes the value the buffer shows back through
// the callback. Without the focus it holds no buffer.
//
// Texts are code-page bytes; positions count from 1. The editable positions are the template's
// input characters ("AX9#LYN!\"); every other character of the template is a literal shown in the
// buffer. A number's template has its decimal point at the "." and thousands separators at the
// ","; a date's template follows the program's date format; a value without a picture gets a
// template that fits it (the text's length, ten integer digits, the date format, one letter).
//
// The Get draws nothing of its own: `display` is where a subclass or the `onDisplay` callback
// would show the buffer. It has no Qt in it, so its rules are tested without a screen.

#include <functional>
#include <optional>
#include <string>

#include "core/value.h"

namespace vt {

class GetEngine {
 public:
  // Called without a value it answers the value; called with one it stores it and answers it.
  using ValueBlock = std::function<Value(const std::optional<Value>& value)>;

  GetEngine(ValueBlock block, std::string name = {}, std::optional<std::string> picture = {});
  virtual ~GetEngine() = default;
  GetEngine(const GetEngine&) = delete;
  GetEngine& operator=(const GetEngine&) = delete;

  // ---- members ----
  std::optional<std::string> buffer;  // none while the Get has no focus
  int pos = 0;                        // the cursor in the buffer; 0 when no position is editable
  bool clear = false;                 // the next typed character first empties the buffer
  bool typeOut = false;               // the last movement or character left the editable positions
  bool changed = false;               // the buffer was edited since the focus came
  bool rejected = false;              // the last typed character was refused
  Value original;                     // the value when the focus came
  std::string name;

  // 'C', 'N', 'D' or 'L': the kind of the value when the focus came, else of the value now.
  char type() const;
  bool hasFocus() const { return hasFocus_; }
  const std::optional<std::string>& picture() const { return picture_; }
  // A new picture takes effect at the next setFocus or reset.
  void setPicture(std::optional<std::string> picture) { picture_ = std::move(picture); }
  // The template the buffer is laid out by (set while the Get has the focus).
  const std::string& editMask() const { return mask_; }
  // The decimal point's position in a number's buffer (0 when the template has none).
  int decPos() const;

  Value varGet() const;
  Value varPut(const Value& value);
  // The value the buffer shows.
  Value unTransform() const;

  // ---- focus and value ----
  void setFocus();
  void killFocus();
  void reset();         // rebuilds the buffer from the value; the cursor goes home
  void updateBuffer();  // rebuilds the buffer from the value; the cursor stays
  void _assign();       // the value the buffer shows goes through the value callback

  // ---- cursor ----
  void home();  // to the first editable position; also ends a pending clear
  void _End();  // behind the last character typed, or to the last editable position
  void left();
  void right();
  void toDecPos();  // a number: its buffer laid out again, the cursor right of the decimal point
  bool badDate() const;

  // ---- editing ----
  void backSpace();
  void delete_();  // the character at the cursor ("delete" is a C++ word)
  void delWordLeft();
  void delWordRight();
  void delEnd();
  void condClear();  // empties the buffer when the clear flag asks for it
  void insert(char c);
  void overstrike(char c);

  // Where the buffer would be drawn; calls onDisplay.
  virtual void display();
  std::function<void(const GetEngine&)> onDisplay;

  // The value formatted for editing with the current template (the buffer's layout).
  std::string editText(const Value& value) const;

 protected:
  bool isEditable(int p) const;
  int firstEditable() const;
  int lastEditable() const;
  int maxEdit() const { return static_cast<int>(mask_.size()); }

 private:
  void layOut(const Value& value);  // reads the picture and builds the template for the value
  std::string blankBuffer() const;  // the literals alone
  void deleteAll();
  int runEnd(int p) const;  // the last editable position of the run that holds p
  char accept(char c, int p) const;  // the character as the template at p takes it, 0 if refused
  void moveRight();
  void put(char c, bool inserting);

  ValueBlock block_;
  std::optional<std::string> picture_;
  std::string functions_;  // the picture's function letters, upper-cased
  std::string mask_;
  char type_ = 'C';
  bool hasFocus_ = false;
  bool edited_ = false;  // a character was typed since the focus came
};

}  // namespace vt
