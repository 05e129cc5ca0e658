#pragma once
// The rebuild, the purge and the quick update as the administrator meets them: the questions,
// the working windows with their progress, the threads stopped and started, the view reloaded.
// The work itself is done by the cores of rebuild.h, purge.h and quick_update.h.
#include <functional>
#include <string>
#include <vector>

#include "core/date.h"
#include "platform/gui/geometry.h"
#include "platform/tables/work_area.h"

class QWidget;

namespace vt {

class SLEPic;

// "Repair Databases".
void FIXDATABASES();
// The repair log on paper: a heading, one line per entry ending "; Record Deleted!", a footer; as
// many pages as the entries need.
void PRINTERRORLOG(const std::vector<std::string>& aErrorLog);

// "Purge Schedule Data".
void PURGECALENDARDAYS();

// The quick update, from the About box's hidden keys.
void SENDQUICKUPDATE(QWidget* oOwner);
bool APPLYQUICKUPDATE(QWidget* oOwner);

// The postal-code update's window with its Cancel button (nothing opens it yet); its title names
// the table by the country's word for the code.
void ZIPCODEUPDATE();
std::string zipCodeUpdateTitle();

// The raw browse of a table, deleted records shown, 480 pixels high whatever height is given
// (default: the schedule table). On the schedule table the Delete key retires the highlighted day
// after a question and, for the developer, Enter opens the day's text in the editor.
void BROWSEDATABASEFILE(Size aSize, const std::string& cTitle, tables::WorkArea* area = nullptr);
// 1 the schedule table ("Master Schedule File"), 2 the client table ("Client Database").
void FILEBROWSER(int nNumber);

// Reloads the shown view after the tables were rewritten (mode as LOADDAILYSCHEDULE's); installed
// by the program's start, nothing by default.
std::function<void(int mode)>& maintenanceReloadView();
// The quick update's archive choice (default: a file dialog on the backup folder); empty when
// cancelled.
std::function<std::string(const std::string& folder)>& quickUpdateChooser();
// Today for the month list and the mail's subject (default: the clock's date).
std::function<Date()>& quickUpdateToday();

}  // namespace vt
