// The page of the office's own client fields.

#include "clients/editor/custom_fields_page.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>

#include "app/debug_console.h"
#include "app/prefs.h"
#include "clients/client_fields.h"
#include "clients/editor/field_marks.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "editing/datepicker/get_new_date.h"
#include "platform/gui/colors.h"
#include "platform/gui/controls.h"
#include "platform/gui/fonts.h"
#include "platform/gui/widgets.h"
#include "text/normalise.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "ui/fields/picture_format.h"
#include "ui/fields/slepic.h"

namespace vt {

namespace {

using Control = CustomFieldControl;

// The template of a picture: the picture, or for a function picture its second word.
std::string templateOf(std::string_view picture) {
  // A plain picture is returned whole. "@! 99999" gives "99999", and a function picture with no
  // blank, such as "@!", gives an empty template.
  if (picture.empty() || picture.front() != '@') return std::string(picture);
  const size_t blank = picture.find(' ');
  if (blank == std::string_view::npos) return {};
  std::string_view rest = picture.substr(blank + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  return std::string(rest.substr(0, rest.find(' ')));
}

// Looks at one place after the '@'; a picture too short to have that place counts as having no
// mark.
bool isAmountMark(std::string_view picture, size_t at) {
  return picture.size() > at && (picture[at] == '(' || picture[at] == '$');
}

// Widths allow 9 pixels for each template character. "@$ 999.99" has 6, so 54 + 10 for the mark at
// place 1, + 10 = 74; "@($ 999.99" gets + 20 at the end for its second mark, 84. A plain numeric
// "9999" gives 36 + 10 = 46, the same picture on a text field 36.
int fieldWidth(const CustomField& d, int pageWidth) {
  const std::string& p = d.picture;
  if (d.type == "D") return 90;
  if (d.type == "L") return pageWidth - 150;
  if (p.empty()) return 230;
  const int length = static_cast<int>(templateOf(p).size());
  if (p.front() == '@')
    return std::min(pageWidth, 9 * length + (isAmountMark(p, 1) ? 10 : 0)) + (isAmountMark(p, 2) ? 20 : 10);
  if (d.type == "N") return std::min(pageWidth, 9 * length + 10);
  return std::min(pageWidth, 9 * static_cast<int>(p.size()));
}

// A control's tag: what the values code reads of it.
void tag(QWidget* w, const Control& c) {
  // The definition number counts from 1 and the option is the slot number of a radio button. The
  // type also tells the values code which widget class to cast to, so it must match the widget it
  // is set on.
  w->setProperty("vtDefinition", c.definition);
  w->setProperty("vtPosition", c.position);
  w->setProperty("vtType", QString(QChar(c.type)));
  w->setProperty("vtOption", c.option);
  w->setProperty("vtDefault", c.defaultOption);
}
// An untagged widget gives 0, which is no valid position.
int position(const QWidget* w) { return w->property("vtPosition").toInt(); }
char typeOf(const QWidget* w) {
  const QString t = w->property("vtType").toString();
  return t.isEmpty() ? 'C' : static_cast<char>(t.at(0).toLatin1());
}
// Looks the definition up in the settings at each call: number 1 is defs[0], and 0 or a number
// past the end gives nullptr. The pointer leads into the settings' own list, so use it at once and
// do not keep it.
const CustomField* definitionOf(const QWidget* w) {
  const std::vector<CustomField>& defs = settings().aClientFields;
  const int i = w->property("vtDefinition").toInt();
  return i >= 1 && i <= static_cast<int>(defs.size()) ? &defs[static_cast<size_t>(i - 1)] : nullptr;
}

// Trims the open-text area when it is left.
class MemoTrimOnLeave : public QObject {
 public:
  // The memo is the filter's parent, so the filter is deleted along with it.
  explicit MemoTrimOnLeave(QPlainTextEdit* memo) : QObject(memo), memo_(memo) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) {
      const std::string trimmed = MEMOTRIM(fromQt(memo_->toPlainText()));
      // The text is set only when trimming changed it, because setPlainText also resets the cursor
      // and the undo history.
      if (toQt(trimmed) != memo_->toPlainText()) memo_->setPlainText(toQt(trimmed));
    }
    // False lets the memo handle the focus event as usual.
    return false;
  }

