#include "data/coded_lists.h"

#include "core/xstring.h"

namespace vt::lists {

int locationCode(const std::vector<Location>& list, int position) {
  const Location* l = at(list, position);
  return l ? l->code : 1;
}

std::string locationName(const std::vector<Location>& list, int position) {
  const Location* l = at(list, position);
  return l ? l->name : kUnknown;
}

int locationColor(const std::vector<Location>& list, int position) {
  const Location* l = at(list, position);
  return l ? l->color : 1;
}

bool locationLocked(const std::vector<Location>& list, int position) {
  const Location* l = at(list, position);
  return l ? l->locked : false;
}

int locationDefault(const std::vector<Person>& persons, const std::vector<Location>& locations,
                    std::string_view personCode) {
  for (const Person& p : persons) {
    if (p.code != personCode) continue;
    for (size_t i = 0; i < locations.size(); ++i)
      if (locations[i].code == p.defaultLocation) return static_cast<int>(i + 1);
    return 1;
  }
  return 1;
}

std::string apptTypeName(const std::vector<ApptType>& list, int position) {
  const ApptType* t = at(list, position);
  return t ? t->name : kUnknown;
}

int apptTypeColor(const std::vector<ApptType>& list, int position) {
  const ApptType* t = at(list, position);
  return t ? t->color : 1;
}

int apptTypeCode(const std::vector<ApptType>& list, int position) {
  if (position > static_cast<int>(list.size())) return 1;
  if (position <= 0) return 0;  // tasks and breaks carry type 0
  return list[static_cast<size_t>(position - 1)].code;
}

int breakPosition(std::string_view key) {
  const double n = Val(Right(key, 2));
  return n >= 1 ? static_cast<int>(n) : 0;
}

std::string breakLabel(const std::vector<DayBreak>& list, int position) {
  const DayBreak* b = at(list, position);
  return b ? b->label : kUnknownBreak;
}

ColourPair breakColors(const std::vector<DayBreak>& list, int position) {
  const DayBreak* b = at(list, position);
  return b ? ColourPair{0, b->color} : ColourPair{0, 10};
}

const Disposition* disposition(const std::vector<Disposition>& list, std::string_view statusCode) {
  const double number = Val(statusCode);
  if (number <= 0) return nullptr;
  for (const Disposition& d : list)
    if (static_cast<double>(d.number) == number) return &d;
  return nullptr;
}

}  // namespace vt::lists
