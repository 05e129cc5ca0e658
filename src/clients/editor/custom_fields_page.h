#pragma once
// The client editor's second page: the office's own client fields, one labelled control per
// definition from the top of the page down, separator lines, and one open-text area at the
// bottom. Number and date fields are checked against their limits when they are left. The values
// go between the controls and the client's `UserData` through PUTCLIENTFIELDDATA,
// LOADCLIENTFIELDS and CLEARCLIENTFIELDS. The editor hands in its second page and its list of the
// page's value controls; the page knows nothing else of the editor.
//
// The layout is a plain function of the definitions and the page size, tested as rectangles.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "core/date.h"
#include "platform/gui/geometry.h"

class QWidget;

namespace vt {

class SLEPic;

// One control of the page as the layout places it.
struct CustomFieldControl {
  enum Kind { Line, Label, List, Strip, Option, Entry, Memo, Frame };
  Kind kind = Label;
  int definition = 0;  // 1-based index in the definitions; 0 for lines and the frame
  int position = 0;    // the piece of `UserData` that holds the value
  char type = 'C';
  Pos pos{};  // from the page's lower-left corner; an option's from its strip's
  Size size{};
  std::string text = {};     // label caption, option caption
  std::string picture = {};  // entry fields
  int option = 0;       // option number 1 to 4
  bool defaultOption = false;
  bool tabStop = false;
};
// The page's controls for the first `count` definitions on a page of `page` size; `captionWidth`
// measures an option's caption as CAPTIONWIDTH does.
std::vector<CustomFieldControl> clientFieldsLayout(const std::vector<CustomField>& definitions, int count, Size page,
                                                   const std::function<int(std::string_view)>& captionWidth);

// The width of `text` without trailing blanks in the control's font, plus 20.
int CAPTIONWIDTH(const QWidget* control, std::string_view text);

// The date the "TODAY" limits mean; tests set another.
std::function<Date()>& clientFieldsToday();
// Whether a number or date is within the definition's limits (an empty date always is).
bool clientFieldWithinLimits(const CustomField& def, char type, double number, Date date, bool empty);

// Builds the page into `oPage2` (the editor's second page) and appends its value controls to
// `oCustomFields` in page order.
bool PLACECLIENTFIELDS(QWidget* oPage2, std::vector<QWidget*>& oCustomFields);
// The leave check of a number or date field: false (pink, focus back, clink) when refused.
bool CLIENTFIELDVALID(SLEPic* field);
// The right-click action of a date field on `page`: the calendar titled after the field's caption.
std::function<void(SLEPic*)> CLIENTDATEBLOCK(QWidget* page);

// The values of the page's controls as the client's `UserData`.
std::string PUTCLIENTFIELDDATA(const std::vector<QWidget*>& oCustomFields);
// Fills the page's controls from a client's `UserData`.
void LOADCLIENTFIELDS(const std::vector<QWidget*>& oCustomFields, std::string_view userData);
// Empties the page's controls for a new client (a multiple choice shows its default option).
void CLEARCLIENTFIELDS(const std::vector<QWidget*>& oCustomFields);

}  // namespace vt
