#pragma once
// The text of one outgoing message, built from its parts: the header lines a mail program reads
// (no Bcc line: blind copies travel in the envelope only), UTF-8 bodies in base64, subjects and
// display names outside ASCII as RFC 2047 words, and a multipart body when there is an
// alternative text or an attachment.

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/smtp/mail_address.h"

namespace vt::mail {

struct Attachment {
  std::string fileName;  // shown to the reader, without any folder
  std::string bytes;
};

struct MailMessage {
  MailAddress from;
  std::optional<MailAddress> replyTo;
  std::vector<MailAddress> to;
  std::vector<MailAddress> cc;
  std::vector<MailAddress> bcc;  // envelope only
  std::string subject;           // UTF-8
  std::string text;              // UTF-8 plain text; with html, the alternative text (may be empty)
  std::optional<std::string> html;  // UTF-8 HTML
  std::vector<Attachment> attachments;
  std::vector<std::string> extraHeaders;  // whole lines such as "AppName: ..."
};

// What makes one built message unique; tests fix them.
struct MessageStamp {
  std::time_t when = 0;
  std::string messageId;  // without angle brackets
  std::string boundary;   // the multipart boundary stem
};

// Why a message cannot be sent as given; empty when it can. Every address must be a plain one,
// and no subject, display name or extra header may hold a control character.
std::string messageProblem(const MailMessage& message);

// The whole message, CR LF line ends, ready for the DATA phase.
std::string buildMessage(const MailMessage& message, const MessageStamp& stamp);

// Helpers the builder uses, for the tests and the log.
std::string base64(std::string_view bytes);
// A header value: unchanged when it is printable ASCII, else one or more RFC 2047 "B" words.
std::string encodeHeaderText(std::string_view utf8);
// "Name <addr>" with the name quoted or encoded as needed; "<addr>" without a name.
std::string formatAddress(const MailAddress& address);
// A date header value ("Sat, 12 Dec 2026 17:38:16 +0000") for the local time zone.
std::string rfc5322Date(std::time_t when);

}  // namespace vt::mail
