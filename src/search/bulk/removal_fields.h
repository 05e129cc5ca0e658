#pragma once
// The removal dialog without its widgets: the two date fields' exit check, the heading and the
// question. The dialog feeds its fields' models in and shows the colours and plays the cues that
// come back.

#include <functional>
#include <string>
#include <string_view>

#include "core/date.h"
#include "ui/fields/picture_field_model.h"

namespace vt {

// The From and To fields of one removal dialog, with the From field's remembered date (its cargo)
// and what the last check asks the screen to show.
struct RemovalFields {
  PictureFieldModel* from = nullptr;
  PictureFieldModel* to = nullptr;
  Date fromCargo;
  Date today = Date::today();

  // Filled by FIELDVALID for the field it checked.
  int foreground = 1;
  int background = 0;
  bool takeFocusBack = false;
  // The cue to play: "", "Whistle" or "Clink".
  std::string cue;
  // AUTONUMLOCK(false) when the accepted field switched NumLock on.
  std::function<void()> numLockBack;
};

// FIELDVALID: the exit check of "oFromDate" and "oToDate". An empty From is refused (pink, focus
// back, whistle, the remembered date back); a month and day alone take the current year; a To
// before the From swaps the two (clink); an accepted From is copied into the To field.
bool FIELDVALID(std::string_view fieldName, PictureFieldModel& field, RemovalFields& form);

// A date field's date (the empty date when blank or unreadable).
Date fieldDate(PictureFieldModel& field);

// "Clear All Appointments for", CR LF, then in mode 1 the profession, " ", the person's name (`name`)
// and CR LF, in mode 2 the client's name (`name`), " with " and the person's name.
std::string removalHeading(int mode, const std::string& name, const std::string& personName);
// The question after Go: the heading, then "From <from> to <to>?" or "On and After <from>?".
std::string removalQuestion(const std::string& heading, Date from, Date to);

}  // namespace vt
