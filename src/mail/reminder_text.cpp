#include "mail/reminder_text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "app/branding.h"
#include "core/xstring.h"

namespace vt {

std::string cutMailTemplate(std::string_view text) {
  const size_t notes = text.find("/*");
  return std::string(notes == std::string_view::npos ? text : text.substr(0, notes));
}

std::string htmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

namespace {

bool asciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool oneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (n == name) return true;
  return false;
}

// The elements of HTML a letter uses; a tag of another name ("<Ins>") is taken as text.
bool isHtmlElement(std::string_view name) {
  return oneOf(name, {"a",     "b",     "big",    "blockquote", "body",  "br",   "center", "code", "dd",    "div",
                      "dl",    "dt",    "em",     "font",       "h1",    "h2",   "h3",     "h4",   "h5",    "h6",
                      "head",  "hr",    "html",   "i",          "img",   "li",   "meta",   "ol",   "p",     "pre",
                      "s",     "small", "span",   "strong",     "style", "sub",  "sup",    "table", "tbody", "td",
                      "tfoot", "th",    "thead",  "title",      "tr",    "tt",   "u",      "ul",   "x-html"});
}

// Elements that have no end tag.
bool isVoidElement(std::string_view name) {
  return oneOf(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source",
                      "track", "wbr"});
}

// Elements whose text is not markup: read to their end tag.
bool isRawTextElement(std::string_view name) { return oneOf(name, {"script", "style", "title", "textarea"}); }

// Elements that start a block of their own; the others run within a line.
bool isBlockElement(std::string_view name) {
  return oneOf(name, {"address", "blockquote", "body", "center", "dd", "div", "dl", "dt", "h1", "h2", "h3", "h4",
                      "h5", "h6", "html", "li", "ol", "p", "pre", "table", "tbody", "td", "tfoot", "th", "thead",
                      "tr", "ul"});
}

// Whether an element may stand inside `parent`: the items of a definition list and the rows and
// cells of a table only inside their own kinds (the toolkit puts one found elsewhere further out).
bool allowedIn(std::string_view name, std::string_view parent) {
  if (name == "dd") return parent == "dt" || parent == "dl";
  if (name == "dt") return parent == "dl";
  if (name == "tr") return oneOf(parent, {"table", "thead", "tbody", "tfoot"});
  if (name == "td" || name == "th") return parent == "tr";
  if (oneOf(name, {"thead", "tbody", "tfoot", "caption"})) return parent == "table";
  return true;
}

// One tag of an HTML text: its lower-case name, whether it is an end tag or ends itself ("<br/>"),
// and where the text after it starts. Comments, declarations and processing instructions come
// with an empty name.
struct Tag {
  std::string name;
  bool end = false;
  bool selfClosing = false;
  size_t next = 0;
};

// The tag at `at` (where a "<" stands) as far as its name, or nothing when what stands there is
// text. A declaration ("<!", "<?") has an empty name. Looks no further than the name: linear in
// the text however many "<" it holds.
std::optional<Tag> tagNameAt(std::string_view html, size_t at) {
  Tag t;
  size_t i = at + 1;
  if (i < html.size() && (html[i] == '!' || html[i] == '?')) {
    t.next = i;
    return t;
  }
  if (i < html.size() && html[i] == '/') {
    t.end = true;
    ++i;
  }
  if (i >= html.size() || !asciiLetter(html[i])) return std::nullopt;
  while (i < html.size() && (asciiLetter(html[i]) || (html[i] >= '0' && html[i] <= '9') || html[i] == '-'))
    t.name += asciiLower(html[i++]);
  t.next = i;
  return t;
}

// The whole tag at `at`: its name, its attributes (a quoted value may hold ">") and where the text
// after it starts (the end of the text when it has no ">").
std::optional<Tag> tagAt(std::string_view html, size_t at) {
  std::optional<Tag> t = tagNameAt(html, at);
  if (!t) return t;
  size_t i = t->next;
  if (t->name.empty()) {
    const bool comment = html.substr(i, 3) == "!--";
    const size_t close = comment ? html.find("-->", i + 3) : html.find('>', i);
    t->next = close == std::string_view::npos ? html.size() : close + (comment ? 3 : 1);
    return t;
  }
  char quote = 0;
  for (; i < html.size(); ++i) {
    const char c = html[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      t->selfClosing = i > at && html[i - 1] == '/';
      break;
    }
  }
  t->next = i < html.size() ? i + 1 : html.size();
  return t;
}

}  // namespace

