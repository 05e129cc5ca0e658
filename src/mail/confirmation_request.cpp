#include "mail/confirmation_request.h"

#include "app/debug_console.h"
#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/settings_reader.h"
#include "clients/client_names.h"
#include "core/codepage.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "data/lookups.h"
#include "data/table_defs.h"
#include "mail/appointment_time.h"
#include "mail/mail_system.h"
#include "mail/mail_text.h"
#include "mail/reminder_list.h"
#include "mail/reminder_text.h"
#include "platform/gui/input_dropped.h"
#include "platform/tables/field_text.h"
#include "platform/tables/work_area.h"
#include "text/dates.h"
#include "ui/common/mail_program_notice.h"
#include "ui/common/sound_cues.h"
#include "views/common/ui/slot_summary.h"
#include "data/client_record.h"

namespace vt {

void REQUESTEMAILCONFIRM(Date date, int row, int locationPosition, const std::optional<std::string>& key,
                         std::string_view personCode, QWidget* window) {
  // A free row, a task or a break: nobody to ask.
  if (!key || key->empty() || key->find('%') != std::string::npos) {
    CLINK();
    return;
  }
  const Settings& s = settings();
  tables::WorkArea& clients = dataTables().select(kClientAlias);
  if (!seekClient(clients, *key)) {
    ALERTBOX(window, "Can't Locate Record for " + s.cClientLabel + " #" + boxLiteral(*key));
    return;
  }
  // Only an address the mail program can take as one recipient is used.
  const std::optional<std::string> address = usableMailAddress(tables::fieldText(clients, "EMail"));
  if (!address || s.aEMailField.pictureSet) {
    ALERTBOX(window, "No E-Mail Address on File for|" + boxLiteral(CLIENTNAME(clients)) + "!");
    return;
  }
  const MailTemplate mailTemplate = readMailTemplate(runState().cDataPathName, kConfirmTemplate);
  if (mailTemplate.refused()) {
    // Nothing is read through another account's link (or from a pipe, or a huge file).
    ALERTBOX(window, mailTemplate.refusal);
    return;
  }
  const std::string& templateText = mailTemplate.text;
  if (templateText.empty()) {
    ALERTBOX(window, "E-Mail Confirmation Template Not Found!");
    return;
  }

  ReminderValues values;
  values.firstName = Trim(tables::fieldText(clients, "LastName")).empty() ? "Sir/Madam" : toUtf8(Trim(tables::fieldText(clients, "FirstName")));
  values.dateInWords = DATETOWORDS(date);
  values.startTime = APPOINTMENTSTARTTIME(s.Day_Start + long(row - 1) * s.Schedule_Interval);
  values.personName = toUtf8(PERSONNAME(personCode));
  values.locationWording = toUtf8(locationWording(LOCATIONNAME(locationPosition)));
  const ClientRecord client = currentClientRecord(clients);
  const std::string text = fillMailTemplate(
      cutMailTemplate(templateText), values,
      [&](int field) { return toUtf8(CLIENTFIELDFORMAT(client, s, field, false)); }, false);

  if (runState().Debugging)
    for (const std::string& line : wrapLines(fromUtf8(text), 68)) DEBUG(line, "W/N");
  int posted = 0;
  bool sent = false;
  {
    // The hand-over waits on the mail program: what the user does meanwhile is dropped, not acted
    // on once it is over.
    InputDropped quiet;
    sent = SENDANEMAIL(*address, kConfirmSubject, text, {}, &posted);
  }
  if (sent) {
    DING();
  } else {
    WHISTLE();
    // With no mail program set up the user is told, and gets the address to write from elsewhere.
    if (noMailProgramTook(posted)) noMailProgramNotice()(window, *address);
  }
}

}  // namespace vt
