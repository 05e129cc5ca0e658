#pragma once
// InvisibleGet: a Get that never draws itself. The get-driven entry field owns one and lets it do
// all the editing, while the field's edit control does all the showing.

#include "ui/fields/get_engine.h"

namespace vt {

class InvisibleGet : public GetEngine {
 public:
  // The value callback, the Get's name and its picture (none: the value's own layout).
  InvisibleGet(ValueBlock block, std::string getName, std::optional<std::string> getPicture)
      : GetEngine(std::move(block), std::move(getName), std::move(getPicture)) {}

  // Draws nothing, whatever state the Get is in.
  void display() override {}
};

}  // namespace vt