bool holdsHtmlMarkup(std::string_view text) {
  for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
    const std::optional<Tag> tag = tagNameAt(text, at);
    if (!tag) continue;
    if (tag->name.empty()) {
      std::string start;
      for (char c : text.substr(at, 9)) start += asciiLower(c);
      if (start.starts_with("<!--") || start == "<!doctype") return true;
    } else if (isHtmlElement(tag->name)) {
      return true;
    }
  }
  return false;
}

int htmlNestingDepth(std::string_view html, int limit) {
  // The open elements, outermost first; never more than limit + 1 of them.
  std::vector<std::string> open;
  const auto closeFrom = [&open](size_t i) { open.resize(i); };
  const auto innermost = [&open](auto matches) {
    for (size_t i = open.size(); i > 0; --i)
      if (matches(open[i - 1])) return i;
    return size_t(0);
  };
  int deepest = 0;
  for (size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at)) {
    const std::optional<Tag> tag = tagAt(html, at);
    if (!tag) {
      ++at;
      continue;
    }
    at = tag->next;
    if (tag->name.empty()) continue;
    const std::string& name = tag->name;
    if (tag->end) {
      // Closes the open elements down to its own, when one is open.
      if (const size_t i = innermost([&](const std::string& n) { return n == name; })) closeFrom(i - 1);
      continue;
    }
    if (isVoidElement(name) || tag->selfClosing) continue;
    if (isRawTextElement(name)) {
      // Its text runs to its own end tag.
      size_t close = html.find("</", at);
      while (close != std::string_view::npos) {
        const std::optional<Tag> end = tagNameAt(html, close);
        if (end && end->name == name) break;
        close = html.find("</", close + 2);
      }
      at = close == std::string_view::npos ? html.size() : close;
      continue;
    }
    // Where the element goes, as the toolkit that reads the page places it: a paragraph ends the
    // paragraph that the elements within its line stand in, and neither a paragraph nor a list
    // item stands directly in one of its own kind; a table's row or cell outside any table or row
    // gets one made around it, and a definition item, row or cell goes out to where it may stand.
    // Anything else nests in the element open last.
    if (name == "p") {
      size_t i = open.size();
      while (i > 0 && !isBlockElement(open[i - 1])) --i;
      if (i > 0 && open[i - 1] == "p") closeFrom(i - 1);
    }
    if ((name == "p" || name == "li") && !open.empty() && open.back() == name) open.pop_back();
    if ((name == "td" || name == "th") && !innermost([](const std::string& n) { return n == "tr"; })) {
      open.emplace_back("table");
      open.emplace_back("tr");
    }
    if (name == "tr" && !innermost([](const std::string& n) { return n == "table"; })) open.emplace_back("table");
    while (!open.empty() && !allowedIn(name, open.back())) open.pop_back();
    open.push_back(name);
    deepest = std::max(deepest, static_cast<int>(open.size()));
    if (deepest > limit) break;
  }
  return deepest;
}

