#pragma once
// The report fonts: every report builds the same table right after STARTPRINTER and addresses its
// fonts by slot number, passing `fonts[n]` as the font argument of the text routines.
//
// Slots: 1 Arial 10 italic, 2 Arial 12, 3 Times New Roman 18 bold, 4 Times New Roman 21 bold,
// 5 Times New Roman 16 italic, 6 Arial 9, 7 Arial 10 bold, 8 Arial 10, 9 Arial 8 italic,
// 10 Arial 9, 11 Arial 14 italic, 12 Arial 8, 13 Arial 10 italic, 14 Wingdings 10 (the sheets'
// marks, characters 149 and 164), 15 Arial 6, 16 Arial 7, 17 Arial 10 bold italic; 18 to 20 empty.
// Page titles print `System_Name` in slot 5, `Company_Name` in slot 4 and the report's title in 3.

#include <array>
#include <optional>
#include <string>

#include "platform/print/print_surface.h"

namespace vt {

class FontTable {
 public:
  static constexpr int kSlots = 20;
  // Slot n, 1 to 20; an empty slot is no font.
  const std::optional<PrintFont>& operator[](int n) const { return slots_.at(static_cast<size_t>(n - 1)); }
  std::optional<PrintFont>& operator[](int n) { return slots_.at(static_cast<size_t>(n - 1)); }
  int size() const { return kSlots; }

 private:
  std::array<std::optional<PrintFont>, kSlots> slots_{};
};

// A font for the presentation space: family, nominal point size, bold, italic.
PrintFont CREATEFONT(PrintSurface& ps, const std::string& family, double pointSize, bool bold = false,
                     bool italic = false);
// The report font table for the presentation space.
FontTable LOADFONTS(PrintSurface& ps);

}  // namespace vt
