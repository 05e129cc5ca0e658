#include "platform/smtp/mail_message.h"

#include <cstdio>

namespace vt::mail {

namespace {

constexpr const char* kCrlf = "\r\n";

bool isPrintableAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c < 32 || c > 126) return false;
  return true;
}

// Line ends of a text body as CR LF, whatever the text used.
std::string withCrlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 40);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += kCrlf;
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += kCrlf;
    } else {
      out += c;
    }
  }
  return out;
}

std::string wrappedBase64(std::string_view bytes) {
  const std::string b = base64(bytes);
  std::string out;
  for (size_t i = 0; i < b.size(); i += 76) {
    out += b.substr(i, 76);
    out += kCrlf;
  }
  return out;
}

std::string textPart(const char* subtype, std::string_view utf8) {
  return std::string("Content-Type: text/") + subtype + "; charset=UTF-8\r\n" +
         "Content-Transfer-Encoding: base64\r\n\r\n" + wrappedBase64(withCrlf(utf8));
}

std::string multipart(const char* subtype, const std::string& boundary,
                      const std::vector<std::string>& parts) {
  std::string out = std::string("Content-Type: multipart/") + subtype + "; boundary=\"" + boundary +
                    "\"\r\n\r\n";
  for (const std::string& p : parts) out += "--" + boundary + kCrlf + p + kCrlf;
  out += "--" + boundary + "--" + kCrlf;
  return out;
}

std::string fileNameParameter(const std::string& name) {
  bool plain = isPrintableAscii(name);
  for (char c : name)
    if (c == '"' || c == '\\') plain = false;
  if (plain) return "filename=\"" + name + "\"";
  std::string out = "filename*=UTF-8''";
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : name) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
        c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string attachmentPart(const Attachment& a) {
  return "Content-Type: application/octet-stream\r\nContent-Disposition: attachment; " +
         fileNameParameter(a.fileName) + "\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
         wrappedBase64(a.bytes);
}

std::string addressList(const std::vector<MailAddress>& list) {
  std::string out;
  for (const MailAddress& a : list) {
    if (!out.empty()) out += ",\r\n ";
    out += formatAddress(a);
  }
  return out;
}

}  // namespace

std::string base64(std::string_view bytes) {
  static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += table[(v >> 18) & 63];
    out += table[(v >> 12) & 63];
    out += table[(v >> 6) & 63];
    out += table[v & 63];
  }
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += table[(v >> 18) & 63];
    out += table[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string encodeHeaderText(std::string_view utf8) {
  if (isPrintableAscii(utf8)) return std::string(utf8);
  // Words of at most 45 input bytes (60 base64 characters), never splitting a UTF-8 sequence.
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    size_t end = std::min(utf8.size(), i + 45);
    while (end < utf8.size() && end > i + 1 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
      --end;
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + base64(utf8.substr(i, end - i)) + "?=";
    i = end;
  }
  return out;
}

std::string formatAddress(const MailAddress& address) {
  const std::string addr = "<" + address.address + ">";
  if (address.name.empty()) return addr;
  if (!isPrintableAscii(address.name)) return encodeHeaderText(address.name) + " " + addr;
  bool needsQuotes = false;
  for (char c : address.name)
    if (std::string_view("()<>[]:;@\\,.\"").find(c) != std::string_view::npos) needsQuotes = true;
  if (!needsQuotes) return address.name + " " + addr;
  std::string quoted = "\"";
  for (char c : address.name) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\" " + addr;
}

std::string rfc5322Date(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char buffer[64];
  std::strftime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S %z", &local);
  return buffer;
}

std::string messageProblem(const MailMessage& m) {
  if (hasControlCharacter(m.subject)) return "the subject holds a control character";
  auto check = [](const MailAddress& a, bool mayBeEmpty) -> std::string {
    if (hasControlCharacter(a.name)) return "a display name holds a control character";
    if (a.address.empty() && mayBeEmpty) return {};
    if (!isPlainMailAddress(a.address)) return "\"" + a.address + "\" is not a plain mail address";
    return {};
  };
  if (std::string p = check(m.from, true); !p.empty()) return p;
  if (m.replyTo)
    if (std::string p = check(*m.replyTo, true); !p.empty()) return p;
  if (m.to.empty() && m.cc.empty() && m.bcc.empty()) return "the message has no recipient";
  for (const auto* list : {&m.to, &m.cc, &m.bcc})
    for (const MailAddress& a : *list)
      if (std::string p = check(a, false); !p.empty()) return p;
  for (const std::string& h : m.extraHeaders)
    if (hasControlCharacter(h)) return "a header line holds a control character";
  for (const Attachment& a : m.attachments)
    if (hasControlCharacter(a.fileName)) return "an attachment's name holds a control character";
  return {};
}

std::string buildMessage(const MailMessage& m, const MessageStamp& stamp) {
  std::string out;
  out += "Date: " + rfc5322Date(stamp.when) + kCrlf;
  out += "From: " + formatAddress(m.from) + kCrlf;
  if (m.replyTo && !m.replyTo->address.empty()) out += "Reply-To: " + formatAddress(*m.replyTo) + kCrlf;
  out += m.to.empty() ? std::string("To: undisclosed-recipients:;\r\n") : "To: " + addressList(m.to) + kCrlf;
  if (!m.cc.empty()) out += "Cc: " + addressList(m.cc) + kCrlf;
  out += "Subject: " + encodeHeaderText(m.subject) + kCrlf;
  out += "Message-ID: <" + stamp.messageId + ">" + kCrlf;
  for (const std::string& h : m.extraHeaders) out += h + kCrlf;
  out += "MIME-Version: 1.0\r\n";

  std::string body;
  if (m.html) {
    body = m.text.empty() ? textPart("html", *m.html)
                          : multipart("alternative", stamp.boundary + "-alt",
                                      {textPart("plain", m.text), textPart("html", *m.html)});
  } else {
    body = textPart("plain", m.text);
  }
  if (!m.attachments.empty()) {
    std::vector<std::string> parts{body};
    for (const Attachment& a : m.attachments) parts.push_back(attachmentPart(a));
    body = multipart("mixed", stamp.boundary + "-mix", parts);
  }
  return out + body;
}

}  // namespace vt::mail
