#include "app/branding.h"

namespace vt {

Branding& branding() {
  static Branding b;
  return b;
}

std::string supportAddressBeginning(std::string_view supportAddress) {
  const size_t at = supportAddress.find('@');
  if (at == std::string_view::npos || at == 0) return {};
  return std::string(supportAddress.substr(0, std::min(supportAddress.size(), at + 1 + 4)));
}

}  // namespace vt
