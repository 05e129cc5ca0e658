#pragma once
// The rows that give the spouse columns and the e-mail column of the client record other meanings:
// up to two user fields and a user date in place of the spouse's names and date of birth, and an
// e-mail column that holds a date, a number, an amount or a text of its own picture. The rows are
// built into the open editor; the conversions between the stored text and the edited value are
// plain functions.

#include <string>
#include <string_view>

#include "platform/gui/geometry.h"
#include "ui/fields/picture_field_model.h"

class QWidget;

namespace vt {

class SLEPic;

// The picture and width of a substitute field of type `type` ("C", "N", "$" or "D").
struct SubstituteLayout {
  std::string picture;
  int width = 200;
  friend bool operator==(const SubstituteLayout&, const SubstituteLayout&) = default;
};
SubstituteLayout substituteFieldLayout(std::string_view type, std::string_view picture);
// The entry field's data type for a type letter ("$" is a number).
char substituteDataType(std::string_view type);

// The value the e-mail field edits for the stored text, by the column's type letter.
FieldValue emailFieldValue(std::string_view stored, std::string_view type);
// The text stored for the e-mail field's value.
std::string emailColumnText(const FieldValue& value, std::string_view picture);

// Builds the spouse substitutes below row `y` of `page`, moving `y` down a row for each.
void PLACESPOUSEFIELDS(QWidget* page, int& y);
// The substitutes' leave step: a date gets its year, a text loses its outer blanks, an empty
// field is cleared; a number is left as it is.
void SPOUSEFIELDVALID(SLEPic* field);
// Builds the repurposed e-mail field at `pos` with the editor's field height.
SLEPic* PLACEEMAILFIELD(QWidget* page, Pos pos, Size size);
// The current client's e-mail column as the e-mail field edits it.
FieldValue SETEMAILFIELD();
// The open editor's e-mail field as the e-mail column stores it.
std::string PUTEMAILFIELD();

// Opens the calendar on a right click into a date field, titled `title`.
void openCalendarOnRightClick(SLEPic* field, QWidget* parent, std::string title);

}  // namespace vt
