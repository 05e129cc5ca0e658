#pragma once
// The sample office a newcomer meets: a data folder holding a settings file is filled with a few
// dozen clients and two weeks of bookings (this week and the next, counted from `today`), so the
// program opens on a working office instead of an empty one that must first be configured.

#include <filesystem>
#include <string>

#include "core/date.h"

namespace vt {

struct SampleOfficeResult {
  bool ok = false;
  std::string error;  // why nothing (or not everything) was made
  int clients = 0;
  int days = 0;
};

// Reads the settings file of `folder`, creates the tables and fills them. Refuses a folder that
// already holds clients, so an office's own data is never touched.
SampleOfficeResult makeSampleOffice(const std::filesystem::path& folder, Date today);

}  // namespace vt