 private:
  QPlainTextEdit* memo_;
};

// Opens the calendar on a right button press.
class RightClick : public QObject {
 public:
  RightClick(SLEPic* field, std::function<void(SLEPic*)> act) : QObject(field), field_(field), act_(std::move(act)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    // The context menu event is swallowed, or the field's own menu would open beside the calendar.
    if (event->type() == QEvent::ContextMenu) return true;
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
      // On a disabled field the press is still consumed but opens nothing.
      if (field_->isEnabled()) act_(field_);
      return true;
    }
    return false;
  }

 private:
  SLEPic* field_;
  std::function<void(SLEPic*)> act_;
};

// Builds the entry for dates, numbers and texts. The model's settings, picture and buffer length
// are in place before Create, and the range check is attached after it. Only numbers and dates get
// that check; texts are taken as typed.
SLEPic* makeValueField(QWidget* page, const Control& c, const CustomField& d) {
  auto* f = new SLEPic(page, c.pos, c.size);
  f->setObjectName(QString("oClientField%1").arg(c.definition));
  setFontName(f, "10.Courier");
  PictureFieldModel& m = f->model();
  m.WindAtK = true;
  m.HoldFormat = true;
  m.AutoNumLock = static_cast<bool>(prefs().lAutoNumLock) && (c.type == 'N' || c.type == 'D');
  // Flag fields are edited as texts.
  m.DataType = c.type == 'N' || c.type == 'D' ? c.type : 'C';
  f->SetPicture(c.picture);
  if (c.type == 'D') {
    // Ten characters are the length of the picture "99/99/9999".
    f->SetBufferLength(10);
    f->setProperty("helpLink", toQt("Right\xFA" "Click for Calendar"));
    f->installEventFilter(new RightClick(f, CLIENTDATEBLOCK(page)));
  } else if (d.displayLength > 0) {
    f->SetBufferLength(d.displayLength);
  }
  if (c.type == 'N') f->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  f->setFocusPolicy(Qt::StrongFocus);
  f->Create();
  if (c.type == 'N' || c.type == 'D')
    f->model().RangeBlock = [f](const std::string&, PictureFieldModel&) { return CLIENTFIELDVALID(f); };
  return f;
}

// An exclusive QButtonGroup does not let its checked button be unchecked, so exclusivity is lifted
// for the change. While it is lifted, checking one button does not uncheck the others; callers
// must therefore set each option of a strip, as LOADCLIENTFIELDS and CLEARCLIENTFIELDS do.
void setOption(QRadioButton* b, bool on) {
  const bool exclusive = b->group() && b->group()->exclusive();
  if (exclusive) b->group()->setExclusive(false);
  b->setChecked(on);
  if (exclusive) b->group()->setExclusive(true);
}

// Falls back to the edit buffer when the model's value is not a text.
std::string textOfField(SLEPic* f) {
  const FieldValue v = f->model().GetData();
  return valueKind(v) == 'C' ? std::get<std::string>(v) : f->EditBuffer();
}

}  // namespace

