#pragma once
// The comma-separated client import's windows: the Append/Overwrite question, the file choice and
// field-mapping dialog, and the progress window of the run.

#include <QStringList>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "import/import_run.h"

class QWidget;

namespace vt {

// Asks whether to append to the client table or overwrite it: 1 Append, 2 Overwrite, 3 Cancel
// (also Esc and the close box). `answer` must hold 0 and receives the answer too.
int IMPORTMETHOD(int& answer, QWidget* owner, std::string_view title);
// What the imports say of a pipe, a device or a folder chosen as their source: they read none.
std::string noImportFileText(const std::string& path);
// The question's note on an Overwrite: every client goes, their appointments stay unknown.
std::string overwriteNote(const std::string& clientLabel);

// The menu's "Import Comma Separated Text Files": the client table locked, the background threads
// stopped, a file chosen, its columns mapped to client fields, the run, the tables reopened.
void IMPORTCSVFILE(QWidget* window = nullptr);

// The run with its windows: the method question, the progress window, the messages. The caller
// holds the client table as IMPORTDATA expects.
void runCsvImport(const ImportContext& ctx, const std::string& fileName, CsvFile& file);

// The file-open dialog's name filters, the first (the one shown) listing every name the exports
// give their comma-separated files.
QStringList importFileFilters();
// The file-open dialog (replaceable in tests): the chosen file's full name, empty when none.
std::function<std::string(QWidget* owner, const std::string& title)>& importFileChooser();

// The menu's "Import dBase Files": as the comma-separated import, from any dBase table, its
// fields the columns, their values with their own type.
void IMPORTDBASEFILE();

// The menu's "Import Lacerte Clients": the tax program's client file by its fixed map.
void LOADLACERTECLIENTS();

// The file-open dialog for tables: title and name filters ("Name (*.X)"), shown by their names;
// the chosen file's full name, empty when none.
std::string chooseImportTable(QWidget* owner, const std::string& title, const std::vector<std::string>& filters);
// The dialog the imports open (replaceable in tests).
std::function<std::string(QWidget* owner, const std::string& title, const std::vector<std::string>& filters)>&
importTableChooser();

// The pause while a finished run's last line shows (replaceable in tests).
std::function<void(int seconds)>& importClosingPause();

// The table-shape flags of the client table, set by the first import of the run.
void resetImportTableShape();

}  // namespace vt
