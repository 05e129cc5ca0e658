/*
 * Places the custom appointment fields in the editor's box, fills them from the stored string and
 * keeps their values in the session until they are joined for saving. PLACEAPPTFIELDS() has to run
 * first, as it sizes the value list to one entry per definition; each control finds its entry
 * through the index in its "apptField" property. Loading and editing both end in the value list,
 * with date and number entries checked on the way. PUTAPPTFIELDDATA() joins that list without
 * looking at the controls, so input not yet taken over is not part of the result.
 */
#include "editing/appointment/appointment_fields.h"

#include <QLabel>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QPointer>
#include <QRadioButton>
#include <QVariant>
#include <algorithm>
#include <cstdlib>

#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/settings.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "editing/appointment/appointment_editor.h"
#include "editing/appointment/appointment_fields_rules.h"
#include "editing/datepicker/get_new_date.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/hover_highlight.h"
#include "platform/gui/widgets.h"
#include "text/normalise.h"
#include "ui/common/sound_cues.h"
#include "ui/fields/slepic.h"

namespace vt {

namespace {

using appt::fieldPiece;

// QPointer turns null when the widget is destroyed, so nothing here is left pointing into a closed
// editor.
QPointer<SLEPic> gFeeField;
QPointer<QWidget> gBox;

// Runs parallel to settings().aApptFields, separators included. PLACEAPPTFIELDS() refills it, so
// references into it must not be kept across that call.
std::vector<Value>& values() { return appointmentSession().apptFieldValues; }

Date today() {
  const auto& clock = appointmentEditorHooks().today;
  return clock ? clock() : Date::today();
}

// The cargo of a control: the definition's index in the list (from 0), and for an option button
// its option number.
int indexOf(const QWidget* control) { return control->property("apptField").toInt(); }
// A control without the "apptField" property would read as index 0 and act on the first
// definition.
const CustomField& definitionOf(const QWidget* control) {
  return settings().aApptFields[static_cast<size_t>(indexOf(control))];
}
Value& valueOf(const QWidget* control) { return values()[static_cast<size_t>(indexOf(control))]; }

void setColours(QWidget* field, int text, int background) {
  setTextColour(field, text);
  setBackground(field, background);
  field->setProperty("vtBackground", background);
}

// The empty value a field shows and starts from.
FieldValue emptyValue(const CustomField& f) {
  if (f.type == "D") return Date();
  if (f.type == "N") return 0.0;
  return std::string();
}

// Picks the form by the definition's type, so the control gets a date, a number or text as its
// picture expects.
FieldValue asField(const CustomField& f, const Value& v) {
  if (f.type == "D") return v.date();
  if (f.type == "N") return v.number();
  return v.text();
}

void placeList(QWidget* box, int index, int y, int width) {
  const CustomField& f = settings().aApptFields[static_cast<size_t>(index)];
  auto* list = new QComboBox(box);
  list->setObjectName(QStringLiteral("ApptField%1").arg(index + 1));
  list->setEditable(false);
  setPosAndSize(list, {118, y}, {width, 20});
  setFontName(list, "10.Courier");
  list->setFocusPolicy(Qt::StrongFocus);
  list->setProperty("apptField", index);
  for (const std::string& c : f.choices) list->addItem(toQt(c));
  QObject::connect(list, &QComboBox::activated, list, [list](int) { SETAPPTFIELDDATA(list); });
  // Leaving the list takes what it shows, too.
  class Leave : public QObject {
   public:
    using QObject::QObject;
    // Returns false so that the list still handles the event itself. The filter is a child of the
    // list and goes with it.
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::FocusOut) SETAPPTFIELDDATA(static_cast<QWidget*>(watched));
      return false;
    }
  };
  list->installEventFilter(new Leave(list));
}

