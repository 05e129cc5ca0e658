// The address rows by country and the postal-code look-up.

#include "clients/editor/address_rows.h"

#include <QComboBox>
#include <algorithm>
#include <functional>
#include <QEvent>
#include <QLineEdit>

#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/settings.h"
#include "clients/editor/client_editor_p.h"
#include "clients/editor/field_checks.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "platform/tables/work_area.h"
#include "ui/fields/picture_format.h"
#include "ui/fields/slepic.h"

namespace vt {

namespace {

using tables::Value;
using tables::WorkArea;

// Lays out the lower address rows of the client editor for each country mode and turns a typed
// postal code into a city, state or list of places. One mode, derived from the settings, selects
// the row plan, the field rectangles, the key length and the columns read. The builders create the
// controls from those rectangles and store them in the open editor's control set. ISGOODZIP later
// passes the typed code to the look-up and writes the result into the same controls. In the United
// Kingdom the town list and the county vector are parallel, so both have to be replaced together.
std::string column(const WorkArea& table, std::string_view name) {
  if (table.eof() || table.fieldIndex(name) < 0) return {};
  // A value that is not text gives an empty string, just as a missing column or the end of the
  // table does, so callers need no checks of their own.
  const Value v = table.get(name);
  return v.isText() ? Trim(v.text()) : std::string();
}

// The table on the order of its codes for a scope, its previous order back afterwards.
class CodeOrder {
 public:
  // The previous order is taken in the initialiser list, before the body switches to order 1. The
  // destructor then puts it back on every way out of the look-up, also the early returns.
  explicit CodeOrder(WorkArea& table) : table_(table), order_(table.orderNumber()) { table_.setOrder(1); }
  ~CodeOrder() { table_.setOrder(order_); }
  CodeOrder(const CodeOrder&) = delete;
  CodeOrder& operator=(const CodeOrder&) = delete;

 private:
  WorkArea& table_;
  size_t order_;
};

// The number of leading characters that form the search key. A nine-character United States code
// such as 123456789 is therefore looked up as 12345.
int keyLength(CountryMode mode) {
  switch (mode) {
    case CountryMode::Canada: return 6;
    case CountryMode::Australia:
    case CountryMode::UnitedKingdom: return 4;
    default: return 5;
  }
}

// The rows of one code from the hit on: the suburbs (Australia) or towns and counties (United
// Kingdom), in index order.
void collectPlaces(WorkArea& table, CountryMode mode, ZipLookup& r) {
  // The table must already stand on the first row of the code. The loop moves the record pointer
  // forward and stops on the first row with another prefix or at the end of the table.
  const std::string prefix = Left(column(table, "ZipCode"), 4);
  const bool british = mode == CountryMode::UnitedKingdom;
  while (!table.eof() && Left(column(table, "ZipCode"), 4) == prefix) {
    r.places.push_back(column(table, british ? "Town" : "City"));
    // A county is added for each town, also an empty one, so that both vectors keep the same
    // length and index.
    if (british) r.counties.push_back(column(table, "County"));
    table.skip();
  }
}

// Runs `act` when the watched widget loses the focus.
class FocusOutWatch : public QObject {
 public:
  // The watched widget is the parent, so Qt deletes the filter together with it.
  FocusOutWatch(QObject* watched, std::function<void()> act) : QObject(watched), act_(std::move(act)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) act_();
    // Returning false lets the widget still handle its own loss of focus.
    return false;
  }

