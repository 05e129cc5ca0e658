// The mailings as the views' menus reach them, by name.
#include <cstdlib>

#include "app/settings.h"
#include "mail/announcements.h"
#include "mail/confirmation_request.h"
#include "mail/reminder_run.h"
#include "mail/send_configuration.h"
#include "ui/common/current_view.h"
#include "views/common/ui/daily_later.h"

namespace vt {

void installMailingOperations() {
  setDailyOperation("SENDREMINDERS", [](const OperationArgs& args, std::string*) {
    SENDREMINDERS(!args.empty() && args[0] == "2" ? kEMailRun : kPostCardRun);
    return true;
  });
  setDailyOperation("SENDEMAILANNOUNCEMENTS", [](const OperationArgs&, std::string*) {
    SENDEMAILANNOUNCEMENTS();
    return true;
  });
  // {date as yyyymmdd, grid row, location position, entry key} of the daily view's slot; the
  // person is the one the view shows.
  setDailyOperation("REQUESTEMAILCONFIRM", [](const OperationArgs& args, std::string*) {
    if (args.size() < 3) return false;
    std::optional<std::string> key;
    if (args.size() > 3) key = args[3];
    REQUESTEMAILCONFIRM(STOD(args[0]), std::atoi(args[1].c_str()), std::atoi(args[2].c_str()), key,
                        currentPosition().Person_Code, CURRENTWINDOW());
    return true;
  });
}

}  // namespace vt
