#pragma once
// The client editor's state that lives for the whole run: the pending command, the mode, the tab
// in front, the alert of the shown client, the client table's optional columns (tested once) and
// the few values the editor's operations share between openings. One instance per process, used
// on the GUI thread only.

#include <vector>

class QWidget;

namespace vt {

struct ClientEditorState {
  int nStatus = 0;             // 0 nothing pending, 1 save requested, -1 leave without saving
  bool lIsNewClient = true;    // add mode (true) or update mode (false)
  int nCurrentTab = 1;         // 1 the standard page in front, 2 the user-defined fields
  int nClientAlert = 0;        // 0 cleared form, 1 alert off, 2 alert on
  bool lClientNotesField = false;
  bool lClientAlertField = false;
  bool lPrefPhoneField = false;
  bool lClientFieldsInUse = false;
  std::vector<int> aPhoneLengths;  // digits of the two telephone pictures; empty until the first opening
  bool lEMailLocate = true;        // the next e-mail look-up starts from the top
  int nFieldsExtraHeight = 0;
  std::vector<double> aEditorRows;  // y of the first row and of the date-of-birth row
  bool columnsTested = false;       // the optional columns were looked for
  QWidget* oWindow = nullptr;       // the editor window while it is open
};

ClientEditorState& clientEditorState();

}  // namespace vt
