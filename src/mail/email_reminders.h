#pragma once
// The sending half of the e-mail reminder run: one message for each entry of the reminder list,
// from the office's template "ERemind.Txt" or the built-in wording, over one SMTP connection or
// one log-on to the desktop's mail program.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "mail/mail_text.h"
#include "mail/reminder_list.h"
#include "mail/reminder_text.h"

namespace vt {

namespace tables {
class WorkArea;
}

inline constexpr const char* kReminderTemplate = "ERemind.Txt";
inline constexpr const char* kReminderHtmlFile = "eReminder.HTML";

// How a run went: `sent` of `total` messages left; `stopped` when the mail server or the
// connection failed, a message could not be made, the log-on was refused or the server refused
// kRefusalsInARow messages in a row. Entries whose client or address is no longer usable are
// skipped and counted, a client whose mail the server refuses (its address, or the message after
// its data) is counted as refused, and the run goes on.
struct ReminderSendResult {
  int total = 0;
  int sent = 0;
  int skipped = 0;
  int refused = 0;
  bool stopped = false;
  bool cancelled = false;  // stopped by the user between two messages
  // Each entry that got no message, in list order, as "Name <address>  date time: why"
  // (code-page text), so the office can mail them by hand.
  std::vector<std::string> notSent;
  bool allSent() const { return !stopped && sent == total; }
};

// The values of one entry for the client `clients` stands on (UTF-8): the greeting (the client
// label when the entry has none), the date with its weekday in words, the start time, the person's
// whole name and the location wording.
ReminderValues reminderValues(const ReminderEntry& entry);

// The office's template from the data folder, cut at its notes: an empty text when there is none;
// refused, with the alert's text, when a link, pipe or huge file stands under its name.
MailTemplate reminderTemplate();

// Whether the reminders go as HTML: only over the mail server (`smtp`) with `lUseHTMLEMail` on, and
// then with the built-in wording or a template written in HTML. A template without markup goes as
// the text it is, its lines as written; the desktop's mail program takes text only.
bool remindsAsHtml(bool smtp, std::string_view templateText);

// The message of one entry: the filled template when there is one, else the built-in HTML or
// plain wording. `asHtml` says whether the message goes as HTML; a template written in HTML that
// goes as text is made into its text (a link's address after its text).
std::string reminderMessage(const ReminderEntry& entry, tables::WorkArea& clients, std::string_view templateText,
                            bool asHtml);

// Sends the list. Between messages it pauses a quarter second (the mail hooks' pause). Before each
// message it asks `cancelled` (none: never): once the user has cancelled, the message in flight
// is the last, and the entries after it are listed as not tried.
ReminderSendResult SENDEMAILREMINDERS(const ReminderList& list, const std::function<bool()>& cancelled = {});

}  // namespace vt