 private:
  std::function<void()> act_;
};

QComboBox* makePlaceList(QWidget* page, const FieldPlace& place, const char* name) {
  auto* list = new QComboBox(page);
  list->setObjectName(name);
  list->setEditable(true);
  // Typed text must not become an item, because the item positions are used as indexes into the
  // counties.
  list->setInsertPolicy(QComboBox::NoInsert);
  // The height below the entry divided by 16 for each line: a rectangle 150 high gives (150 - 20)
  // / 16 = 8 visible items, and never fewer than one.
  list->setMaxVisibleItems(std::max(1, (place.fieldSize.h - 20) / 16));
  const FieldPlace entry = entryPart(place);
  setPosAndSize(list, entry.fieldPos, entry.fieldSize);
  list->setFocusPolicy(Qt::StrongFocus);
  return list;
}

// The list may be null, as only one mode creates each of them. The entry text is set last because
// Qt selects the first item when an empty list is filled, which would otherwise replace the text
// to be shown.
void showPlaces(QComboBox* list, const std::vector<std::string>& places, const std::string& shown) {
  if (!list) return;
  list->clear();
  for (const std::string& p : places) list->addItem(toQt(p));
  list->setEditText(toQt(shown));
}

void putText(SLEPic* field, const std::string& text) {
  if (field) field->SetData(FieldValue(text));
}

}  // namespace

// The order of the tests decides when more than one flag is set: United Kingdom before Canada
// before Australia. Verification matters only when none of the three is set.
CountryMode countryMode(const Settings& s) {
  if (s.lIsUnitedKingdom) return CountryMode::UnitedKingdom;
  if (s.lIsCanadian) return CountryMode::Canada;
  if (s.lIsAustralian) return CountryMode::Australia;
  return s.lVerifyZipCodes ? CountryMode::UnitedStatesVerified : CountryMode::UnitedStates;
}

bool usesPostalTable(CountryMode mode) { return mode != CountryMode::UnitedStates; }

// The steps of every plan add up to 73 (23 + 25 + 25), so the telephone rows that follow start at
// the same height in every country.
std::vector<AddressRowStep> addressRowPlan(CountryMode mode) {
  switch (mode) {
    case CountryMode::UnitedKingdom:
      return {{AddressRow::PostCode, 23}, {AddressRow::Town, 25}, {AddressRow::City, 25}};
    case CountryMode::UnitedStates:
      return {{AddressRow::Address2, 23}, {AddressRow::City, 25}, {AddressRow::StateAndZip, 25}};
    default: return {{AddressRow::Address2, 23}, {AddressRow::ZipAndState, 25}, {AddressRow::City, 25}};
  }
}

FieldPlace cityPlace(CountryMode mode, int captionX, int fieldX, int y) {
  FieldPlace p;
  p.captionPos = {captionX, y};
  p.fieldPos = {fieldX, y};
  p.leaveId = 1.3;
  if (mode == CountryMode::Australia) {
    p.caption = "Locality";
    // Heights count upwards from the bottom, so a rectangle 150 high that starts 130 below the row
    // has its top 20 on the row itself. The rest is room for the opened list.
    p.fieldPos = {fieldX, y - 130};
    p.fieldSize = {190, 150};
    // The suburb list is a combo box and not a picture field, so it carries no field check.
    p.leaveId = 0;
    p.list = true;
  } else {
    p.caption = mode == CountryMode::UnitedKingdom ? "County" : "City";
  }
  return p;
}

FieldPlace statePlace(CountryMode mode, const Settings& s, int captionX, int fieldX, int y, int zipWidth) {
  FieldPlace p;
  if (mode == CountryMode::UnitedKingdom) {
    // The United Kingdom has no state. The empty sizes say so, and PLACESTATEGET returns before it
    // would use them.
    p.captionSize = p.fieldSize = {0, 0};
    return p;
  }
  if (mode == CountryMode::UnitedStates) {
    p.caption = s.cStateZipLabel;
    p.captionPos = {captionX, y};
    p.fieldPos = {fieldX, y};
    p.fieldSize = {30, 20};
    p.picture = "@! AA";
    p.leaveId = 2.9;
    return p;
  }
  struct Row {
    const char* caption;
    int captionWidth, distance, width;
    const char* picture;
    double id;
  };
  const Row row = mode == CountryMode::Canada      ? Row{"Province", 50, 60, 25, "@! AA", 2.2}
                  : mode == CountryMode::Australia ? Row{"State", 40, 50, 35, "@! AAA", 2.2}
                                                   : Row{"State", 30, 40, 25, "@! AA", 2.1};
  // The state's caption starts 10 to the right of the postal code. For Canada with a code field 65
  // wide, the caption stands at fieldX + 75 and the field 60 further, at fieldX + 135.
  const int x = fieldX + zipWidth + 10;
  p.caption = row.caption;
  p.captionPos = {x, y};
  p.captionSize = {row.captionWidth, 20};
  p.fieldPos = {x + row.distance, y};
  p.fieldSize = {row.width, 20};
  p.picture = row.picture;
  p.leaveId = row.id;
  return p;
}

