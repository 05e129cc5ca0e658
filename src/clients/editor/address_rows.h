#pragma once
// The lower address rows of the client editor by country: which rows exist and in which order,
// their captions, pictures and widths, and the postal-code look-up that fills the city and state
// (the suburb list in Australia, the town list and county in the United Kingdom) from the
// postal-code table.
//
// The row plan, the places of the rows and the look-up itself are plain functions over the
// settings and an open table, so that they are tested without a window; the builders and
// ISGOODZIP apply them to the open editor.

#include <string>
#include <string_view>
#include <vector>

#include "data/client_states.h"
#include "platform/gui/geometry.h"

class QComboBox;
class QWidget;

namespace vt::tables {
class WorkArea;
}

namespace vt {

struct Settings;

enum class CountryMode { UnitedKingdom, Canada, Australia, UnitedStatesVerified, UnitedStates };
CountryMode countryMode(const Settings& s);
// Whether the mode looks codes up in the postal-code table.
bool usesPostalTable(CountryMode mode);

// The rows below the first address line, top to bottom; `step` is the distance from the row above.
enum class AddressRow {
  Address2,     // the second address line
  PostCode,     // the postal code alone (United Kingdom)
  Town,         // the town list (United Kingdom)
  ZipAndState,  // the postal code, the state to its right
  City,         // the city, the suburb list or the county
  StateAndZip,  // the state, the postal code to its right (United States without verification)
};
struct AddressRowStep {
  AddressRow row;
  int step;
  friend bool operator==(const AddressRowStep&, const AddressRowStep&) = default;
};
std::vector<AddressRowStep> addressRowPlan(CountryMode mode);

// Where a row's caption and control stand and what the control is.
struct FieldPlace {
  std::string caption;  // empty: no caption of its own
  Pos captionPos;
  Size captionSize{110, 20};
  Pos fieldPos;
  Size fieldSize{190, 20};
  std::string picture;
  double leaveId = 0;  // the field check's id; 0 none
  bool list = false;   // a drop-down list (its rectangle includes the opened list)
  friend bool operator==(const FieldPlace&, const FieldPlace&) = default;
};
// `captionX` and `fieldX` are the editor's caption and field columns, `y` the row.
FieldPlace cityPlace(CountryMode mode, int captionX, int fieldX, int y);
// `zipWidth` is the width of the postal-code field (the state stands to its right).
FieldPlace statePlace(CountryMode mode, const Settings& s, int captionX, int fieldX, int y, int zipWidth);
FieldPlace zipPlace(CountryMode mode, const Settings& s, int captionX, int fieldX, int y);
// The town list of the United Kingdom.
FieldPlace townPlace(int captionX, int fieldX, int y);
// The entry part of a drop-down list: the top 20 pixels of its rectangle.
FieldPlace entryPart(FieldPlace place);

// The postal code checked by the length of its picture: with the default picture 5 or 9
// characters, else every position of the picture's mask filled.
bool zipFitsPicture(std::string_view code, std::string_view zipPicture);

// What the look-up of a typed code found.
struct ZipLookup {
  bool good = false;
  bool filled = false;  // city, state and lists below are to be shown
  std::string code;     // the code as it is to stand in the field
  std::string city;     // the city, suburb or (United Kingdom) county
  std::string state;
  std::string place;                  // United Kingdom: the town
  std::vector<std::string> places;    // the suburbs or towns of the code, in index order
  std::vector<std::string> counties;  // United Kingdom: the county of each town
};
// Looks `code` (raw, trimmed) up. `table` is the postal-code table (nullptr when none is open:
// the code is then checked by its picture); `changed` whether the user changed the field since
// it was filled (an unchanged code that is on file fills nothing). The table is left on the last
// row read; its order is the tag of the codes while it runs and is put back.
ZipLookup lookUpZipCode(std::string code, CountryMode mode, std::string_view zipPicture, tables::WorkArea* table,
                        bool changed);
// The places of a code as the lists hold them, for a loaded client (nothing when not on file).
ZipLookup placesOfZipCode(std::string_view code, CountryMode mode, tables::WorkArea* table);

// The county of each town of the town list; rebuilt with the list.
std::vector<std::string>& aTownCounties();

// The builders of the open editor's rows: each places its caption and control on `page` at row y
// and returns the control.
QWidget* PLACECITYGET(QWidget* page, int y);
QWidget* PLACESTATEGET(QWidget* page, int y);
QWidget* PLACEZIPCODEGET(QWidget* page, int y);
// The town list (United Kingdom).
QComboBox* placeTownList(QWidget* page, int y);
// The postal-code check of the open editor: true when `code` is good (it may be completed from
// the table); fills the city, state and lists of the editor for a changed code. `filledAddress`,
// when given, tells whether this check filled them.
bool ISGOODZIP(std::string& code, bool* filledAddress = nullptr);
// Puts the county of the chosen town into the county field.
void SETUKCOUNTY(QComboBox* towns);
// Fills the suburb or town list of the open editor for a loaded client's code and shows the
// stored place; a code not on file leaves only the stored place in the list's entry.
void fillPlaceList(std::string_view code, std::string_view storedPlace);

}  // namespace vt