void placeOptions(QWidget* box, int index, int y, const std::string& stored) {
  const CustomField& f = settings().aApptFields[static_cast<size_t>(index)];
  // The buttons of one field share this row as their parent, so Qt keeps one of them checked
  // without affecting other option fields.
  QWidget* row = makeStatic(box, {118, y - 2}, {currentSize(box).w - 128, 20}, st::kText);
  row->setObjectName(QStringLiteral("ApptField%1").arg(index + 1));
  const appt::OptionStart start = appt::optionStart(f, fieldPiece(stored, f.position));
  // Option fields do not pass through LOADAPPTFIELD(), so their starting value is stored here. It
  // comes separately from the button to check, `start.shown`.
  values()[static_cast<size_t>(index)] = Value(start.value);
  int x = 5;
  const std::vector<std::string> captions = appt::optionCaptions(f);
  for (int k = 1; k <= static_cast<int>(captions.size()); ++k) {
    auto* button = new QRadioButton(toQt(appt::shownOptionCaption(captions[size_t(k - 1)])), row);
    button->setObjectName(QStringLiteral("ApptField%1Option%2").arg(index + 1).arg(k));
    button->setProperty("apptField", index);
    button->setProperty("apptOption", k);
    // The first button alone takes Tab, which makes the row a single stop.
    button->setFocusPolicy(k == 1 ? Qt::TabFocus : Qt::NoFocus);
    const int width = CAPTIONWIDTH(button, captions[size_t(k - 1)]);
    setPosAndSize(button, {x, 3}, {width, 16});
    // Buttons follow each other with a gap of 7: if the first is 40 wide, the second starts at 5 +
    // 40 + 7 = 52.
    x += width + 7;
    if (k == start.shown) button->setChecked(true);
    QObject::connect(button, &QRadioButton::clicked, button, [button] {
      CLICK();
      valueOf(button) = Value(button->property("apptOption").toInt());
    });
  }
}

// Sets up the picture field for text, a number or a date. Text is stored when the focus leaves,
// while dates and numbers go through APPTFIELDVALID(), which stores them if accepted.
void placeEntry(QWidget* box, int index, int y, int width, const std::string& stored) {
  const Settings& s = settings();
  const CustomField& f = s.aApptFields[static_cast<size_t>(index)];
  auto* field = new SLEPic(box, {118, y}, {width, 20});
  field->setObjectName(QStringLiteral("ApptField%1").arg(index + 1));
  field->setProperty("apptField", index);
  setFontName(field, "10.Courier");
  PictureFieldModel& m = field->model();
  m.WindAtK = true;
  m.HoldFormat = true;
  const char type = f.type == "D" ? 'D' : f.type == "N" ? 'N' : 'C';
  m.DataType = type;
  m.AutoNumLock = type != 'C' && static_cast<bool>(prefs().lAutoNumLock);
  if (type == 'D') {
    field->SetPicture("99/99/9999");
    field->SetBufferLength(10);
    field->setProperty("helpLink", toQt(std::string("Right\xFA" "Click for Calendar")));
    field->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(field, &QWidget::customContextMenuRequested, field, [field] { APPTDATEBLOCK(field)(); });
  } else {
    if (!f.picture.empty()) field->SetPicture(f.picture);
    if (f.displayLength > 0) field->SetBufferLength(f.displayLength);
    if (type == 'N') field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  field->Create();
  field->setFocusPolicy(Qt::StrongFocus);
  if (type == 'D') {
    // A date typed without its year is completed before the date check.
    m.DateValidBlock = [](const std::string&, PictureFieldModel& model) -> FieldValue {
      // "12/20" reads as "12/20/" with a blank year.
      const std::string typed = RTrim(model.EditBuffer());
      const char sep = dateFormat().separator;
      // One separator with something after it means day and month without a year. A buffer already
      // ending in the separator is left alone, and a count of 1 also guarantees that back() has a
      // character to read.
      if (std::count(typed.begin(), typed.end(), sep) == 1 && typed.back() != sep) model.SetText(typed + sep);
      ASSUMECURRENTYEAR(model, today());
      if (!SLEVALIDATEDATE(model)) return std::monostate();
      return readFieldDate(model.EditBuffer());
    };
  }
  if (type == 'C') {
    QObject::connect(field, &SLEPic::inputFocusLost, field, [field] { SETAPPTFIELDDATA(field); });
  } else {
    m.RangeBlock = [field](const std::string&, PictureFieldModel&) { return APPTFIELDVALID(field); };
  }
  // The fee setting counts fields from 1. It must be matched before LOADAPPTFIELD(), which
  // compares the field with gFeeField to offer the default fee.
  if (index + 1 == s.nApptFeeField) gFeeField = field;
  LOADAPPTFIELD(field, stored);
}

}  // namespace