// Plans the page as plain data, without making a widget; PLACECLIENTFIELDS builds from the plan in
// its order. Rows start at page.h - 75 and go down by 25 for a field and 19 for a separator: with
// a height of 400 the first field is at 325 and the next at 300.
std::vector<Control> clientFieldsLayout(const std::vector<CustomField>& definitions, int count, Size page,
                                        const std::function<int(std::string_view)>& captionWidth) {
  const int W = page.w;
  int row = page.h - 75;
  Control memo;
  memo.kind = Control::Memo;
  memo.type = 'O';
  std::vector<Control> out;
  // The count may exceed the definitions really present, so the smaller number rules.
  const int n = std::min(count, static_cast<int>(definitions.size()));
  for (int i = 1; i <= n; ++i) {
    const CustomField& d = definitions[static_cast<size_t>(i - 1)];
    if (d.isSeparator()) {
      out.push_back({.kind = Control::Line, .pos = {20, row + 11}, .size = {W - 40, 2}});
      row -= 19;
      continue;
    }
    // The open-text field takes no row here; it gets the space left over after the loop. With
    // several such definitions the last one wins.
    if (d.type == "O") {
      memo.definition = i;
      memo.position = d.position;
      continue;
    }
    const char type = d.type.empty() ? 'C' : d.type.front();
    const int width = fieldWidth(d, W);
    out.push_back({.kind = Control::Label, .definition = i, .pos = {10, row - 1}, .size = {100, 20},
                   .text = d.caption + ":"});
    Control c{.definition = i, .position = d.position, .type = type, .tabStop = true};
    if (type == 'L') {
      c.kind = Control::List;
      // The size of a list includes its drop-down space, and the closed box is its top 20 pixels.
      // Row 100 gives y 0 and height 120, so the box is at 0 + 120 - 20 = 100. Row 40 starts at
      // -45 with height 105, which again puts the box at 40 but leaves more space to drop into.
      c.pos = row < 60 ? Pos{118, -45} : Pos{118, 0};
      c.size = {width, row < 60 ? row + 65 : row + 20};
      out.push_back(c);
    } else if (type == 'M') {
      c.kind = Control::Strip;
      c.pos = {118, row - 2};
      c.size = {W - 128, 20};
      c.tabStop = false;
      out.push_back(c);
      // For this type the picture and the next three fields hold the option captions.
      const std::string slots[] = {d.picture, d.field5, d.field6, d.field7};
      int x = 5;
      for (int k = 0; k < 4; ++k) {
        const std::string& option = slots[k];
        // An empty slot is skipped but keeps its number: with slots 1 and 3 filled the options are
        // 1 and 3, so the stored numbers do not shift.
        if (option.empty()) continue;
        const int w = captionWidth(option);
        // A '!' in the caption marks the default option. It and '|' are dropped from the shown
        // text, though the width was measured with them.
        Control b{.kind = Control::Option, .definition = i, .position = d.position, .type = 'M', .pos = {x, 3},
                  .size = {w, 16}, .option = k + 1, .defaultOption = option.find('!') != std::string::npos,
                  .tabStop = k == 0};
        for (char ch : option)
          if (ch != '!' && ch != '|') b.text += ch;
        out.push_back(b);
        // Options stand 7 pixels apart: widths of 60 and 50 put them at x 5 and 72, and a third at
        // 129.
        x += w + 7;
      }
    } else {
      c.kind = Control::Entry;
      c.pos = {118, row};
      c.size = {width, 20};
      // A date's picture slot holds its lower limit, not a picture, so the entry picture is fixed.
      c.picture = type == 'D' ? "99/99/9999" : d.picture;
      out.push_back(c);
    }
    row -= 25;
  }
  // The memo needs more than 34 pixels of remaining height. With row 100 it covers y 20 to 105,
  // and the line above it is at 112. Without a memo an empty frame fills the same space.
  if (memo.definition > 0 && row > 34) {
    out.push_back({.kind = Control::Line, .pos = {20, row + 12}, .size = {W - 40, 2}});
    memo.pos = {25, 20};
    memo.size = {W - 50, row - 15};
    memo.tabStop = true;
    out.push_back(memo);
  } else if (row > 34) {
    out.push_back({.kind = Control::Frame, .pos = {20, 20}, .size = {W - 40, row - 5}});
  }
  return out;
}

// Trailing blanks do not count, and 20 pixels are added to the text: one 40 wide needs 60.
int CAPTIONWIDTH(const QWidget* control, std::string_view text) { return GETDISPLAYLENGTH(control, RTrim(text)) + 20; }

