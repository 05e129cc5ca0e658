#include "print/report_fonts.h"

namespace vt {

PrintFont CREATEFONT(PrintSurface&, const std::string& family, double pointSize, bool bold, bool italic) {
  // Fonts are resolved by the surface when set; one description serves the whole job.
  return PrintFont{family, pointSize, bold, italic};
}

FontTable LOADFONTS(PrintSurface& ps) {
  struct Slot {
    const char* family;
    double size;
    bool bold;
    bool italic;
  };
  static constexpr Slot kSlots[] = {
      {"Arial", 10, false, true},           {"Arial", 12, false, false},
      {"Times New Roman", 18, true, false}, {"Times New Roman", 21, true, false},
      {"Times New Roman", 16, false, true}, {"Arial", 9, false, false},
      {"Arial", 10, true, false},           {"Arial", 10, false, false},
      {"Arial", 8, false, true},            {"Arial", 9, false, false},
      {"Arial", 14, false, true},           {"Arial", 8, false, false},
      {"Arial", 10, false, true},           {"Wingdings", 10, false, false},
      {"Arial", 6, false, false},           {"Arial", 7, false, false},
      {"Arial", 10, true, true},
  };
  FontTable fonts;
  int n = 1;
  for (const Slot& s : kSlots) fonts[n++] = CREATEFONT(ps, s.family, s.size, s.bold, s.italic);
  return fonts;
}

}  // namespace vt
