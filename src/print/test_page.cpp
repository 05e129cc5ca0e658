#include "print/test_page.h"

#include <array>
#include <string>

#include "core/xstring.h"
#include "print/print_job.h"
#include "print/report_fonts.h"
#include "ui/common/sound_cues.h"

namespace vt {

void PRINTTESTPAGE() {
  const PresentationSpace ps = STARTPRINTER();
  if (!ps) return;
  const PaperSizes size = ps->paperSizes();
  ps->setFont(CREATEFONT(*ps, "Arial", 10));
  ps->drawBox({64 - size[3], 64 - size[4]}, {2032 - size[3], 2540});
  static constexpr std::array<const char*, 8> kLabels = {"PageWidth    ", "PageHeight   ", "LeftMargin   ",
                                                         "BottomMargin ", "RightMargin  ", "TopMargin    ",
                                                         "PixelWidth   ", "PixelHeight  "};
  for (int k = 1; k <= 8; ++k)
    ps->drawText({300, 1000 - k * 55},
                 std::string(kLabels[static_cast<size_t>(k - 1)]) + PadL(std::to_string(size[k]), 5));
  ps->drawText({300, 1000 - 10 * 55}, "Printer Name: " + ps->deviceName());
  ps->drawText({0, 0}, "Home 0,0");
  // The far corner: {paper width, paper height} itself lies off the paper (the origin is the
  // printable area's corner, not the paper's), so the mark stands just inside the printable
  // area's top-right corner.
  const TextBox bang = ps->textBox("!");
  ps->drawText({size[5] - size[3] - bang.point(3).x, size[6] - size[4] - bang.point(3).y}, "!");
  if (CLOSEPRINTER(ps)) DING();
}

}  // namespace vt
