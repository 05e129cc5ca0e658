#pragma once
// Applying a settings text the way the start-up does, with the traces recorded.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/settings.h"
#include "app/settings_reader.h"

namespace vt::test {

struct Reading {
  Settings s;
  ConfigureContext ctx;
  std::vector<std::pair<std::string, std::string>> traces;  // text, colour

  bool traced(const std::string& text) const {
    for (const auto& t : traces)
      if (t.first == text) return true;
    return false;
  }
  bool tracedIn(const std::string& text, const std::string& colour) const {
    for (const auto& t : traces)
      if (t.first == text && t.second == colour) return true;
    return false;
  }
};

inline std::unique_ptr<Reading> makeReading(const std::string& user = "Ann") {
  auto r = std::make_unique<Reading>();
  r->ctx.cUserName = user;
  r->ctx.trace = [p = r.get()](const std::string& text, const std::string& colour) {
    p->traces.emplace_back(text, colour);
  };
  r->ctx.traceWait = [p = r.get()](const std::string& text) { p->traces.emplace_back(text, "wait"); };
  return r;
}

// The statements of `text` applied to fresh settings (no completion).
inline std::unique_ptr<Reading> read(const std::string& text, const std::string& user = "Ann") {
  auto r = makeReading(user);
  applySettingsText(r->s, r->ctx, text);
  return r;
}

// The statements and then the completion.
inline std::unique_ptr<Reading> readAndComplete(const std::string& text,
                                                const std::string& user = "Ann") {
  auto r = read(text, user);
  completeSettings(r->s, r->ctx);
  return r;
}

}  // namespace vt::test
