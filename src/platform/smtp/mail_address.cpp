#include "platform/smtp/mail_address.h"

namespace vt::mail {

std::string trimmed(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

bool hasControlCharacter(std::string_view text) {
  for (unsigned char c : text)
    if (c < 32 || c == 127) return true;
  return false;
}

bool isPlainMailAddress(std::string_view address) {
  if (address.empty() || address.front() == '-') return false;
  size_t ats = 0;
  for (unsigned char c : address) {
    if (c <= 32 || c == 127) return false;
    switch (c) {
      case ';': case ',': case '<': case '>': case '"': case '\'': case ':': case '`':
        return false;
      case '@':
        ++ats;
        break;
      default:
        break;
    }
  }
  if (ats != 1) return false;
  const size_t at = address.find('@');
  return at > 0 && at + 1 < address.size();
}

MailAddress splitMailAddress(std::string_view text) {
  const std::string t = trimmed(text);
  const size_t open = t.rfind('<');
  if (open == std::string::npos) return {"", t};
  const size_t close = t.find('>', open);
  MailAddress result;
  result.address = t.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
  // The display name stands before the first "<" ("<<ann@x.org>" has none).
  std::string name = trimmed(std::string_view(t).substr(0, t.find('<')));
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  result.name = name;
  return result;
}

std::vector<MailAddress> splitMailAddressList(std::string_view text) {
  std::vector<MailAddress> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string entry = trimmed(text.substr(start, end - start));
    if (!entry.empty() && entry != std::string(1, '\0')) out.push_back(splitMailAddress(entry));
    start = end + 1;
  }
  return out;
}

}  // namespace vt::mail
