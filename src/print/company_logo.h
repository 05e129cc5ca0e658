#pragma once
// The office's logo at the top right of a report's first page, beside the page-title block: the
// picture named by `Company_Logo` (relative names in the data folder), or the built-in picture
// 3400 when that file is missing or is no picture that can be loaded.

#include <QImage>
#include <QSize>
#include <optional>

#include "platform/print/print_surface.h"

namespace vt {

struct LogoBox {
  PrintPoint lowerLeft;
  PrintPoint upperRight;
  friend bool operator==(const LogoBox&, const LogoBox&) = default;
};

// The box of a picture of `pixels` for a title block whose base line is at `base`: as high as
// reaches from 25 above the base to 55 below the top (element 6), as wide as the picture's
// proportions give, ending 75 left of the printable width. Nothing for an empty picture.
std::optional<LogoBox> logoBox(const PaperSizes& size, int base, QSize pixels);

// The picture printed as the logo (the file is read again on every call).
QImage companyLogoPicture();

// Draws the logo for the title block's base line `base`.
void PRINTCOMPANYLOGO(PrintSurface& ps, int base);

inline constexpr int kBuiltInLogo = 3400;

}  // namespace vt
