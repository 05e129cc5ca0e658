#include "core/opened_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace vt {
namespace {

TEST(OpenedLibrary, TheFirstFileThatOpensIsTakenAndAFailureSaysWhy) {
  OpenedLibrary found({"/nonexistent/libnothing.so", "libc.so.6"});
  size_t (*length)(const char*) = nullptr;
  ASSERT_TRUE(found.find(length, "strlen")) << found.error();
  EXPECT_EQ(length("module"), 6u);
  EXPECT_TRUE(found.loaded());

  OpenedLibrary lacking("libc.so.6");
  void (*missing)() = nullptr;
  EXPECT_FALSE(lacking.find(missing, "vt_no_such_function"));
  EXPECT_FALSE(lacking.loaded());
  EXPECT_NE(lacking.error().find("vt_no_such_function"), std::string::npos) << lacking.error();

  OpenedLibrary none({"/nonexistent/libnothing.so"});
  EXPECT_FALSE(none.find(missing, "anything"));
  EXPECT_FALSE(none.loaded());
  EXPECT_NE(none.error().find("libnothing.so"), std::string::npos) << none.error();
}

TEST(OpenedLibrary, AProgramModuleIsLookedForBesideTheProgramThenInTheBuild) {
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(programModuleFiles("libmod.so", "/build/libmod.so"),
            (std::vector<std::string>{(program.parent_path() / "libmod.so").string(), "/build/libmod.so"}));
  EXPECT_EQ(programModuleFiles("libmod.so", ""), std::vector<std::string>{(program.parent_path() / "libmod.so").string()});
}

}  // namespace
}  // namespace vt