FieldPlace zipPlace(CountryMode mode, const Settings& s, int captionX, int fieldX, int y) {
  FieldPlace p;
  p.captionPos = {captionX, y};
  p.fieldPos = {fieldX, y};
  p.picture = s.cZipPicture;
  p.leaveId = 3;
  switch (mode) {
    case CountryMode::UnitedKingdom: p.caption = "Post Code"; p.fieldSize = {75, 20}; break;
    case CountryMode::Canada: p.caption = "Postal Code"; p.fieldSize = {65, 20}; break;
    case CountryMode::Australia: p.caption = "Post Code"; p.fieldSize = {40, 20}; break;
    case CountryMode::UnitedStatesVerified: p.caption = "Zip Code"; p.fieldSize = {90, 20}; break;
    case CountryMode::UnitedStates:
      // The state row's caption names both; the code follows the 30-wide state field.
      p.fieldPos = {fieldX + 30, y};
      p.fieldSize = {90, 20};
      break;
  }
  return p;
}

FieldPlace townPlace(int captionX, int fieldX, int y) {
  FieldPlace p;
  p.caption = "Town";
  p.captionPos = {captionX, y};
  // The same 130 offset as the suburb list, which puts the entry part on the row and the opened
  // list below it.
  p.fieldPos = {fieldX, y - 130};
  p.fieldSize = {190, 150};
  p.list = true;
  return p;
}

FieldPlace entryPart(FieldPlace place) {
  if (!place.list) return place;
  // Moves from the bottom of the rectangle to its top strip: y - 130 + 150 - 20 is y again, level
  // with the caption.
  place.fieldPos.y += place.fieldSize.h - 20;
  place.fieldSize.h = 20;
  return place;
}

bool zipFitsPicture(std::string_view code, std::string_view zipPicture) {
  // This picture has nine positions, but the short code of five digits is accepted as well, so it
  // cannot go through the general count below.
  if (zipPicture == "@R 99999-9999") return code.size() == 5 || code.size() == 9;
  const PictureParts parts = splitPicture(zipPicture);
  // A picture without a mask sets no length, so any code that is not empty passes.
  if (parts.mask.empty()) return !code.empty();
  // With "@R" the literals are shown, not typed: only the template positions take characters.
  size_t positions = parts.mask.size();
  if (parts.functions.find('R') != std::string::npos)
    positions = static_cast<size_t>(std::count_if(parts.mask.begin(), parts.mask.end(), isTemplateChar));
  return code.size() == positions;
}

ZipLookup lookUpZipCode(std::string code, CountryMode mode, std::string_view zipPicture, WorkArea* table,
                        bool changed) {
  ZipLookup r;
  r.code = code;
  // Without a table, only the length of the code is judged. The result is then good or not but
  // never filled, so no other field is touched.
  if (mode == CountryMode::UnitedStates || !table) {
    r.good = zipFitsPicture(code, zipPicture);
    return r;
  }
  const int k = keyLength(mode);
  CodeOrder order(*table);
  // The code's row and the places after it are read as of one moment, so that a place another
  // station renames meanwhile is listed once.
  table->readAsOneMoment([&] {
    // Starting from an empty result inside the read means that a repeated run could not add the
    // same places twice.
    r = ZipLookup{};
    r.code = code;
    if (!table->seek(Value(Left(code, k)))) return;
    r.good = true;
    // The code is on file, but the user did not change it. Returning here keeps a city or state
    // that was edited by hand from being overwritten.
    if (!changed) return;
    r.filled = true;
    switch (mode) {
      case CountryMode::Australia:
        r.city = column(*table, "City");
        r.state = column(*table, "State");
        collectPlaces(*table, mode, r);
        break;
      case CountryMode::UnitedKingdom:
        r.place = column(*table, "Town");
        // The county travels in the city member, because the city row is the county field in this
        // mode.
        r.city = column(*table, "County");
        collectPlaces(*table, mode, r);
        break;
      default:
        r.city = column(*table, "City");
        r.state = column(*table, "State");
        // A code of the key length or of nine characters stays as typed. One of another length,
        // for example seven digits in the United States, is replaced by the code stored in the row
        // found.
        if (static_cast<int>(code.size()) != k && code.size() != 9) r.code = column(*table, "ZipCode");
        break;
    }
  });
  return r;
}

