#include "ui/admin/system_configure.h"

#include <filesystem>

#include "app/branding.h"
#include "app/quit.h"
#include "app/run_context.h"
#include "app/services.h"
#include "app/settings_reader.h"
#include "app/system_log.h"
#include "ui/common/memo_editor.h"

namespace vt::admin {

void SYSTEM_CONFIGURE(QWidget* owner) {
  const std::string& shortName = branding().System_ShortName;
  MemoEditorRequest r;
  r.oParent = owner;
  r.cTitle = shortName + " Configuration File:  " + runState().cUserName;
  // The file as it is spelled in the folder; a missing one is created by the first save.
  std::filesystem::path file = findInFolder(runState().cDataPathName, kSettingsFileName);
  if (file.empty()) file = std::filesystem::path(runState().cDataPathName) / kSettingsFileName;
  r.cFile = file.string();
  r.aSize = Size{525, 360};
  r.cHeading = "Modify the Statements Below to Configure Your " + shortName + " Application";
  r.lWordWrap = false;
  r.lAllowPrint = true;
  r.lSendConfiguration = true;
  r.maskSecrets = true;
  if (!MEMOEDITOR(r)) return;
  LOGFILEWRITE("Updated System Configuration");
  if (ISCONFIRMED(owner, "You Must Restart " + shortName + " for Your Changes to Take Effect.", 1888,
                  "Whistle.Wav", {"Quit Now", "OK"}))
    SYSTEMQUIT(false);
}

}  // namespace vt::admin
