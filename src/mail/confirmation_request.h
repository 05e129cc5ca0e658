#pragma once
// "Request an EMail Confirmation": one client is asked by mail, through the desktop's mail
// program, to confirm one booked appointment, in the words of the office's template
// "EConfirm.Txt". The outcome is told by a sound: the ding when the message was handed over, the
// whistle when not.

#include <optional>
#include <string>
#include <string_view>

#include "core/date.h"

class QWidget;

namespace vt {

inline constexpr const char* kConfirmTemplate = "EConfirm.Txt";
inline constexpr const char* kConfirmSubject = "Request for Confirmation";

// The appointment in the slot of grid row `row` (1 for the grid's first row) on `date`, with the
// client code `key` (nothing for a row without a slot record), of the person `personCode` (the
// calling view's: its shown person, or the group view's current member), in the location at
// `locationPosition`. Alerts are owned by `window`.
void REQUESTEMAILCONFIRM(Date date, int row, int locationPosition, const std::optional<std::string>& key,
                         std::string_view personCode, QWidget* window);

}  // namespace vt
