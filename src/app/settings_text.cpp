/*
 * Turns the text of settings lines, and of single fields such as names, times, pictures and mail
 * addresses, into comparable or typed values. Lines are cleaned or put in key form, and the value
 * readers cut them at their "=" signs; the on/off and user-list rules build on those readers. User
 * lists, person codes, pictures and the address test rest on the two splitters. An address passes
 * a shape test that also normalises it, then the mail library's tests, and ends as either a usable
 * address or a worded fault. The functions keep no state of their own, but two change the string
 * they are handed.
 */
#include "app/settings_text.h"

#include "app/branding.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "core/codepage.h"
#include "core/xstring.h"
#include "platform/smtp/mail_address.h"

namespace vt {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

}  // namespace

std::vector<std::string> splitPositional(std::string_view text, std::string_view separators) {
  std::vector<std::string> fields;
  size_t start = 0;
  // The loop goes one step past the last character so that the end closes a field too: "A;" gives
  // {"A", ""}, and an empty text gives one empty field.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || separators.find(text[i]) != std::string_view::npos) {
      fields.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return fields;
}

std::vector<std::string> splitCollapsing(std::string_view text, std::string_view separators) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || separators.find(text[i]) != std::string_view::npos) {
      // Only a field of at least one character is kept, so an empty text gives an empty list here.
      if (i > start) fields.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return fields;
}

std::string fieldOf(const std::vector<std::string>& fields, size_t n) {
  // The lower bound is needed too: PERSONCODE asks for field words.size(), which is 0 for a blank
  // name, and n - 1 would then wrap round.
  return n >= 1 && n <= fields.size() ? fields[n - 1] : std::string();
}

std::string trimBlanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string statementLine(std::string_view line) {
  const std::string trimmed = trimBlanks(line);
  std::string out;
  out.reserve(trimmed.size());
  for (size_t i = 0; i < trimmed.size(); ++i) {
    const char c = trimmed[i];
    // Blanks before the "=" are already in the output and are taken back; those after it are
    // skipped. "A = = B" thus becomes "A==B", so strictValue sees the two signs side by side.
    if (c == '=') {
      while (!out.empty() && isBlank(out.back())) out.pop_back();
      out += c;
      while (i + 1 < trimmed.size() && isBlank(trimmed[i + 1])) ++i;
    } else {
      out += c;
    }
  }
  return out;
}

std::string keyForm(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (char c : line)
    if (!isBlank(c)) out += static_cast<char>(upperByte(static_cast<unsigned char>(c)));
  return out;
}

std::string settingValue(std::string_view line) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  // Passing over the whole run is what sets this apart from strictValue: "A==B=C" gives "B" here
  // and the empty text there.
  size_t b = line.find_first_not_of('=', eq);
  if (b == std::string_view::npos) return {};
  size_t e = line.find('=', b);
  return std::string(line.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
}

std::string strictValue(std::string_view line) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  size_t e = line.find('=', eq + 1);
  return std::string(
      line.substr(eq + 1, e == std::string_view::npos ? std::string_view::npos : e - eq - 1));
}

double settingNumber(std::string_view value) { return Val(value); }

