// The branding file reader. A short-name statement without a usable font size (none, 0 or
// negative) keeps the default size: a 0-point font would leave the About box's name invisible.

#include "app/branding.h"

#include <algorithm>
#include <vector>

#include "app/debug_console.h"
#include "app/services.h"
#include "app/settings_reader.h"
#include "app/settings_text.h"

namespace vt {

namespace {

constexpr size_t kMaxLine = 254;

Branding& brandingForUpdate() {
  static Branding values;
  return values;
}

void applyLine(Branding& b, const std::string& raw) {
  const std::string line = trimBlanks(raw);
  if (line.empty()) return;
  const std::string key = keyForm(line);
  if (key.empty() || std::string_view("*/@$#%").find(key.front()) != std::string_view::npos) return;

  const std::vector<std::string> pieces = splitCollapsing(line, "=");
  const std::string value = trimBlanks(fieldOf(pieces, 2));
  auto has = [&](const char* keyword) { return key.find(keyword) != std::string::npos; };
  if (has("SYSTEMNAME=")) {
    b.System_Name = value;
  } else if (has("SYSTEMSHORTNAME=")) {
    b.System_ShortName = value;
    const int size = settingInt(fieldOf(pieces, 3));
    b.System_ShortName_Fontsize = size > 0 ? size : Branding{}.System_ShortName_Fontsize;
  } else if (has("SYSTEMWEBSITE=") || has("SYSTEMWEBPAGE=")) {
    b.System_WebPage = value;
  } else if (has("SYSTEMEMAIL=")) {
    b.System_EMail = value;
  }
}

}  // namespace

const Branding& branding() { return brandingForUpdate(); }

void installBranding(Branding values) { brandingForUpdate() = std::move(values); }

std::string supportAddressBeginning(std::string_view supportAddress) {
  const size_t at = supportAddress.find('@');
  if (at == std::string_view::npos || at == 0) return {};
  return std::string(supportAddress.substr(0, std::min(supportAddress.size(), at + 1 + 4)));
}

std::vector<std::string> brandingLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (line.size() > kMaxLine) {
      size_t cut = line.substr(0, kMaxLine + 1).rfind(' ');
      if (cut == std::string_view::npos || cut == 0) {
        lines.emplace_back(line.substr(0, kMaxLine));
        line.remove_prefix(kMaxLine);
      } else {
        lines.emplace_back(line.substr(0, cut));
        line.remove_prefix(cut + 1);
      }
    }
    lines.emplace_back(line);
    pos = end + 1;
  }
  return lines;
}

Branding parseBranding(std::string_view text) {
  Branding b;
  for (const std::string& line : brandingLines(text)) applyLine(b, line);
  return b;
}

void VAR_CONFIGURE(const std::filesystem::path& startFolder) {
  // Read as the settings file is: a link, pipe or huge file under the name is refused and said,
  // and the start goes on with the defaults.
  const FolderFileText file = readFolderFile(startFolder, kBrandingFileName);
  brandingForUpdate() = parseBranding(file.text);
  debugConsoleShortName() = [] { return branding().System_ShortName; };
  if (file.refused()) ALERTBOX(nullptr, unreadFileText(file.file, file.error));
}

}  // namespace vt
