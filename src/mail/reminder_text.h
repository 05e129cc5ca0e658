#pragma once
// The texts of the reminder mails, the confirmation request and the announcements: the office's
// templates with their placeholders, the built-in wordings, and the announcement's title and
// recipient blocks. Everything here is UTF-8 in and out; no table, no widget.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

// A template as the office wrote it, up to its first "/*" (the rest of the file is notes).
std::string cutMailTemplate(std::string_view text);

// The values a template's placeholders stand for.
struct ReminderValues {
  std::string firstName;       // %FIRSTNAME
  std::string dateInWords;     // %APPTDATE
  std::string startTime;       // %APPTTIME
  std::string personName;      // %APPTWITH
  std::string locationWording; // %APPTLOC
};

// The template with "%FIRSTNAME", "%APPTDATE", "%APPTTIME", "%APPTWITH", "%APPTLOC" and
// "%CLIENTFIELD1" to "%CLIENTFIELD15" (the longest number that fits: "%CLIENTFIELD12" is field 12)
// replaced, case kept as written; a bare "%CLIENTFIELD" stays. One pass from left to right, so a
// value that looks like a placeholder is left as it is. With `html` every value is escaped.
std::string fillMailTemplate(std::string_view text, const ReminderValues& values,
                             const std::function<std::string(int field)>& clientField, bool html);

// "Downtown office" for a location named Downtown; a name that already holds "office" (any case)
// stays as it is.
std::string locationWording(std::string_view locationName);

// The reminder's own wordings when the office has no template. `phone` is the office telephone
// as printed.
std::string builtInHtmlReminder(const ReminderValues& values, std::string_view phone, std::string_view companyName,
                                std::string_view siteAddress);
std::string builtInTextReminder(const ReminderValues& values, std::string_view phone, std::string_view companyName);

// The address the mails' footer links to, and its host name.
std::string productSiteAddress();
std::string siteHostName(std::string_view address);

// The text with "&", "<", ">" and '"' written as HTML entities.
std::string htmlEscaped(std::string_view text);

// Whether a text the office wrote is HTML: it holds a tag of an HTML element ("<p>", "<br>",
// "</font>", "<html>" ...) or an HTML comment. "<Ins>" or "a < b" is text. Linear in the text's
// length.
bool holdsHtmlMarkup(std::string_view text);

// How deep the elements of an HTML text nest as the toolkit that reads it nests them, counted no
// further than `limit` + 1 (a result above `limit` only says "deeper"). An element without an end
// ("<br>", "<img>") adds no level; an end tag closes the open elements up to its own; a new
// paragraph or list item ends one of its kind only where it would stand directly inside it ("<ul>
// <li>a<ul><li>b" nests), and a table's row or cell goes out to its table or row. Linear in the
// text's length, however it is nested or how many "<" it holds.
int htmlNestingDepth(std::string_view html, int limit);
// Deeper than this an HTML text is not made into plain text or sent: reading it takes the toolkit
// time that grows with the square of the depth (13 s at 10,000 levels), and no letter the office
// writes comes near it.
inline constexpr int kHtmlNestingLimit = 400;
// An HTML text flattened, with no parsing that its depth could slow: its tags and comments left
// out, a line break for each paragraph, line break, division, list item or row. Entities stay.
std::string withoutTags(std::string_view html);

// An announcement file's title: its name without folder, cut before the first "." and then
// before the first "(", trimmed ("Spring News (draft).HTM" is "Spring News").
std::string announcementTitle(std::string_view fileName);

// The recipient texts of a broadcast: the test address, then ";BCC:" and an address for each
// client, at most `block` clients to a text.
class RecipientBlocks {
 public:
  explicit RecipientBlocks(std::string_view testAddress, size_t block = 50);
  // Adds a client; the text of a full block when this one filled it.
  std::optional<std::string> add(std::string_view address);
  // The last, partly filled block; nothing when no client is waiting.
  std::optional<std::string> rest();

 private:
  std::string test_;
  size_t block_;
  std::string text_;
  size_t count_ = 0;
};
// Every block of a list of addresses; none without addresses.
std::vector<std::string> broadcastRecipientTexts(std::string_view testAddress, const std::vector<std::string>& addresses,
                                                 size_t block = 50);

}  // namespace vt
