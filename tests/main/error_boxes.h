#pragma once
// The error handler's boxes as a test records them.

#include <string>
#include <vector>

#include "app/error_handler.h"

namespace vt::test {

// The error handler's boxes, recorded (and answered so that nothing ends).
struct ErrorBoxes {
  std::vector<std::string> shown;
  ErrorBoxes() {
    errorHooks().messageBox = [this](const ErrorBox& box) {
      shown.push_back(box.title + ": " + box.text);
      return box.buttons.empty() ? std::string() : box.buttons.back();
    };
    errorHooks().endProcess = [this](int) { shown.push_back("(the program ended)"); };
    errorHooks().setClipboard = [](const std::string&) {};
  }
  ~ErrorBoxes() { errorHooks() = {}; }
};

}  // namespace vt::test
