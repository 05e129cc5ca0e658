#pragma once
// Stand-in until the printed client data lands: the postal code as stored, trimmed. The printing
// layer replaces this file with the country's formatting.

#include <string>
#include <string_view>

namespace vt {

std::string FORMATZIPCODE(std::string_view zipCode);

}  // namespace vt
