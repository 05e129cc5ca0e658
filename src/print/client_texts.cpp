#include "print/client_texts.h"

#include "core/xstring.h"
#include "ui/fields/picture_format.h"

namespace vt {

namespace {

bool blank(std::string_view t) { return t.find_first_not_of(" \t\r\n") == std::string_view::npos; }

std::string dateText(Date d) { return d.isEmpty() ? std::string() : DTOC(d); }

inline constexpr std::string_view kUsZipPicture = "@R 99999-9999";

}  // namespace

std::string BOOKEDBYTEXT(std::string_view stamp, const Settings& s) {
  const size_t mark = stamp.find(kBookedDateMark);
  const std::string user(stamp.substr(0, mark));
  if (mark == std::string_view::npos || !s.ShowDateBooked) return user;
  std::string_view rest = stamp.substr(mark + 1);
  const std::string date(rest.substr(0, rest.find(kBookedDateMark)));
  return date.empty() ? user : user + " on " + date;
}

std::string FORMATZIPCODE(std::string_view code, const Settings& s) {
  if (s.lIsUnitedKingdom) return RTrim(Left(code, 4) + " " + SubStr(code, 5));
  if (s.cZipPicture == kUsZipPicture)
    return formatText(code, RTrim(code).size() > 5 ? kUsZipPicture : std::string_view("99999"));
  return formatText(code, s.cZipPicture);
}

std::string FORMATZIPCODE(const ClientRecord& c, const Settings& s, std::optional<std::string_view> code) {
  return FORMATZIPCODE(code ? *code : std::string_view(c.zipCode), s);
}

std::string CITYSTATEZIP(const ClientRecord& c, const Settings& s) {
  std::string line = blank(c.city) ? std::string() : RTrim(c.city);
  if (!blank(c.state)) line += ", " + PadR(c.state, 3);
  return line + "  " + FORMATZIPCODE(c, s);
}

std::string SPOUSELASTNAME(const ClientRecord& c) {
  return Upper(RTrim(c.lastName)) == Upper(RTrim(c.spouseLast)) ? std::string() : c.spouseLast;
}

std::string SPOUSEFIELD(const ClientRecord& c, const Settings& s, int field, bool withCaption) {
  if (field == 3 && !s.cSpouseDate.empty())
    return (withCaption ? s.cSpouseDate + ":  " : std::string()) + dateText(c.spouseDob);
  if (field != 1 && field != 2) return {};
  if (static_cast<int>(s.aSpouseFields.size()) < field) return {};
  const SpouseField& f = s.aSpouseFields[static_cast<size_t>(field - 1)];
  if (f.caption.empty()) return {};
  std::string value = Trim(field == 1 ? c.spouseFirst : c.spouseLast);
  if (!f.picture.empty()) value = formatText(value, f.picture);
  return (withCaption ? f.caption + ":  " : std::string()) + value;
}

std::string EMAILADDRESS(const ClientRecord& c, const Settings& s, bool withCaption) {
  if (blank(c.email)) return {};
  const EMailField& f = s.aEMailField;
  if (f.pictureSet) return (withCaption ? f.caption + ":  " : std::string()) + Trim(formatText(c.email, f.picture));
  return (withCaption ? "E-Mail:  " : "") + Trim(c.email);
}

}  // namespace vt
