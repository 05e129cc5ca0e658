#include "scratch_folder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

namespace vt::test {

ScratchFolder::ScratchFolder() : ScratchFolder(std::filesystem::temp_directory_path()) {}

ScratchFolder::ScratchFolder(const std::filesystem::path& parent) {
  std::string name = "vt-test-XXXXXX";
  if (auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
    name = std::string("vt-") + info->test_suite_name() + "-" + info->name() + "-XXXXXX";
    for (auto& c : name)
      if (c == '/') c = '_';
  }
  std::string tmpl = (parent / name).string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create scratch folder " + tmpl);
  path_ = tmpl;
}

ScratchFolder::~ScratchFolder() {
  if (std::getenv("VT_KEEP_SCRATCH")) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path ScratchFolder::write(const std::string& name, const std::string& bytes) const {
  auto p = path_ / name;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << bytes;
  return p;
}

bool mappedHere(const std::filesystem::path& path) {
  std::ifstream maps("/proc/self/maps");
  std::string mapped = " ";  // a line ends with a blank and the mapped file's path
  mapped += path.string();
  for (std::string line; std::getline(maps, line);)
    if (line.ends_with(mapped)) return true;
  return false;
}

std::string ScratchFolder::read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return {};
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::filesystem::path sourceDir() {
  if (const char* dir = std::getenv("VT_SOURCE_DIR")) return dir;
  return VT_SOURCE_DIR_FALLBACK;
}

}  // namespace vt::test
