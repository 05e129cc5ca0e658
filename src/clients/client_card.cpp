#include "clients/client_card.h"

#include <algorithm>

#include "app/settings.h"
#include "clients/client_names.h"
#include "core/date.h"
#include "core/xstring.h"
#include "platform/tables/work_area.h"
#include "print/client_texts.h"
#include "text/format.h"

namespace vt {

namespace {


std::string joined(const std::string& first, const std::string& last) {
  return AllTrim(first) + (AllTrim(last).empty() ? std::string() : " " + AllTrim(last));
}

}  // namespace

std::string cardPhone(std::string_view number) {
  static constexpr std::string_view kPattern = "(!!!) !!!-!!!!";
  std::string out;
  size_t next = 0;
  for (char p : kPattern) {
    if (p == '!') {
      const char c = next < number.size() ? number[next] : ' ';
      ++next;
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else {
      out += p;
    }
  }
  return out;
}

std::string clientCardText(const tables::WorkArea& clients) {
  const Settings& s = settings();
  const std::string crlf = "\r\n";
  std::string text = joined(clientColumnText(clients, "FirstName"), clientColumnText(clients, "LastName")) + crlf;
  if (s.Show_Spouse_Data && !AllTrim(clientColumnText(clients, "SpouseFN")).empty())
    text += joined(clientColumnText(clients, "SpouseFN"), clientColumnText(clients, "SpouseLN")) + crlf;
  for (const char* name : {"Address1", "Address2"})
    if (!AllTrim(clientColumnText(clients, name)).empty()) text += AllTrim(clientColumnText(clients, name)) + crlf;
  const std::string city = AllTrim(clientColumnText(clients, "City"));
  const std::string state = AllTrim(clientColumnText(clients, "State"));
  if (!city.empty() || !state.empty()) {
    const std::string zip = Trim(FORMATZIPCODE(clientColumnText(clients, "ZipCode"), s));
    text += (city.empty() ? state + "  " + zip : city + ", " + state + " " + zip) + crlf;
  }
  const std::pair<const char*, std::string> phones[] = {{"DayPhone", "Day: "},
                                                        {"BusPhone", "Bus.: "},
                                                        {"CellPhone", s.lIsAustralian ? "Mobile: " : "Cell: "},
                                                        {"Fax", "Fax: "}};
  for (const auto& [name, label] : phones) {
    const std::string number = clientColumnText(clients, name);
    if (!AllTrim(number).empty()) text += label + cardPhone(number) + crlf;
  }
  if (s.Show_DOB && !clients.eof() && clients.fieldIndex("DOB") >= 0) {
    const tables::Value dob = clients.get("DOB");
    if (dob.isDate() && !dob.date().isEmpty()) text += "DOB: " + DTOC(dob.date()) + crlf;
  }
  if (s.Show_Client_Codes) text += s.cClientLabel + " Code: " + AllTrim(clientColumnText(clients, "ClientID"));
  return text;
}

CardLines clientCardLines(const std::string& text) {
  CardLines card;
  card.count = memoLineCount(text, 40);
  std::vector<std::string> wide = memoLines(text, 45);
  wide.resize(static_cast<size_t>(card.count));
  card.lines = std::move(wide);
  return card;
}

Size clientCardSize(int textWidth, int lineHeight, int lineCount) {
  return {textWidth + 13, (lineHeight + 1) * lineCount + 10};
}

}  // namespace vt