// Both the "TODAY" limits and the completion of a typed year take the date from here, so replacing
// it moves them together.
std::function<Date()>& clientFieldsToday() {
  static std::function<Date()> today = [] { return Date::today(); };
  return today;
}

// Limits are inclusive, and a blank one does not apply; "0" is a real limit because the text is
// tested, not its value. With "1" and "10", 0.5 is refused and 10 passes. Numbers ignore `empty`,
// while an empty date passes. A date limit containing "TODAY" in any case means the current day.
bool clientFieldWithinLimits(const CustomField& def, char type, double number, Date date, bool empty) {
  if (type == 'N') {
    if (!AllTrim(def.field5).empty() && number < Val(def.field5)) return false;
    if (!AllTrim(def.field6).empty() && number > Val(def.field6)) return false;
    return true;
  }
  if (empty) return true;
  const auto limit = [](const std::string& text) {
    if (Upper(text).find("TODAY") != std::string::npos) return clientFieldsToday()();
    return CTOD(AllTrim(text));
  };
  const Date low = limit(def.picture);
  const Date high = limit(def.field5);
  if (!low.isEmpty() && date < low) return false;
  if (!high.isEmpty() && date > high) return false;
  return true;
}

// Makes the planned widgets and appends those holding a value to oCustomFields, which is not
// emptied first. Lines, labels, frames and strips stay out of it. The page must already have its
// final size, as the plan is computed from it.
bool PLACECLIENTFIELDS(QWidget* oPage2, std::vector<QWidget*>& oCustomFields) {
  if (!oPage2) return true;
  QWidget* page = oPage2;
  const Settings& s = settings();
  // A temporary radio button on the page, used only to measure captions; it is gone when the
  // function returns.
  QRadioButton probe(page);
  const auto measure = [&probe](std::string_view text) { return CAPTIONWIDTH(&probe, text); };
  const std::vector<Control> plan = clientFieldsLayout(s.aClientFields, s.nClientFields, currentSize(page), measure);
  // Holds the strip made last. The plan puts a strip right before its options, which become its
  // children with positions relative to it.
  QWidget* strip = nullptr;
  for (const Control& p : plan) {
    const CustomField* d =
        p.definition > 0 ? &s.aClientFields[static_cast<size_t>(p.definition - 1)] : nullptr;
    switch (p.kind) {
      case Control::Line: DRAWLINE(page, p.pos.x, p.pos.y, p.size.w); break;
      case Control::Frame: makeStatic(page, p.pos, p.size, st::kGroupBox)->lower(); break;
      case Control::Label: makeStatic(page, p.pos, p.size, st::kText, p.text, st::kRight | st::kVCenter); break;
      case Control::List: {
        auto* list = new QComboBox(page);
        list->setObjectName(QString("oClientField%1").arg(p.definition));
        list->setEditable(false);
        setFontName(list, "10.Courier");
        for (const std::string& choice : d->choices) list->addItem(toQt(choice));
        // Rows of 16 pixels fill the drop-down space: a height of 105 gives (105 - 20) / 16 = 5.
        // At least one stays visible.
        list->setMaxVisibleItems(std::max(1, (p.size.h - 20) / 16));
        setPosAndSize(list, {p.pos.x, p.pos.y + p.size.h - 20}, {p.size.w, 20});
        list->setCurrentIndex(-1);
        list->setFocusPolicy(Qt::StrongFocus);
        tag(list, p);
        oCustomFields.push_back(list);
        break;
      }
      case Control::Strip: {
        strip = new QWidget(page);
        strip->setObjectName(QString("oClientFieldStrip%1").arg(p.definition));
        setPosAndSize(strip, p.pos, p.size);
        auto* group = new QButtonGroup(strip);
        group->setObjectName("group");
        group->setExclusive(true);
        break;
      }
      case Control::Option: {
        auto* b = new QRadioButton(toQt(p.text), strip);
        b->setObjectName(QString("oClientField%1Option%2").arg(p.definition).arg(p.option));
        setPosAndSize(b, p.pos, p.size);
        b->setFocusPolicy(p.tabStop ? Qt::TabFocus : Qt::NoFocus);
        strip->findChild<QButtonGroup*>("group")->addButton(b);
        QObject::connect(b, &QRadioButton::clicked, b, [] { TICK(); });
        tag(b, p);
        oCustomFields.push_back(b);
        break;
      }
      case Control::Entry: oCustomFields.push_back(makeValueField(page, p, *d)); tag(oCustomFields.back(), p); break;
      case Control::Memo: {
        QPlainTextEdit* memo = makeMLE(page, p.pos, p.size);
        memo->setObjectName(QString("oClientField%1").arg(p.definition));
        memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setFontName(memo, "10.Arial");
        memo->installEventFilter(new MemoTrimOnLeave(memo));
        tag(memo, p);
        oCustomFields.push_back(memo);
        break;
      }
    }
  }
  return true;
}

