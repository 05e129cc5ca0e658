#include "views/daily/daily_operations.h"

#include <map>

namespace vt {

namespace {

std::map<std::string, Operation, std::less<>>& operations() {
  static std::map<std::string, Operation, std::less<>> map;
  return map;
}

}  // namespace

void setDailyOperation(std::string_view name, Operation operation) {
  operations()[std::string(name)] = std::move(operation);
}

void clearDailyOperations() { operations().clear(); }

bool hasDailyOperation(std::string_view name) {
  auto it = operations().find(name);
  return it != operations().end() && it->second;
}

bool runDailyOperation(std::string_view name, const OperationArgs& args, std::string* inOut) {
  std::string call(name);
  call += "(";
  for (size_t i = 0; i < args.size(); ++i) call += (i ? ", " : "") + args[i];
  call += ")";
  dailyOperationTrail().push_back(std::move(call));
  auto it = operations().find(name);
  if (it == operations().end() || !it->second) return false;
  Operation op = it->second;  // the operation may replace itself while it runs
  return op(args, inOut);
}

std::vector<std::string>& dailyOperationTrail() {
  static std::vector<std::string> trail;
  return trail;
}

}  // namespace vt