ZipLookup placesOfZipCode(std::string_view code, CountryMode mode, WorkArea* table) {
  if ((mode != CountryMode::Australia && mode != CountryMode::UnitedKingdom) || AllTrim(code).empty())
    return {};
  // The code counts as changed here, since otherwise the look-up would stop before it reads the
  // places. Without a table the result has no places.
  ZipLookup r = lookUpZipCode(AllTrim(code), mode, {}, table, true);
  return r.good ? r : ZipLookup{};
}

std::vector<std::string>& aTownCounties() {
  static std::vector<std::string> counties;
  return counties;
}

QWidget* PLACECITYGET(QWidget* page, int y) {
  ClientEditorControls* c = openClientEditor();
  const FieldPlace place = cityPlace(countryMode(settings()), kEditorCaptionX, kEditorFieldX, y);
  SETGETTITLE(page, place.captionPos.x, place.captionPos.y, place.caption, place.captionSize);
  if (place.list) {
    // Only one of oSuburbList and oCity is set in a run, so code that uses either has to allow for
    // null.
    c->oSuburbList = makePlaceList(page, place, "oCity");
    return c->oSuburbList;
  }
  c->oCity = makeEditorField(page, {.name = "oCity",
                                    .pos = place.fieldPos,
                                    .size = place.fieldSize,
                                    .validation = place.leaveId,
                                    .bufferLength = clientColumnWidth("City"),
                                    .formalize = TextKind::Place});
  return c->oCity;
}

QWidget* PLACESTATEGET(QWidget* page, int y) {
  ClientEditorControls* c = openClientEditor();
  const Settings& s = settings();
  const CountryMode mode = countryMode(s);
  if (mode == CountryMode::UnitedKingdom) return nullptr;
  // The width comes from the postal-code field already placed, so that field must be built first
  // where the state stands to its right. The 90 serves when it does not exist yet, as in the
  // unverified United States row, where the width is not used.
  const int zipWidth = c->oZipCode ? currentSize(c->oZipCode).w : 90;
  const FieldPlace place = statePlace(mode, s, kEditorCaptionX, kEditorFieldX, y, zipWidth);
  SETGETTITLE(page, place.captionPos.x, place.captionPos.y, place.caption, place.captionSize);
  // The mask gives the number of characters: AA allows two and AAA three.
  const int maskLength = static_cast<int>(splitPicture(place.picture).mask.size());
  c->oState = makeEditorField(page, {.name = "oState",
                                     .pos = place.fieldPos,
                                     .size = place.fieldSize,
                                     .validation = place.leaveId,
                                     .bufferLength = maskLength,
                                     .picture = place.picture});
  return c->oState;
}

QWidget* PLACEZIPCODEGET(QWidget* page, int y) {
  ClientEditorControls* c = openClientEditor();
  const Settings& s = settings();
  const CountryMode mode = countryMode(s);
  const FieldPlace place = zipPlace(mode, s, kEditorCaptionX, kEditorFieldX, y);
  if (!place.caption.empty())
    SETGETTITLE(page, place.captionPos.x, place.captionPos.y, place.caption, place.captionSize);
  // A blank value as wide as the column is formatted to find the length, so the literals of the
  // picture are counted too.
  const int length = static_cast<int>(formatText(Space(clientColumnWidth("ZipCode")), s.cZipPicture).size());
  c->oZipCode = makeEditorField(page, {.name = "oZipCode",
                                       .pos = place.fieldPos,
                                       .size = place.fieldSize,
                                       .validation = place.leaveId,
                                       .bufferLength = length,
                                       .picture = place.picture,
                                       .windAtK = mode == CountryMode::Australia || mode == CountryMode::UnitedKingdom,
                                       .autoNumLock = !s.lIsCanadian});
  return c->oZipCode;
}