// Checks a number or date when its field is left, and after a pick in the calendar. A missing
// field, or one without a definition, is accepted. A refusal marks the field and brings the focus
// back; acceptance removes the mark.
bool CLIENTFIELDVALID(SLEPic* field) {
  if (!field) return true;
  const CustomField* def = definitionOf(field);
  if (!def) return true;
  PictureFieldModel& m = field->model();
  const char type = m.DataType;
  bool accepted = true;
  double number = 0;
  // A value still as stored is kept as it stands, within today's limits or not (see field_checks.h).
  const bool asStored = m.HoldsDataAsSet();
  if (type == 'N') {
    const FieldValue v = m.GetData();
    number = valueKind(v) == 'N' ? std::get<double>(v) : 0;
    accepted = asStored || clientFieldWithinLimits(*def, 'N', number, {}, false);
  } else if (type == 'D' && !asStored) {
    // An untouched date still shows its slashes, so they are removed before testing for blank.
    const bool empty = AllTrim(StrTran(m.EditBuffer(), "/", "")).empty();
    if (!empty) {
      // The year is completed before the value is read, so that the limits see the full date.
      ASSUMECURRENTYEAR(m, clientFieldsToday()());
      field->refresh();
    }
    const FieldValue v = m.GetData();
    const Date date = valueKind(v) == 'D' ? std::get<Date>(v) : Date();
    accepted = clientFieldWithinLimits(*def, 'D', 0, date, empty);
  }
  if (!accepted) {
    // The refused text stays for correction.
    markField(field);
    QWidget* f = field;
    // The focus change under way has to finish first, so the return is queued for the next turn of
    // the event loop. With the field as context, the call is dropped if the field is deleted
    // before then.
    QTimer::singleShot(0, f, [f] { f->setFocus(Qt::OtherFocusReason); });
    CLINK();
    return false;
  }
  unmarkField(field);
  // Negative numbers show pink, set after the mark is removed.
  if (type == 'N' && number < 0) setForeground(field, clr::kPink);
  return true;
}

// The definition is looked up when the calendar opens, not when the block is made; only the page
// is kept.
std::function<void(SLEPic*)> CLIENTDATEBLOCK(QWidget* page) {
  return [page](SLEPic* field) {
    const CustomField* def = definitionOf(field);
    if (GETNEWDATE(page, field, "Enter " + (def ? def->caption : std::string()))) {
      // The picked date is checked like a typed one.
      CLIENTFIELDVALID(field);
    }
  };
}

