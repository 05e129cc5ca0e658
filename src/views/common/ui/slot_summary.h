#pragma once
// The slot summary: the texts of the small read-only window that shows what one row of a schedule
// view holds (a client appointment with the client's data, or a task), and the formatters of single
// client values that the printouts share. The composers read a client record and the settings they
// are given and nothing else; DISPLAYCLIENTSUMMARY (slot_summary_window.h) finds the client and
// shows the window.

#include "app/settings.h"
#include "core/date.h"
#include "data/client_record.h"
#include "print/client_texts.h"

#include <string>
#include <string_view>

namespace vt {

inline constexpr std::string_view kSummaryLine =
    "--------------------------------------------------------------";  // 62 hyphens
inline constexpr std::string_view kCRLF = "\r\n";

std::string TASK_SUMMARY(std::string_view notes, std::string_view bookedBy);
std::string CLIENT_SUMMARY(const ClientRecord& c, const Settings& s, std::string_view bookedBy, std::string_view typeName,
                           std::string_view statusBy, std::string_view statusCode, std::string_view notes,
                           std::string_view customValues);
std::string EMAILFIELDSTRING(const ClientRecord& c, const Settings& s);
std::string SPOUSEFIELDSTRING(const ClientRecord& c, const Settings& s);
// One custom appointment field: index is 1-based in the appointment fields.
std::string APPTFIELDSTRING(std::string_view customValues, int index, const Settings& s);
// A custom client field of the record by its position number, with its caption and ": ".
std::string CLIENTFIELDFORMAT(const ClientRecord& c, const Settings& s, int position, bool withCaption);

// The summary window's height for a text: 18 pixels a display line, 250 to 450.
int summaryHeight(int displayLines);

}  // namespace vt
