#include "print/company_logo.h"

#include <cmath>
#include <filesystem>

#include "app/run_context.h"
#include "app/settings.h"
#include "platform/gui/resources.h"
#include "platform/tables/folder.h"

namespace vt {

std::optional<LogoBox> logoBox(const PaperSizes& size, int base, QSize pixels) {
  if (pixels.width() <= 0 || pixels.height() <= 0) return std::nullopt;
  const int height = size[6] - base - 80;
  const int width = static_cast<int>(std::lround(static_cast<double>(pixels.width()) * height / pixels.height()));
  const int left = size[5] - size[3] - width - 75;
  const int bottom = base + 25;
  return LogoBox{{left, bottom}, {left + width, bottom + height}};
}

QImage companyLogoPicture() {
  const std::string& name = settings().Company_Logo;
  if (!name.empty()) {
    std::filesystem::path file(name);
    if (file.is_relative()) {
      const std::string folder = runState().cDataPathName.empty() ? DATAPATHNAME() : runState().cDataPathName;
      file = tables::resolveCase(std::filesystem::path(folder) / file);
    }
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) {
      QImage logo(QString::fromStdString(file.string()));
      if (!logo.isNull()) return logo;
    }
  }
  return picture(kBuiltInLogo).toImage();
}

void PRINTCOMPANYLOGO(PrintSurface& ps, int base) {
  const QImage logo = companyLogoPicture();
  if (auto box = logoBox(ps.paperSizes(), base, logo.size())) ps.drawPicture(logo, box->lowerLeft, box->upperRight);
}

}  // namespace vt
