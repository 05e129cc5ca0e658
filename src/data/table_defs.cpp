#include "data/table_defs.h"

namespace vt {

using tables::FieldDef;

std::vector<FieldDef> scheduleFields() {
  return {{"AcctID", 'C', 8, 0}, {"ApptDate", 'C', 8, 0}, {"Schedule", 'M', 4, 0}};
}

std::vector<TagSpec> scheduleTags() {
  return {{"ByAcct", "AcctID+ApptDate", "", false}, {"ByDate", "ApptDate+AcctID", "", false}};
}

std::vector<FieldDef> clientFields(const std::array<int, 10>& w) {
  return {{"ClientID", 'C', 8, 0},   {"FirstName", 'C', w[0], 0}, {"LastName", 'C', w[1], 0},
          {"DayPhone", 'C', 14, 0},  {"BusPhone", 'C', 14, 0},    {"Address1", 'C', w[2], 0},
          {"Address2", 'C', w[3], 0}, {"City", 'C', w[4], 0},     {"State", 'C', 3, 0},
          {"ZipCode", 'C', 10, 0},   {"CellPhone", 'C', 14, 0},   {"Fax", 'C', 14, 0},
          {"PREFPHONE", 'C', 1, 0},  {"EMail", 'C', w[5], 0},     {"DOB", 'D', 8, 0},
          {"SpouseFN", 'C', w[6], 0}, {"SpouseLN", 'C', w[7], 0}, {"SpouseDOB", 'D', 8, 0},
          {"Alert", 'L', 1, 0},      {"Comments", 'M', 4, 0},     {"UserData", 'M', 4, 0}};
}

std::vector<TagSpec> clientTags() {
  return {{"ClientCode", "ClientID", "", false},
          {"Name", "Upper(PadR(IIf(Empty(LastName),\"\",Trim(LastName)+\", \")+FirstName,24))", "",
           false},
          {"Phone_1", "DayPhone", "!Empty(DayPhone)", false},
          {"Phone_2", "BusPhone", "!Empty(BusPhone)", false},
          {"Phone_3", "CellPhone", "!Empty(CellPhone)", false}};
}

std::vector<FieldDef> toDoFields() {
  return {{"UserName", 'C', 16, 0}, {"Row", 'N', 4, 0}, {"Column", 'N', 4, 0}, {"ItemList", 'V', 10, 0}};
}

TagSpec postalStateTag() { return {"State", "State", "", true}; }

PostalCodeTable canadianPostalCodes() { return {"CZipCode", {"ZipCode", "ZipCode", "", false}, true}; }

PostalCodeTable australianPostalCodes() {
  return {"AZipCode", {"ZipCode", "Left(ZipCode,4)+Upper(Left(City,6))", "", false}, true};
}

PostalCodeTable britishPostalCodes() {
  return {"UZipCode", {"ZipCode", "ZipCode+Upper(Left(Town,8))", "", false}, false};
}

PostalCodeTable usPostalCodes() { return {"ZipCode", {"ZipCode", "ZipCode", "", false}, true}; }

}  // namespace vt
