#include "app/secret_mask.h"

#include "app/settings.h"
#include "core/codepage.h"

namespace vt {

std::string maskSmtpPassword(std::string text) {
  if (!settingsInstalled()) return text;
  // The password is the server's bytes (UTF-8); a text on its way to the screen holds it in the
  // code page.
  const std::string& password = settings().cSMTPPassword;
  for (const std::string& form : {password, eitherToCodePage(password)}) {
    if (form.empty()) continue;
    for (size_t at = 0; (at = text.find(form, at)) != std::string::npos; at += 8) text.replace(at, form.size(), "********");
  }
  return text;
}

}  // namespace vt