std::string withoutTags(std::string_view html) {
  std::string out;
  out.reserve(html.size());
  size_t from = 0;
  for (size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
    const std::optional<Tag> tag = tagAt(html, at);
    if (!tag) continue;
    out.append(html.substr(from, at - from));
    if (oneOf(tag->name, {"br", "p", "div", "li", "tr", "h1", "h2", "h3", "h4", "h5", "h6"}) &&
        (!out.empty() && out.back() != '\n'))
      out += '\n';
    from = tag->next;
    at = tag->next - 1;
  }
  out.append(html.substr(std::min(from, html.size())));
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string fillMailTemplate(std::string_view text, const ReminderValues& values,
                             const std::function<std::string(int field)>& clientField, bool html) {
  const std::array<std::pair<std::string_view, const std::string*>, 5> fixed{{
      {"%FIRSTNAME", &values.firstName},
      {"%APPTDATE", &values.dateInWords},
      {"%APPTTIME", &values.startTime},
      {"%APPTWITH", &values.personName},
      {"%APPTLOC", &values.locationWording},
  }};
  constexpr std::string_view kField = "%CLIENTFIELD";
  const auto put = [html](std::string& out, std::string_view value) { out += html ? htmlEscaped(value) : value; };
  std::string out;
  out.reserve(text.size() + 256);
  size_t i = 0;
  while (i < text.size()) {
    const size_t mark = text.find('%', i);
    if (mark == std::string_view::npos) break;
    out.append(text.substr(i, mark - i));
    const std::string_view rest = text.substr(mark);
    bool done = false;
    for (const auto& [name, value] : fixed) {
      if (rest.starts_with(name)) {
        put(out, *value);
        i = mark + name.size();
        done = true;
        break;
      }
    }
    if (!done && rest.starts_with(kField)) {
      for (int n = 15; n >= 1 && !done; --n) {
        const std::string name = std::string(kField) + std::to_string(n);
        if (rest.starts_with(name)) {
          put(out, clientField ? clientField(n) : std::string());
          i = mark + name.size();
          done = true;
        }
      }
    }
    if (!done) {
      out += '%';
      i = mark + 1;
    }
  }
  if (i < text.size()) out.append(text.substr(i));
  return out;
}

std::string locationWording(std::string_view locationName) {
  std::string words(locationName);
  if (Upper(words).find("OFFICE") == std::string::npos) words += " office";
  return words;
}

std::string builtInHtmlReminder(const ReminderValues& v, std::string_view phone, std::string_view companyName,
                                std::string_view siteAddress) {
  const std::string em = "<b><font color=\"#000080\">";
  std::string m;
  m += "<x-html><html><body><font SIZE=\"4\">";
  m += "<font face=\"Arial\"><br><hr><br><br>";
  m += "Dear " + htmlEscaped(v.firstName) + ",";
  m += "<p>This note is to remind you of your upcoming appointment scheduled for ";
  m += em + htmlEscaped(v.dateInWords) + "</font></b> at ";
  m += em + htmlEscaped(v.startTime) + "</font></b> with ";
  m += em + htmlEscaped(v.personName) + "</font></b> in our ";
  m += em + htmlEscaped(v.locationWording) + "</font></b>.";
  m += "<p>If, for some reason, you can not keep this appointment, please call us at ";
  m += em + htmlEscaped(phone) + "</font></b> to reschedule as soon as possible.";
  m += "<p>Thank you.";
  m += "<font face=\"Brush Script MT\"><font SIZE=\"6\"><p>";
  m += "<font color=\"#000080\">" + htmlEscaped(companyName) + "</font>";
  m += "<p><font face=\"Arial\"><font SIZE=\"2\">";
  m += std::string(31, '_') + "<br>";
  m += "<i> This message was generated by<br> Vantrel Appointment Manager<br></i>( ";
  m += "<a href=\"" + htmlEscaped(siteAddress) + "\"> " + htmlEscaped(siteHostName(siteAddress)) + "</a>";
  m += ")</font></p>";
  return m;
}

std::string builtInTextReminder(const ReminderValues& v, std::string_view phone, std::string_view companyName) {
  const std::string br = "\r\n";
  std::string m = br;
  m += "Dear " + v.firstName + "," + br + br;
  m += "This note is to remind you of your upcoming appointment scheduled for " + v.dateInWords + " at " +
       v.startTime + " with " + v.personName + " in our " + v.locationWording + "." + br + br;
  m += "If, for some reason, you can not keep this appointment, please call us at " + std::string(phone) +
       " to reschedule as soon as possible." + br + br;
  m += "Thank you." + br + br;
  m += companyName;
  return m;
}

std::string productSiteAddress() {
  const std::string page = AllTrim(branding().System_WebPage);
  const std::string lower = Lower(page);
  if (lower.starts_with("http://") || lower.starts_with("https://")) return page;
  return "https://www.vantrel.example/";
}

std::string siteHostName(std::string_view address) {
  std::string_view host = address;
  if (const size_t scheme = host.find("://"); scheme != std::string_view::npos) host.remove_prefix(scheme + 3);
  return std::string(host.substr(0, host.find('/')));
}

std::string announcementTitle(std::string_view fileName) {
  std::string_view name = fileName;
  if (const size_t slash = name.find_last_of("/\\"); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  name = name.substr(0, name.find('.'));
  name = name.substr(0, name.find('('));
  return AllTrim(name);
}

RecipientBlocks::RecipientBlocks(std::string_view testAddress, size_t block)
    : test_(testAddress), block_(block), text_(testAddress) {}

std::optional<std::string> RecipientBlocks::add(std::string_view address) {
  text_ += ";BCC:";
  text_ += address;
  if (++count_ < block_) return std::nullopt;
  return rest();
}

std::optional<std::string> RecipientBlocks::rest() {
  if (count_ == 0) return std::nullopt;
  std::string full = std::move(text_);
  text_ = test_;
  count_ = 0;
  return full;
}

std::vector<std::string> broadcastRecipientTexts(std::string_view testAddress, const std::vector<std::string>& addresses,
                                                 size_t block) {
  std::vector<std::string> texts;
  RecipientBlocks blocks(testAddress, block);
  for (const std::string& a : addresses)
    if (auto full = blocks.add(a)) texts.push_back(std::move(*full));
  if (auto last = blocks.rest()) texts.push_back(std::move(*last));
  return texts;
}

}  // namespace vt