// Builds the fields in definition order and drops the values of the previous opening. `stored` is
// the whole joined string; every field takes its own piece from it.
void PLACEAPPTFIELDS(QWidget* box, const std::string& stored) {
  const std::vector<CustomField>& defs = settings().aApptFields;
  const int count = static_cast<int>(defs.size());
  values().assign(defs.size(), Value());
  gFeeField = nullptr;
  gBox = box;
  const int w = currentSize(box).w;
  for (int i = 0; i < count; ++i) {
    const CustomField& f = defs[static_cast<size_t>(i)];
    // A separator gets no control, but keeps its empty entry in the values so that the indexes
    // still match the definitions.
    if (f.isSeparator()) continue;
    const int y = appt::fieldRowY(count, i);
    QWidget* label = makeStatic(box, {10, y - 1}, {100, 20}, st::kText, f.caption + ":", st::kRight | st::kVCenter);
    label->setObjectName(QStringLiteral("ApptFieldLabel%1").arg(i + 1));
    if (auto* text = qobject_cast<QLabel*>(label)) fitCaptionToBox(text);  // the office's own caption
    if (f.type == "L") {
      placeList(box, i, y, appt::fieldWidth(f, w));
      // Found by the object name placeList() gives it, so the two must stay the same. The other
      // kinds load themselves while being placed.
      LOADAPPTFIELD(box->findChild<QComboBox*>(QStringLiteral("ApptField%1").arg(i + 1)), stored);
    } else if (appt::isOptionField(f)) {
      placeOptions(box, i, y, stored);
    } else {
      placeEntry(box, i, y, appt::fieldWidth(f, w), stored);
    }
  }
}

// Shows the field's piece of `stored`, then reads the control back through SETAPPTFIELDDATA(), so
// that the value list agrees with what is shown.
void LOADAPPTFIELD(QWidget* control, const std::string& stored) {
  if (!control) return;
  const CustomField& f = definitionOf(control);
  const std::string piece = fieldPiece(stored, f.position);
  if (auto* list = qobject_cast<QComboBox*>(control)) {
    const std::optional<int> choice = piece.empty() ? std::nullopt : appt::listChoice(f.choices, piece);
    list->setCurrentIndex(choice ? *choice : -1);
    // A stored text that is no choice is shown and saved back as it is.
    list->setPlaceholderText(choice || piece.empty() ? QString() : toQt(piece));
  } else if (auto* field = qobject_cast<SLEPic*>(control)) {
    if (piece.empty()) {
      // While the session holds no client code, an empty fee field starts with the first type's
      // fee.
      if (field == gFeeField && appointmentSession().aClientData.code.empty() && !settings().aApptTypeList.empty())
        field->SetData(settings().aApptTypeList.front().fee);
      else
        field->SetData(emptyValue(f));
    } else if (f.type == "D") {
      field->SetData(CTOD(piece));
    } else if (f.type == "N") {
      // Text that is no number reads as 0, which is then shown as a blank field.
      field->SetData(std::atof(piece.c_str()));
    } else {
      field->SetData(piece);
    }
  }
  SETAPPTFIELDDATA(control);
}

