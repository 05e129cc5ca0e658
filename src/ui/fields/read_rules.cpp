#include "ui/fields/read_rules.h"

#include "ui/fields/picture_field_model.h"

namespace vt {

namespace {
constexpr long kAltF4 = 327795;
constexpr long kCtrlHome = keys::CtrlFlag + keys::Home;
constexpr long kCtrlEnd = keys::CtrlFlag + keys::End;
}  // namespace

std::optional<int> focusStep(const std::vector<bool>& shown, int current, int direction) {
  const int n = static_cast<int>(shown.size());
  int p = current;
  for (int step = 0; step < n; ++step) {
    p += direction;
    if (p > n) p = 1;
    if (p < 1) p = n;
    if (shown[static_cast<size_t>(p) - 1]) return p;
  }
  return std::nullopt;
}

ReadKeyRule readKeyRule(long key, bool currentHasChildren, bool currentIsPushButton) {
  using enum ReadAction;
  namespace es = exit_state;
  if (key == kAltF4) return {es::kNothing, PostClose, true};
  if (key == keys::Tab) return {es::kDown, Down, true};
  if (key == keys::ShiftTab) return {es::kUp, Up, true};
  if (currentHasChildren) return {es::kNothing, None, true};
  if (key == keys::Enter) {
    if (currentIsPushButton) return {es::kNothing, PostActivate, false};
    return {es::kDown, Down, true};
  }
  if (key == keys::Down) return {es::kDown, Down, true};
  if (key == keys::Up) return {es::kUp, Up, true};
  if (key == kCtrlHome) return {es::kTop, First, true};
  if (key == kCtrlEnd) return {es::kBottom, Last, true};
  return {es::kNothing, ControlCallback, false};
}

}  // namespace vt
