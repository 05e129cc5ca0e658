#pragma once
// A fixture for printing tests: jobs print to PDF files in a scratch folder (VT_PRINT_PDF names
// the folder, one numbered file per job), sounds and alert boxes are recorded, the scratch folder
// is the data folder, and the print layer's seams and indicator are reset afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/prefs.h"
#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "platform/os/sound_output.h"
#include "print/print_job.h"
#include "scratch_folder.h"
#include "ui/common/common_services.h"

namespace vt::test {

class PrintFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    installCommonServices(sound_);
    prefs().Play_Sounds = true;
    prefs().UseDefaultPrinter = true;
    prefs().nCurrentView = 1;
    commonServices().alertBox = [this](const AlertRequest& r) {
      alerts_.push_back(r.text);
      alertWaves_.push_back(r.wave);
    };
    savedRun_ = runState();
    runState().cDataPathName = data_.path().string();
    const Settings defaults;
    installSettings(defaults);
    std::filesystem::create_directories(pdfFolder());
    setenv("VT_PRINT_PDF", (pdfFolder().string() + "/").c_str(), 1);
    resetPrintSeams();
  }
  void TearDown() override {
    PRINTINGICON(false);
    SETOPRESSPACE(nullptr);
    resetPrintSeams();
    unsetenv("VT_PRINT_PDF");
    runState() = savedRun_;
    uninstallCommonServices();
  }

  std::filesystem::path pdfFolder() const { return data_.path() / "printed"; }
  // The PDF of the n-th job (from 1).
  std::filesystem::path job(int n) const {
    char name[32];
    std::snprintf(name, sizeof name, "Print %04d.pdf", n);
    return pdfFolder() / name;
  }

  ScratchFolder data_;
  std::shared_ptr<RecordingSoundOutput> sound_ = std::make_shared<RecordingSoundOutput>();
  std::vector<std::string> alerts_;
  std::vector<std::string> alertWaves_;  // each alert's sound
  RunState savedRun_;
};

}  // namespace vt::test