// Builds the stored text from the controls. Each value goes to the piece its position names, 3 to
// pieces[2], so the order of the controls does not matter and positions outside the range are
// skipped. A number is written even when its field is empty, as 0, while an empty date gives an
// empty piece.
std::string PUTCLIENTFIELDDATA(const std::vector<QWidget*>& oCustomFields) {
  std::array<std::string, kClientFieldPositions> pieces;
  for (QWidget* w : oCustomFields) {
    const int pos = position(w);
    if (pos < 1 || pos > kClientFieldPositions) continue;
    std::string& piece = pieces[static_cast<size_t>(pos - 1)];
    switch (typeOf(w)) {
      case 'D': {
        auto* f = static_cast<SLEPic*>(w);
        const FieldValue v = f->model().GetData();
        piece = valueKind(v) == 'D' && !std::get<Date>(v).isEmpty() ? DTOC(std::get<Date>(v)) : std::string();
        break;
      }
      case 'N': {
        const FieldValue v = static_cast<SLEPic*>(w)->model().GetData();
        piece = userDataNumber(valueKind(v) == 'N' ? std::get<double>(v) : 0);
        break;
      }
      case 'L': piece = AllTrim(userDataText(fromQt(static_cast<QComboBox*>(w)->currentText()))); break;
      case 'M':
        // All options of a strip share one position, so only the checked one writes; with none
        // checked the piece stays empty.
        if (static_cast<QRadioButton*>(w)->isChecked()) piece = std::to_string(w->property("vtOption").toInt());
        break;
      case 'O': piece = MEMOTRIM(userDataText(fromQt(static_cast<QPlainTextEdit*>(w)->toPlainText()))); break;
      default: piece = AllTrim(userDataText(textOfField(static_cast<SLEPic*>(w)))); break;
    }
  }
  const std::string stored = joinUserData(pieces);
  DEBUG(stored, "W+/G");
  return stored;
}

// Fills the controls from a client's stored text, each from the piece at its own position.
void LOADCLIENTFIELDS(const std::vector<QWidget*>& oCustomFields, std::string_view userData) {
  for (QWidget* w : oCustomFields) {
    const std::string piece = userDataPiece(userData, position(w));
    if (const CustomField* d = definitionOf(w)) DEBUG(d->caption + ": " + piece, "W+/BR");
    switch (typeOf(w)) {
      case 'D':
      case 'N': {
        auto* f = static_cast<SLEPic*>(w);
        // A blank piece clears the field, so a number never entered shows as empty and not as 0. A
        // mark left from an earlier refusal goes as well.
        if (AllTrim(piece).empty()) f->Clear();
        else f->SetData(typeOf(w) == 'D' ? FieldValue(CTOD(piece)) : FieldValue(Val(piece)));
        unmarkField(f);
        break;
      }
      case 'L': {
        auto* list = static_cast<QComboBox*>(w);
        int i = piece.empty() ? -1 : list->findText(toQt(piece), Qt::MatchExactly);
        if (i < 0 && !piece.empty()) {
          // A stored choice no longer offered stays shown, so that a save keeps it.
          list->addItem(toQt(piece));
          i = list->count() - 1;
        }
        list->setCurrentIndex(i);
        break;
      }
      // The piece holds the slot number: "2" checks option 2 and unchecks the rest, and an empty
      // piece leaves none checked. The default option plays no part here.
      case 'M': setOption(static_cast<QRadioButton*>(w), !piece.empty() && static_cast<int>(Val(piece)) ==
                                                                                 w->property("vtOption").toInt());
        break;
      case 'O': static_cast<QPlainTextEdit*>(w)->setPlainText(toQt(piece)); break;
      default: static_cast<SLEPic*>(w)->SetData(FieldValue(piece)); break;
    }
  }
}

// Unlike loading an empty text, this checks the options marked as default; lists go to no choice
// and the other controls become empty.
void CLEARCLIENTFIELDS(const std::vector<QWidget*>& oCustomFields) {
  for (QWidget* w : oCustomFields) {
    switch (typeOf(w)) {
      case 'L': static_cast<QComboBox*>(w)->setCurrentIndex(-1); break;
      case 'M': setOption(static_cast<QRadioButton*>(w), w->property("vtDefault").toBool()); break;
      case 'O': static_cast<QPlainTextEdit*>(w)->clear(); break;
      default: {
        auto* f = static_cast<SLEPic*>(w);
        f->Clear();
        unmarkField(f);
        break;
      }
    }
  }
}

}  // namespace vt