int settingInt(std::string_view value) {
  double v = std::trunc(Val(value));
  // The limits are tested before the cast, because converting a double outside the int range is
  // undefined.
  if (v >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (v <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// The line must already be in key form, as the words are sought in capitals and right after the
// "=": "Print = Yes" has to arrive as "PRINT=YES". An off word beats an on word, and a value with
// neither is off whatever the default.
bool YESNO(std::string_view keyLine, bool defaultValue) {
  if (settingValue(keyLine).empty()) return defaultValue;
  // "Deactivate" holds "ACTIVATE" but plainly means off.
  if (contains(keyLine, "DEACTIVATE")) return false;
  bool on = contains(keyLine, "=ON") || contains(keyLine, "=YES") || contains(keyLine, "ACTIVATE");
  bool off = contains(keyLine, "=OFF") || contains(keyLine, "=NO") || contains(keyLine, "SUPPRESS");
  return on && !off;
}

bool isUserInList(std::string_view list, std::string_view user) {
  std::string u = Upper(trimBlanks(user));
  if (u.empty()) return false;
  for (const std::string& name : splitPositional(list, ";,|+/"))
    if (Upper(trimBlanks(name)) == u) return true;
  return false;
}

bool ISUSERNAME(std::string_view trimmedLine, std::string_view user) {
  return isUserInList(strictValue(trimmedLine), user);
}

std::string codeOf8(std::string_view code) { return PadR(Upper(code).substr(0, 8), 8, '0'); }

std::string PERSONCODE(std::string_view name) {
  // The added blank lets a suffix that needs a blank on both sides, such as " JR ", match at the
  // end of the name.
  std::string n = Upper(trimBlanks(name)) + " ";
  struct Suffix {
    const char* test;
    const char* replace;
    bool keepBlank;  // replaced by one blank and a blank appended after trimming
  };
  // The first match wins and only one suffix is removed, so order counts. Were " JR " tried before
  // ", JR", "John Smith, Jr" would keep its comma and be coded from "JOHNSMITH" instead of
  // "SMITH".
  static const Suffix suffixes[] = {
      {", JR", ", JR", false}, {" JR.", " JR.", false},   {" JR ", " JR ", true},
      {", DDS", ", DDS", false}, {" II ", ", II ", true}, {" III ", ", III ", true},
      {" IV ", ", IV ", true},
  };
  for (const Suffix& s : suffixes) {
    if (!contains(n, s.test)) continue;
    n = RTrim(StrTran(n, s.replace, s.keepBlank ? " " : ""));
    if (s.keepBlank) n += " ";
    break;
  }
  std::vector<std::string> words = splitCollapsing(n, " ");
  // A comma still present marks the surname as coming first: "De Vries, Anna" gives "DEVRIES0".
  // Without one the last word is the surname.
  if (size_t comma = n.find(','); comma != std::string::npos)
    n = StrTran(n.substr(0, comma), " ", "");
  else if (contains(n, " "))
    n = fieldOf(words, words.size());
  return codeOf8(n);
}

int timeToMinutes(std::string_view text) {
  std::string t = StrTran(text, ":", "");
  if (t.size() > 4) {
    // Seconds or an AM/PM mark: keep the first four digits; PM moves a morning hour on by 12.
    bool pm = contains(Upper(t), "PM");
    std::string digits;
    for (char c : t)
      if (c >= '0' && c <= '9' && digits.size() < 4) digits += c;
    // Padding on the left restores the hour's missing zero: "8:30 PM" yields "830", then "0830",
    // and with the twelve hours added 1230 minutes.
    digits = PadL(digits, 4, '0');
    int hour = settingInt(digits.substr(0, 2));
    int minutes = settingInt(digits.substr(2, 2));
    if (pm && hour < 12) hour += 12;
    return hour * 60 + minutes;
  }
  t = PadL(t, 4, '0');
  return settingInt(t.substr(0, 2)) * 60 + settingInt(t.substr(2, 2));
}

int PICTURELEN(std::string_view picture) {
  if (picture.empty()) return 0;
  std::vector<std::string> words = splitPositional(picture, " ");
  std::string first = fieldOf(words, 1), second = fieldOf(words, 2);
  // The "@" word holds only formatting codes, so the length comes from the template after it, plus
  // one place for the "$" sign: "999,999.99" is 10 and "@$" makes it 11.
  if (!first.empty() && first[0] == '@' && !second.empty())
    return static_cast<int>(second.size()) + (contains(first, "$") ? 1 : 0);
  return static_cast<int>(picture.size());
}

std::string GETFIELDDATATYPE(std::string& picture) {
  // Settled first because the all_of test below is true for an empty text and would answer "N".
  if (picture.empty()) return "C";
  std::vector<std::string> words = splitPositional(picture, " ");
  std::string first = fieldOf(words, 1);
  if (first.size() > 1 && first[0] == '@') {
    if (first[1] == '$') {
      // The caller's picture is changed here, so a length taken with PICTURELEN should be asked
      // for after this call: a bare "@$" measures 2 before it and 11 after.
      if (fieldOf(words, 2).empty()) picture = "@$ 999,999.99";
      return "N";
    }
    if (first[1] == 'D' || first[1] == 'd') return "D";
  }
  bool numeric = std::all_of(picture.begin(), picture.end(), [](char c) {
    return c == '#' || c == '9' || c == '.' || c == ',';
  });
  return numeric ? "N" : "C";
}

std::string SMTP_ADDRESS(std::string_view address) {
  return SMTP_ADDRESS(address, supportAddressBeginning(AllTrim(branding().System_EMail)));
}

std::string SMTP_ADDRESS(std::string_view address, std::string_view supportBeginning) {
  std::string t = AllTrim(address);
  if (t.empty()) return t;
  // A "<" or ">" inside the quotes of an address's local part is no display name's end.
  size_t lt = mail::findUnquoted(t, '<');
  if (lt != std::string::npos && mail::findUnquoted(t, '>') != std::string::npos)
    return t.substr(0, lt) + Lower(t.substr(lt));
  // The support test runs on the text before lower-casing, since the beginning is compared with
  // case.
  if (holdsSupportAddress(t, supportBeginning)) return std::string(kSupportDisplayName) + " <" + Lower(t) + ">";
  return "<" + Lower(t) + ">";
}

bool holdsSupportAddress(std::string_view text, std::string_view supportBeginning) {
  // Searching for an empty text succeeds at position 0, so without this guard every address would
  // count as the support address.
  return !supportBeginning.empty() && text.find(supportBeginning) != std::string_view::npos;
}

bool ISVALIDEMAIL(std::string_view text) {
  std::string t(text);
  return ISVALIDEMAIL(&t);
}

bool ISVALIDEMAIL(std::string* address) {
  *address = Lower(AllTrim(*address));
  const std::string& t = *address;
  if (t.empty()) return false;
  if (splitCollapsing(t, "@").size() > 2) return false;
  size_t at = t.rfind('@'), dot = t.rfind('.');
  return at != std::string::npos && dot != std::string::npos && at < dot;
}

std::string clientMailAddress(std::string_view text) {
  std::string address;
  // Blanks inside the text go as well, unlike in ISVALIDEMAIL, but tabs stay.
  for (char c : text)
    if (c != ' ') address += c;
  return Lower(address);
}

namespace {

// Why the domain of a bare address cannot leave as every way out writes it (mail::asciiDomain);
// empty when it can.
std::string domainFault(const std::string& address) {
  // Both callers have passed ISVALIDEMAIL by now, so an "@" is present.
  const std::string_view domain = std::string_view(address).substr(address.rfind('@') + 1);
  // A domain of ASCII alone goes as written: no conversion to pay for each client of a list.
  if (std::all_of(domain.begin(), domain.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return {};
  // The domain is converted to UTF-8 for the check, and the problem text is brought back to the
  // code page for the message.
  const std::string problem = mail::asciiDomain(toUtf8(domain)).problem;
  if (problem.empty()) return {};
  return "the domain is no name the domain name system can hold (" + eitherToCodePage(problem) + ")";
}

}  // namespace

std::optional<std::string> usableMailAddress(std::string_view email) {
  std::string address(email);
  // The shape test must come first, because it trims and lower-cases the copy that the later tests
  // read and that is returned.
  if (!ISVALIDEMAIL(&address) || !mail::isPlainMailAddress(address) || !domainFault(address).empty()) return std::nullopt;
  return address;
}

std::string mailAddressFault(std::string_view email) {
  std::string address(email);
  // The copy is normalised even when the test fails, so the refusals below look at the trimmed
  // text.
  if (ISVALIDEMAIL(&address)) {
    if (std::string problem = mail::mailAddressProblem(address); !problem.empty()) return problem;
    return domainFault(address);
  }
  if (address.empty()) return "there is no address";
  // The address test's own refusals, in its order.
  if (address.find('@') == std::string::npos) return "the address has no \"@\"";
  if (splitCollapsing(address, "@").size() > 2)
    return address.find_first_of(";,") != std::string::npos ? "the field holds more than one address"
                                                            : "the address has more than one \"@\"";
  // Reached by elimination: one "@" is there, so the dot is missing or stands before it.
  return "the address has no \".\" after its \"@\"";
}

ClientMailAddressCheck checkClientMailAddress(std::string_view email) {
  // This relies on both functions refusing the same addresses. A refusal with an empty fault would
  // make accepted() true with no address to store.
  if (std::optional<std::string> address = usableMailAddress(email)) return {std::move(*address), {}};
  return {{}, mailAddressFault(email)};
}

bool isExistingFolder(const std::string& path) {
  std::error_code ec;
  // The error_code form answers false instead of throwing when the path cannot be examined.
  return !path.empty() && std::filesystem::is_directory(path, ec);
}


}  // namespace vt
