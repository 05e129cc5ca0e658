#include "clients/client_names.h"

#include "app/settings.h"
#include "core/date.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "platform/tables/field_text.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "ui/fields/picture_format.h"
#include "ui/fields/regional_settings.h"

namespace vt {

namespace {

using tables::Value;
using tables::WorkArea;

std::string textOf(const WorkArea& area, std::string_view name) {
  return area.eof() ? std::string() : tables::fieldText(area, name);
}

Date dateOf(const WorkArea& area, std::string_view name) {
  if (area.eof()) return {};
  const Value v = area.get(name);
  return v.isDate() ? v.date() : Date();
}

// The first blank-separated word, without blanks around it.
std::string firstWord(std::string_view text) {
  const std::string t = AllTrim(text);
  const size_t blank = t.find(' ');
  return blank == std::string::npos ? t : t.substr(0, blank);
}

bool seekCode(WorkArea& clients, std::string_view code) {
  const size_t controlling = clients.orderNumber();
  clients.setOrder("ClientCode");
  const bool found = clients.seek(Value(PadR(code, 8)));
  clients.setOrder(controlling);
  return found;
}

FieldValue readSpouseText(const std::string& stored, char type, bool zeroIsEmpty) {
  switch (type) {
    case 'N': {
      const double n = Val(stored);
      if (zeroIsEmpty && n == 0) return std::monostate{};
      return n;
    }
    case 'D': {
      if (AllTrim(stored).empty()) return std::monostate{};
      const Date d = CTOD(AllTrim(stored));
      if (d.isEmpty()) return std::monostate{};
      return d;
    }
    default: return RTrim(stored);
  }
}

}  // namespace

std::string CLIENTNAME(WorkArea& clients, bool possessive, std::optional<std::string_view> code) {
  if (code) seekCode(clients, *code);
  std::string name = RTrim(textOf(clients, "FirstName")) + " " + RTrim(textOf(clients, "LastName"));
  if (possessive) name += name.back() == 's' ? "'" : "'s";
  return name;
}

std::string CLIENTNAME(bool possessive, std::optional<std::string_view> code) {
  WorkArea* clients = dataTables().find(kClientAlias);
  if (!clients) return possessive ? " 's" : " ";
  return CLIENTNAME(*clients, possessive, code);
}

std::string CLIENTFIRSTNAME(const WorkArea& clients) {
  if (AllTrim(textOf(clients, "LastName")).empty()) return "Sir/Madam";
  const Settings& s = settings();
  const std::string spouse = AllTrim(textOf(clients, "SpouseFN"));
  if (s.Show_Spouse_Data && s.lPrintSpouseOnCard && !spouse.empty())
    return firstWord(textOf(clients, "FirstName")) + " and " + firstWord(spouse);
  return firstWord(textOf(clients, "FirstName"));
}

std::string CLIENTFIRSTNAME() {
  WorkArea* clients = dataTables().find(kClientAlias);
  return clients ? CLIENTFIRSTNAME(*clients) : "Sir/Madam";
}

SpouseValues GETSPOUSEFIELDS(const WorkArea& clients, char firstType, char secondType) {
  const Settings& s = settings();
  SpouseValues v;
  if (!s.aSpouseFields.empty()) v.first = readSpouseText(textOf(clients, "SpouseFN"), firstType, false);
  if (s.aSpouseFields.size() >= 2) v.second = readSpouseText(textOf(clients, "SpouseLN"), secondType, true);
  if (!s.cSpouseDate.empty()) {
    const Date d = dateOf(clients, "SpouseDOB");
    if (!d.isEmpty()) v.date = d;
  }
  return v;
}

std::optional<std::string> spouseColumnText(const FieldValue& value, std::string_view picture) {
  if (const auto* text = std::get_if<std::string>(&value)) return AllTrim(*text);
  if (const auto* number = std::get_if<double>(&value)) {
    std::string out;
    for (char c : formatNumber(*number, picture, regionalSettings()))
      if (c != '$' && c != ',' && c != ' ') out += c;
    return out;
  }
  if (const auto* date = std::get_if<Date>(&value)) return date->isEmpty() ? std::string() : DTOC(*date);
  if (std::holds_alternative<std::monostate>(value)) return std::string();
  return std::nullopt;
}

std::vector<std::pair<std::string, Value>> spouseColumns(const SpouseValues& values) {
  const Settings& s = settings();
  std::vector<std::pair<std::string, Value>> columns;
  if (!s.aSpouseFields.empty())
    if (auto t = spouseColumnText(values.first, s.aSpouseFields[0].picture)) columns.emplace_back("SpouseFN", Value(*t));
  if (s.aSpouseFields.size() >= 2)
    if (auto t = spouseColumnText(values.second, s.aSpouseFields[1].picture)) columns.emplace_back("SpouseLN", Value(*t));
  if (!s.cSpouseDate.empty()) {
    const Date* d = std::get_if<Date>(&values.date);
    columns.emplace_back("SpouseDOB", d ? *d : Date());  // the value made in place
  }
  return columns;
}

void PUTSPOUSEFIELDS(WorkArea& clients, const SpouseValues& values) {
  for (const auto& [column, value] : spouseColumns(values)) clients.put(column, value);
}

int COUNTDIGITS(std::string_view picture) {
  int n = 0;
  for (char c : picture)
    if (c >= '0' && c <= '9') ++n;
  return n;
}

std::vector<int> PHONESTRINGLENGTHS() {
  const Settings& s = settings();
  return {COUNTDIGITS(s.aPhonePicture[0]), COUNTDIGITS(s.aPhonePicture[1])};
}

std::string clientColumnText(const WorkArea& clients, std::string_view name) {
  if (clients.eof() || clients.fieldIndex(name) < 0) return {};
  return textOf(clients, name);
}

}  // namespace vt
