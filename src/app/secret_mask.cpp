#include "app/secret_mask.h"

#include "app/settings.h"

namespace vt {

std::string maskSmtpPassword(std::string text) {
  if (!settingsInstalled()) return text;
  const std::string& password = settings().cSMTPPassword;
  if (password.empty()) return text;
  for (size_t at = 0; (at = text.find(password, at)) != std::string::npos; at += 8)
    text.replace(at, password.size(), "********");
  return text;
}

}  // namespace vt
