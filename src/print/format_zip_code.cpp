#include "print/format_zip_code.h"

#include "core/xstring.h"

namespace vt {

std::string FORMATZIPCODE(std::string_view zipCode) { return AllTrim(zipCode); }

}  // namespace vt
