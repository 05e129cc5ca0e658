#pragma once
// The picture entry field without its widget: the field's members, its text and marked region, the
// picture clause, the typed value going in and out, the keystroke engine that keeps the text to its
// template, and what happens when the field is entered and left. The widget (SLEPic) only feeds it
// keys and shows its text; everything the user can observe is decided here, so it is tested here.
//
// Texts are code-page bytes. Positions are 1-based as the field's users count them: position p
// stands before character p, length + 1 after the last one.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/date.h"
#include "text/normalise.h"
#include "ui/fields/regional_settings.h"

namespace vt {

// Key codes as the forms see them: a character is its code, Ctrl with a letter the control
// character 1 to 26, a special key 65536 plus its virtual-key number; Shift, Alt and Ctrl add
// their flags to a special key's code. These are the GUI layer's codes (platform/gui/keys.h),
// restated so that the model stays free of Qt.
namespace keys {
inline constexpr int Backspace = 8, Tab = 9, Enter = 13, CtrlU = 21, CtrlV = 22, Esc = 27;
inline constexpr int End = 65571, Home = 65572, Left = 65573, Up = 65574, Right = 65575,
                     Down = 65576, Insert = 65581, Delete = 65582;
inline constexpr int ShiftFlag = 131072, AltFlag = 262144, CtrlFlag = 524288;
inline constexpr int ShiftTab = 131081, ShiftInsert = 196653;
}  // namespace keys

// A typed value: nothing, text, number, date or logical.
using FieldValue = std::variant<std::monostate, std::string, double, Date, bool>;
// 'C', 'N', 'D', 'L', or 'U' for nothing.
char valueKind(const FieldValue& value);

struct Mark {
  int start = 1;
  int end = 1;  // exclusive; equal to start when nothing is marked
  friend bool operator==(const Mark&, const Mark&) = default;
};

// What the widget has to do after a key.
enum class KeyResult {
  Handled,        // the field's text and mark are up to date
  FocusNext,      // move the focus on (Enter, Down)
  FocusPrevious,  // move the focus back (Up)
  Paste,          // paste the clipboard's text (PasteClipBoard)
  Default,        // the key belongs to the plain edit (Home, End, Tab, Ctrl+C, ...)
};

class PictureFieldModel {
 public:
  // The separators and the currency symbol are taken from the regional settings now, for the
  // life of the field; the date order and the yes and no letters are read at each use.
  PictureFieldModel();

  // ---- members, as forms set and read them ----
  std::string Picture;  // assign through SetPicture
  bool IsAtK = false;
  char DataType = 'C';
  bool FirstTime = true;
  bool WindAtK = true;
  bool TestDate = true;
  int Pindex1 = 1;
  int Pindex2 = 2;
  // Replaces the built-in date check when a date field is left: gets the text and the field; a
  // date is shown, a text is shown as it is, anything else keeps the focus in the field.
  std::function<FieldValue(const std::string& text, PictureFieldModel& field)> DateValidBlock;
  // The caller's value check when the field is left; false keeps the focus in the field.
  std::function<bool(const std::string& text, PictureFieldModel& field)> RangeBlock;
  bool SetonKillFocus = false;
  char cDecimalPoint;
  char cThousand;
  char cDateSeperator;
  std::string cCurrency;
  std::string cMask;
  std::string cFunc;
  bool IsAtR = false;
  FieldValue OrgValue = std::string();
  char OrgDataType = 'C';
  bool HoldFormat = true;
  bool IsUpperCase = false;
  bool IsLowerCase = false;
  bool AutoNumLock = false;
  bool Formalize = false;
  // What a formalised text is: a person's name, a town, or an address line (see TEXTPARSER).
  TextKind FormalizeKind = TextKind::Name;
  int BufferLength = 32;
  // The data link: called without a value by SetData() to fetch one, and with the value by GetData.
  std::function<FieldValue(const std::optional<FieldValue>& value)> DataLink;
  // The plain message box with one OK button (the date check's messages).
  std::function<void(const std::string& text)> ShowMessage;