QComboBox* placeTownList(QWidget* page, int y) {
  ClientEditorControls* c = openClientEditor();
  const FieldPlace place = townPlace(kEditorCaptionX, kEditorFieldX, y);
  SETGETTITLE(page, place.captionPos.x, place.captionPos.y, place.caption, place.captionSize);
  QComboBox* towns = makePlaceList(page, place, "oAddress2");
  QObject::connect(towns, &QComboBox::activated, towns, [towns](int) { SETUKCOUNTY(towns); });
  // The activated signal covers a town picked from the list. The focus watch covers a town typed
  // into the entry, for which that signal may not come.
  towns->installEventFilter(new FocusOutWatch(towns, [towns] { SETUKCOUNTY(towns); }));
  c->oTownList = towns;
  return towns;
}

bool ISGOODZIP(std::string& code, bool* filledAddress) {
  if (filledAddress) *filledAddress = false;
  ClientEditorControls* c = openClientEditor();
  const Settings& s = settings();
  const CountryMode mode = countryMode(s);
  WorkArea* table = usesPostalTable(mode) ? postalCodeTable() : nullptr;
  if (usesPostalTable(mode) && !table)
    DEBUG("Postal Codes: No Postal-Code Table Open, " + code + " Checked by Its Picture", "R+/N");
  // Without an open editor or code field there is nothing to compare with, so the code counts as
  // changed.
  const bool changed = c && c->oZipCode ? c->oZipCode->model().IsChanged() : true;
  const ZipLookup r = lookUpZipCode(code, mode, s.cZipPicture, table, changed);
  // A refused code leaves the caller's text and all the editor's fields as they were.
  if (!r.good) return false;
  code = r.code;
  if (!r.filled || !c) return true;
  if (filledAddress) *filledAddress = true;
  switch (mode) {
    case CountryMode::Australia:
      showPlaces(c->oSuburbList, r.places, r.city);
      putText(c->oState, r.state);
      break;
    case CountryMode::UnitedKingdom:
      showPlaces(c->oTownList, r.places, r.place);
      putText(c->oCity, r.city);
      // Replaced together with the town list, because SETUKCOUNTY uses an item's position as the
      // index here.
      aTownCounties() = r.counties;
      break;
    default:
      putText(c->oCity, r.city);
      putText(c->oState, r.state);
      break;
  }
  return true;
}

void SETUKCOUNTY(QComboBox* towns) {
  ClientEditorControls* c = openClientEditor();
  if (!towns || !c) return;
  // The chosen town is the item the entry shows.
  const int position = towns->findText(towns->currentText(), Qt::MatchExactly) + 1;
  if (position > 0 && position <= static_cast<int>(aTownCounties().size()))
    putText(c->oCity, aTownCounties()[static_cast<size_t>(position - 1)]);
}

void fillPlaceList(std::string_view code, std::string_view storedPlace) {
  ClientEditorControls* c = openClientEditor();
  if (!c) return;
  const CountryMode mode = countryMode(settings());
  // For a code not on file this is an empty result, so the list and the counties of the previous
  // client are cleared and only the stored place remains in the entry.
  const ZipLookup r = placesOfZipCode(code, mode, postalCodeTable());
  if (mode == CountryMode::UnitedKingdom) {
    showPlaces(c->oTownList, r.places, std::string(storedPlace));
    aTownCounties() = r.counties;
  } else if (mode == CountryMode::Australia) {
    showPlaces(c->oSuburbList, r.places, std::string(storedPlace));
  }
}

}  // namespace vt