void SETAPPTFIELDDATA(QWidget* control) {
  if (!control || indexOf(control) >= static_cast<int>(values().size())) return;
  const CustomField& f = definitionOf(control);
  if (auto* list = qobject_cast<QComboBox*>(control)) {
    // With no line selected the placeholder is read, which is where LOADAPPTFIELD() puts a stored
    // text that matches no choice.
    valueOf(control) = Value(fromQt(list->currentIndex() >= 0 ? list->currentText() : list->placeholderText()));
    return;
  }
  if (auto* button = qobject_cast<QRadioButton*>(control)) {
    // An unchecked button must not overwrite the number of the checked one.
    if (button->isChecked()) valueOf(control) = Value(button->property("apptOption").toInt());
    return;
  }
  auto* field = qobject_cast<SLEPic*>(control);
  if (!field) return;
  const FieldValue v = field->model().GetData();
  if (f.type == "D") {
    const Date* d = std::get_if<Date>(&v);
    valueOf(field) = Value(d ? *d : Date());
  } else if (f.type == "N") {
    const double* n = std::get_if<double>(&v);
    valueOf(field) = Value(n ? *n : 0.0);
    if (n && *n < 0) setTextColour(field, 3);
  } else {
    const std::string* t = std::get_if<std::string>(&v);
    // The text is stored and written back in the same form, so the field shows what will be saved.
    const std::string text = LJUST(t ? *t : std::string());
    valueOf(field) = Value(text);
    field->SetData(text);
  }
  const Value& now = valueOf(field);
  // An empty date or a 0 is shown as a blank field; the value stored above stays.
  if ((f.type == "D" && now.date().isEmpty()) || (f.type == "N" && now.number() == 0)) field->Clear();
}

// Checks a date or number and stores it if it passes; other types are accepted as they are. An
// empty date passes without a check, so a date can be removed.
bool APPTFIELDVALID(SLEPic* field) {
  const CustomField& f = definitionOf(field);
  bool accepted = true;
  double number = 0;
  if (f.type == "N") {
    const FieldValue v = field->model().GetData();
    number = std::holds_alternative<double>(v) ? std::get<double>(v) : 0.0;
    accepted = appt::numberAccepted(f, number);
  } else if (f.type == "D") {
    const FieldValue v = field->model().GetData();
    const Date* typed = std::get_if<Date>(&v);
    if (typed && !typed->isEmpty()) {
      // The year is filled in before the check, so the date is read again afterwards and the
      // completed one is tested.
      ASSUMECURRENTYEAR(field->model(), today());
      field->refresh();
      const FieldValue completed = field->model().GetData();
      const Date* d = std::get_if<Date>(&completed);
      accepted = appt::dateAccepted(f, d ? *d : Date(), today());
    }
  }
  if (!accepted) {
    setColours(field, 0, 3);
    // The value list changes only on acceptance, so it still holds the last good value to put
    // back.
    field->SetData(asField(f, valueOf(field)));
    CLINK();
    return false;
  }
  // `number` stays 0 for a date, so the negative colour is used for numbers alone.
  setColours(field, number < 0 ? 3 : 1, 0);
  SETAPPTFIELDDATA(field);
  return true;
}

// The returned block keeps a plain pointer to the field and must not be called after the field is
// gone.
std::function<void()> APPTDATEBLOCK(SLEPic* field) {
  return [field] {
    QWidget* box = gBox ? gBox.data() : field->parentWidget();
    // The picked day is checked and taken at once, whether or not the Tab that follows it reaches
    // the field while its window is still becoming active again.
    if (GETNEWDATE(box, field, "Enter " + definitionOf(field).caption)) APPTFIELDVALID(field);
  };
}

std::string PUTAPPTFIELDDATA() {
  int aboveTen = 0;
  const std::string joined = appt::joinFieldValues(settings().aApptFields, values(), &aboveTen);
  // Static, so the message appears once per run and not at each save.
  static bool told = false;
  if (aboveTen > 0 && !told) {
    told = true;
    DEBUG("Appointment Fields Above Position 10 are not Saved");
  }
  return joined;
}

int CAPTIONWIDTH(QWidget* control, std::string_view text) {
  return QFontMetrics(control->font()).horizontalAdvance(toQt(RTrim(text))) + 20;
}

// Null when no fee field is set up, when that field is a list or option field, or after its editor
// is destroyed.
SLEPic* apptFeeField() { return gFeeField; }

void setApptFieldFee(double fee) {
  if (!gFeeField) return;
  gFeeField->SetData(fee);
  // SetData() changes the control alone; this call brings the new fee into the values to be saved.
  SETAPPTFIELDDATA(gFeeField);
}

}  // namespace vt