  // ---- the plain edit underneath ----
  const std::string& EditBuffer() const { return text_; }
  // Shows a text as it is (no picture, saved value untouched); the cursor goes to its end.
  void SetText(std::string text);
  Mark QueryMarked() const { return mark_; }
  // Positions are kept within the text; start and end are put in order.
  void SetMarked(Mark mark);
  void SetCursor(int pos) { SetMarked({pos, pos}); }
  int Cursor() const { return mark_.start; }
  // Plain editing in insert mode for the keys a field without template leaves to the edit:
  // characters, Backspace, Delete, Left, Right, Home, End. False for any other key.
  bool DefaultKey(int key);

  // ---- picture and value ----
  void Create();
  PictureFieldModel& SetPicture(std::string_view picture);
  void SetData();
  void SetData(const FieldValue& value);
  FieldValue GetData();
  FieldValue TransformToOrgDataType() const;
  void Clear();
  void Undo();
  bool IsChanged() const;
  FieldValue SetChanged(bool flag = false);
  // Whether the text is still the one SetData showed for the value it was given (a stored record's,
  // a look-up's): nothing typed changed it since. A cleared field holds no value given.
  bool HoldsDataAsSet() const;

  // ---- keys ----
  KeyResult Keyboard(int key);
  std::string ChkKey(int key);
  std::string TestPic(int& key, int pos);
  std::string ProcessKey(int pos, const std::string& chr, int key, bool literal, int mode);
  void AdvCursorPos(int& pos, int step = 1) const;
  std::string TestChrCase(int key) const;
  // Types the clipboard's text into the marked region, at most as many characters as it is wide.
  // A field without a template (a case flag alone, or no picture) pastes as a plain field does:
  // the text takes the marked text's place, or goes in at the cursor, as far as the buffer holds it.
  // Returns FocusNext or FocusPrevious when a pasted line break asked to move the focus.
  KeyResult PasteClipBoard(std::string_view clip);

  // ---- focus ----
  void SetInputFocus();
  struct LeaveResult {
    bool takeFocusBack = false;
  };
  // runChecks false: the focus only passes through while another field takes it back; the text is
  // formatted but neither the date check nor the range check runs.
  LeaveResult KillInputFocus(bool runChecks = true);

  // The text of the saved value (a cleared number, date or logical shows its display form).
  std::string orgText() const;

 private:
  char maskAt(int pos) const;
  bool isLiteral(int pos) const;
  int maskLen() const { return static_cast<int>(cMask.size()); }
  char textAt(int pos) const;
  std::string decimalPointRule(int& key, int pos, bool onComma);
  std::string thousandsRule(int& key, int pos);
  void reformatNumber();
  double typedNumber(const std::string& text) const;
  // The text read as a value of the given kind ('N', 'D', 'L', else text).
  FieldValue readTextAs(char kind) const;
  void message(const std::string& text);
  friend bool SLEVALIDATEDATE(PictureFieldModel& field);

  std::string text_;
  Mark mark_;
};

// The field's text checked as a date in the regional date layout; shows what is wrong and
// answers false for a bad date. A text without digits passes.
bool SLEVALIDATEDATE(PictureFieldModel& field);

// Completes a partly typed date: month and day alone get the current year, a two-digit year is
// read under the date epoch, an empty field is cleared. Returns false (it stands as a lost-focus
// callback).
bool ASSUMECURRENTYEAR(PictureFieldModel& field, Date today = Date::today());

// A date field's text read as a date in `format`. A text whose year part is blank stands for that
// month and day of `today`'s year, so that a date typed without its year reads and checks.
Date readFieldDate(std::string_view text, const DateFormat& format = dateFormat(),
                   int epoch = dateEpoch(), Date today = Date::today());

}  // namespace vt
