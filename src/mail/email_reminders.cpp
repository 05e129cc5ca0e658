#include "mail/email_reminders.h"

#include <filesystem>

#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/settings_reader.h"
#include "app/settings_text.h"
#include "clients/client_names.h"
#include "core/xstring.h"
#include "core/codepage.h"
#include "data/data_files.h"
#include "data/lookups.h"
#include "data/table_defs.h"
#include "mail/appointment_time.h"
#include "mail/mail_system.h"
#include "mail/mail_text.h"
#include "platform/tables/field_text.h"
#include "platform/tables/work_area.h"
#include "text/dates.h"
#include "ui/fields/picture_format.h"
#include "views/common/ui/slot_summary.h"
#include "data/client_record.h"

namespace vt {

ReminderValues reminderValues(const ReminderEntry& entry) {
  ReminderValues v;
  v.firstName = toUtf8(entry.greeting.empty() ? settings().cClientLabel : entry.greeting);
  v.dateInWords = DATETOWORDS(entry.date, true);
  v.startTime = APPOINTMENTSTARTTIME(entry.start);
  v.personName = toUtf8(PERSONNAME(entry.personCode));
  v.locationWording = toUtf8(locationWording(LOCATIONNAME(entry.locationPosition)));
  return v;
}

MailTemplate reminderTemplate() {
  MailTemplate t = readMailTemplate(runState().cDataPathName, kReminderTemplate);
  t.text = cutMailTemplate(t.text);
  return t;
}

bool remindsAsHtml(bool smtp, std::string_view templateText) {
  return smtp && settings().lUseHTMLEMail && (templateText.empty() || holdsHtmlMarkup(templateText));
}

std::string reminderMessage(const ReminderEntry& entry, tables::WorkArea& clients, std::string_view templateText,
                            bool asHtml) {
  const Settings& s = settings();
  const ReminderValues values = reminderValues(entry);
  if (!templateText.empty()) {
    const ClientRecord client = currentClientRecord(clients);
    // A template written in HTML gets its values escaped, and goes as text made of it when the
    // message is text.
    const bool markup = holdsHtmlMarkup(templateText);
    std::string filled = fillMailTemplate(
        templateText, values, [&](int field) { return toUtf8(CLIENTFIELDFORMAT(client, s, field, false)); },
        markup || asHtml);
    return markup && !asHtml ? htmlPlainText(filled) : filled;
  }
  const std::string phone = toUtf8(formatText(s.Company_Phone, s.aPhonePicture[0]));
  if (asHtml) return builtInHtmlReminder(values, phone, toUtf8(s.Company_Name), productSiteAddress());
  return builtInTextReminder(values, phone, toUtf8(s.Company_Name));
}

namespace {

// One line of the list of entries that got no message: who, at which address, which appointment,
// and why.
std::string notSentLine(const ReminderEntry& entry, tables::WorkArea& clients, const std::string& why) {
  const std::string when = DTOC(entry.date) + " " + APPOINTMENTSTARTTIME(entry.start);
  if (!seekClient(clients, entry.clientCode))
    return settings().cClientLabel + " #" + RTrim(entry.clientCode) + "  " + when + ": " + why;
  const std::string email = tables::fieldText(clients, "EMail");
  const std::string address = usableMailAddress(email).value_or(AllTrim(email));
  return AllTrim(CLIENTNAME(clients)) + " <" + address + ">  " + when + ": " + why;
}

// The entries from `first` on, none of which was tried.
void notTried(const ReminderList& list, size_t first, tables::WorkArea& clients, const std::string& why,
              std::vector<std::string>& lines) {
  for (size_t i = first; i < list.size(); ++i) lines.push_back(notSentLine(list[i], clients, why));
}

}  // namespace

ReminderSendResult SENDEMAILREMINDERS(const ReminderList& list, const std::function<bool()>& cancelled) {
  ReminderSendResult result;
  result.total = int(list.size());
  const MailTemplate mailTemplate = reminderTemplate();
  if (mailTemplate.refused()) {
    // Another account's link (or a pipe, or a huge file) under the template's name: nothing is
    // read through it and nothing is sent; the office hears which file to mend.
    ALERTBOX(nullptr, mailTemplate.refusal);
    notTried(list, 0, dataTables().select(kClientAlias),
             std::string("not sent, the template \"") + kReminderTemplate + "\" was refused", result.notSent);
    result.stopped = true;
    return result;
  }
  const std::string& templateText = mailTemplate.text;
  const bool smtp = ISSMTP();

  std::filesystem::path htmlFile;
  if (smtp) {
    const std::string folder = privateMailFolder();
    if (!folder.empty()) htmlFile = std::filesystem::path(folder) / kReminderHtmlFile;
  } else if (SocMapiIsLoggedOn() == 0) {
    if (const int logon = SocMapiLogon(); logon != 0) {
      NOTIFYERROR(logon);
      notTried(list, 0, dataTables().select(kClientAlias), "not sent, the mail program refused the log-on",
               result.notSent);
      mailCheckDataPath();
      result.stopped = true;
      return result;
    }
  }

  // The connection is closed and the data folder made current again however the run ends.
  struct Closing {
    bool smtp;
    std::filesystem::path htmlFile;
    ~Closing() {
      if (smtp) {
        SMTP_CLOSE();
        std::error_code ec;
        if (!htmlFile.empty()) std::filesystem::remove(htmlFile, ec);
      } else {
        SocMapiLogoff();
      }
      mailCheckDataPath();
    }
  } closing{smtp, htmlFile};

  tables::WorkArea& clients = dataTables().select(kClientAlias);
  // A server that cannot be reached takes no message: its notice says why, and nobody is tried.
  if (smtp) SMTP_LIMITRUN(static_cast<int>(list.size()));
  if (smtp && !SMTP_CONNECT(true)) {
    const std::string words = mailSystem().lastSendFailure();
    notTried(list, 0, clients,
             "not sent, the mail server could not be reached" + (words.empty() ? std::string() : ": " + words),
             result.notSent);
    result.stopped = true;
    return result;
  }

  const bool asHtml = remindsAsHtml(smtp, templateText);
  int refusedInARow = 0;
  for (size_t index = 0; index < list.size(); ++index) {
    const ReminderEntry& entry = list[index];
    if (cancelled && cancelled()) {
      result.stopped = result.cancelled = true;
      notTried(list, index, clients, "not tried, the run was cancelled", result.notSent);
      break;
    }
    if (!seekClient(clients, entry.clientCode)) {
      ++result.skipped;
      result.notSent.push_back(notSentLine(entry, clients, "not sent, the record is gone"));
      continue;
    }
    const std::string email = tables::fieldText(clients, "EMail");
    const std::optional<std::string> address = usableMailAddress(email);
    if (!address) {
      ++result.skipped;
      result.notSent.push_back(notSentLine(entry, clients, "not sent, " + mailAddressFault(email)));
      continue;
    }
    const std::string subject = "Appointment Reminder for " + DTOC(entry.date);
    const std::string message = reminderMessage(entry, clients, templateText, asHtml);
    bool sent = false;
    std::string refusal;
    SendFailure failure = SendFailure::Message;
    if (asHtml) {
      // Without a private folder the message is not written anywhere others could read it.
      if (!htmlFile.empty() && writePrivateMailFile(htmlFile, message)) {
        SmtpHtmlMail m;
        m.recipient = SMTP_ADDRESS(*address);
        m.recipientName = CLIENTNAME(clients);
        m.subject = subject;
        m.htmlFile = htmlFile.string();
        m.ownConnection = false;
        sent = SMTP_SENDHTML(m);
      } else {
        refusal = "the message could not be written to a private file";
      }
    } else if (smtp) {
      SmtpTextMail m;
      m.recipient = SMTP_ADDRESS(*address);
      m.recipientName = CLIENTNAME(clients);
      m.subject = subject;
      m.text = message;
      m.ownConnection = false;
      sent = SMTP_SENDTEXT(m);
    } else if (const int code = SocMapiPostMail(*address, subject, message, {}, 0); code != 0) {
      NOTIFYERROR(code);
      refusal = AllTrim(notifyErrorText(code));
    } else {
      sent = true;
    }
    if (smtp && !sent && refusal.empty()) {
      refusal = mailSystem().lastSendFailure();
      failure = mailSystem().lastSendFailureKind();
    }
    if (!sent && isClientsRefusal(failure)) {
      // The server will not take this client's mail (its address, or the message at the end of
      // its data); the others' go on, unless the server refuses everybody's. An address that
      // cannot go through it was never put to it, and says nothing of the server.
      ++result.refused;
      result.notSent.push_back(notSentLine(entry, clients, "refused: " + refusal));
      if (failure == SendFailure::AddressNotTaken) continue;
      if (++refusedInARow == kRefusalsInARow && index + 1 < list.size()) {
        result.stopped = true;
        notTried(list, index + 1, clients, refusalsInARowWords(), result.notSent);
        break;
      }
      mailPause(25);
      continue;
    }
    if (!sent) {
      result.stopped = true;
      if (failure == SendFailure::Unconfirmed) {
        result.notSent.push_back(notSentLine(entry, clients, unconfirmedWords(refusal)));
        notTried(list, index + 1, clients, "not tried, sending stopped at the mail server's failure", result.notSent);
      } else if (failure == SendFailure::Server) {
        result.notSent.push_back(notSentLine(entry, clients, "not sent, the mail server failed: " + refusal));
        notTried(list, index + 1, clients, "not tried, sending stopped at the mail server's failure", result.notSent);
      } else {
        result.notSent.push_back(notSentLine(entry, clients, refusal.empty() ? "not sent" : "not sent, " + refusal));
        notTried(list, index + 1, clients, "not tried, sending stopped at the failure before", result.notSent);
      }
      break;
    }
    refusedInARow = 0;
    ++result.sent;
    mailPause(25);
  }
  return result;
}

}  // namespace vt
