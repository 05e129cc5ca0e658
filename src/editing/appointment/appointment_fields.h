#pragma once
// The office's own appointment fields in the appointment editor: one labelled control per
// definition in the lower part of the editor's frame (a text, number or date entry field, a list,
// or a row of options), filled from the appointment's user-field string; number and date entries
// are checked when they are left; each field's current value is kept in the editor's run-long
// state beside the definitions, and the values are joined back into a user-field string at Save.
// The number field the settings name as the fee field takes the chosen type's fee.

#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace vt {

class SLEPic;

// Builds the labels and controls of every definition in `box` and loads their values.
void PLACEAPPTFIELDS(QWidget* box, const std::string& stored);
// Shows the stored value of a list, date, number or text control and takes it as its value.
void LOADAPPTFIELD(QWidget* control, const std::string& stored);
// Copies what a control shows into its definition's current value.
void SETAPPTFIELDDATA(QWidget* control);
// The check of a number or date field when it is left: true when the value is accepted; a refusal
// shows the last accepted value in the failure colours, sounds the clink and keeps the focus.
bool APPTFIELDVALID(SLEPic* field);
// The right-click action of a date field: the date picker over the field.
std::function<void()> APPTDATEBLOCK(SLEPic* field);
// The user-field string of the current values.
std::string PUTAPPTFIELDDATA();
// The width of a text in the control's font, trailing blanks left out, plus 20.
int CAPTIONWIDTH(QWidget* control, std::string_view text);

// The open editor's fee field (nullptr when there is none) and what the type choice does with it.
SLEPic* apptFeeField();
void setApptFieldFee(double fee);

}  // namespace vt
