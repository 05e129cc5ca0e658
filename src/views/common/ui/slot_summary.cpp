// The slot summary's texts.

#include "views/common/ui/slot_summary.h"

#include "clients/client_fields.h"
#include "core/xstring.h"
#include "ui/fields/picture_format.h"
#include "ui/fields/regional_settings.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace vt {

namespace {

// Copied into a std::string because the joins below use +, which before C++26 does not take a
// string_view next to a std::string.
const std::string kLine(kSummaryLine);
const std::string CRLF(kCRLF);

// Text counts as blank when it is empty or holds nothing but spaces, tabs, CR and LF, so a field
// padded with spaces is treated as unfilled.
bool blank(std::string_view t) { return t.find_first_not_of(" \t\r\n") == std::string_view::npos; }

std::string dateText(Date d) { return d.isEmpty() ? std::string() : DTOC(d); }

// Splits at byte 219, every separator counting.
std::vector<std::string> pieces(std::string_view values) {
  // Empty pieces are kept, so a value's position never shifts: "a", two separators and "b" give
  // three pieces, the second empty. An empty input still gives one empty piece.
  std::vector<std::string> out;
  size_t begin = 0;
  while (true) {
    size_t end = values.find('\xDB', begin);
    out.emplace_back(values.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
    if (end == std::string_view::npos) return out;
    begin = end + 1;
  }
}

// The position is 1-based. One outside the stored values gives an empty text, so a record with
// fewer values than the settings define reads as unfilled there.
std::string piece(std::string_view values, int position) {
  std::vector<std::string> p = pieces(values);
  return position >= 1 && position <= static_cast<int>(p.size()) ? p[static_cast<size_t>(position - 1)] : std::string();
}

// atof reads only the leading number and gives 0 when there is none, so text that is not numeric
// comes out as a formatted zero. Callers therefore test for an empty value first.
std::string numberThrough(std::string_view value, std::string_view picture) {
  return LTrim(formatNumber(std::atof(std::string(value).c_str()), picture, RegionalSettings{}));
}

// Memo lines of at most `width` characters, each padded to the width.
std::vector<std::string> wrap(std::string_view text, size_t width) {
  std::vector<std::string> lines = wrapLines(text, width);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  // The max keeps a line that is already longer than the width from being cut; resize only ever
  // pads here.
  for (std::string& l : lines) l.resize(std::max(l.size(), width), ' ');
  return lines;
}

std::string placeLine(const ClientRecord& c, const Settings& s) {
  std::string zip = FORMATZIPCODE(c.zipCode, s);
  // The United Kingdom test comes before the test for a missing city, so there the state is left
  // out even when it is filled in.
  if (blank(c.state) || s.lIsUnitedKingdom) return Trim(c.city) + "  " + zip;
  if (blank(c.city)) return Trim(c.state) + "  " + zip;
  return Trim(c.city) + ", " + Trim(c.state) + "  " + zip;
}

// An empty value is returned before the type is looked at, so a numeric field without a value
// shows nothing instead of a zero. Dates and fields without a picture are shown as stored, only
// trimmed.
std::string spouseValue(std::string_view value, const SpouseField& f) {
  std::string v = Trim(value);
  if (v.empty()) return {};
  if (f.type == "D" || f.picture.empty()) return v;
  if (f.type == "N") return numberThrough(v, f.picture);
  return LTrim(formatText(v, f.picture));
}

}  // namespace

std::string CLIENTFIELDFORMAT(const ClientRecord& c, const Settings& s, int position, bool withCaption) {
  return clientFieldFormat(c.userData, s.aClientFields, position, withCaption);
}

std::string TASK_SUMMARY(std::string_view notes, std::string_view bookedBy) {
  // The title and the description, a run of separators counting as one.
  std::string_view rest = notes;
  while (!rest.empty() && rest.front() == '\xF7') rest.remove_prefix(1);
  // Without a separator cut is npos; substr then takes the whole rest as the title and the
  // description stays empty.
  size_t cut = rest.find('\xF7');
  std::string_view title = rest.substr(0, cut);
  std::string_view description;
  if (cut != std::string_view::npos) {
    description = rest.substr(cut);
    while (!description.empty() && description.front() == '\xF7') description.remove_prefix(1);
    // Only the second part is kept. With | for the separator byte, "|Call||Bring forms|x" gives
    // the title "Call" and the description "Bring forms"; "x" is not shown.
    description = description.substr(0, description.find('\xF7'));
  }
  const std::string B = CRLF + "  ";
  std::string text = B;
  for (const std::string& l : wrap(title, 30)) text += l + B;
  text += kLine + CRLF;
  // A blank description drops its closing rule too, so two rules never follow each other.
  if (!blank(description)) {
    for (const std::string& l : wrap(description, 30)) text += l + B;
    text += kLine + CRLF;
  }
  return text + "Booked By: " + std::string(bookedBy) + B;
}

// The caption is returned even without an address, so the line keeps its place in the summary.
std::string EMAILFIELDSTRING(const ClientRecord& c, const Settings& s) {
  const EMailField& f = s.aEMailField;
  std::string out = f.caption + ":  ";
  std::string v = Trim(c.email);
  if (v.empty()) return out;
  if (f.type == "D" || f.picture.empty()) return out + v;
  if (f.type == "N") return out + formatNumber(std::atof(v.c_str()), f.picture, RegionalSettings{});
  return out + LTrim(formatText(c.email, f.picture));
}

// Every line brings its own leading CRLF, so the caller appends the result directly to its text.
// The first two captions come from the field list and appear even without a value; the date line
// appears only when its caption is set.
std::string SPOUSEFIELDSTRING(const ClientRecord& c, const Settings& s) {
  std::string out;
  if (!s.aSpouseFields.empty())
    out += CRLF + s.aSpouseFields[0].caption + ":  " + spouseValue(c.spouseFirst, s.aSpouseFields[0]);
  if (s.aSpouseFields.size() >= 2)
    out += CRLF + s.aSpouseFields[1].caption + ":  " + spouseValue(c.spouseLast, s.aSpouseFields[1]);
  if (!s.cSpouseDate.empty()) out += CRLF + s.cSpouseDate + ":  " + dateText(c.spouseDob);
  return out;
}

// Two numbers are at work: index picks the definition in the settings, and that definition's
// position picks the value among the stored ones. They need not be equal.
std::string APPTFIELDSTRING(std::string_view customValues, int index, const Settings& s) {
  if (index < 1 || index > static_cast<int>(s.aApptFields.size())) return {};
  const CustomField& d = s.aApptFields[static_cast<size_t>(index - 1)];
  std::string out = d.caption + ":  ";
  std::string value = piece(customValues, d.position);
  if (blank(value)) return out;
  if (d.type == "C" || d.type == "D" || d.type == "L") return out + value;
  if (d.type == "N") return out + numberThrough(value, d.picture);
  if (d.type == "T" || d.type == "F" || d.type == "M") {
    // These types store the 1-based number of an option, not its text: "2" shows field5, the
    // second of the four, without its exclamation marks. Zero or text without a leading number
    // leaves the caption alone, and "5" gives the error text.
    int k = std::atoi(value.c_str());
    if (k <= 0) return out;
    // The options stand from the fourth element of the definition on.
    std::vector<std::string> options{d.picture, d.field5, d.field6, d.field7};
    if (k > static_cast<int>(options.size())) return out + "* Error *";
    std::string o = options[static_cast<size_t>(k - 1)];
    o.erase(std::remove(o.begin(), o.end(), '!'), o.end());
    return out + o;
  }
  return out;
}

std::string CLIENT_SUMMARY(const ClientRecord& c, const Settings& s, std::string_view bookedBy, std::string_view typeName,
                           std::string_view statusBy, std::string_view statusCode, std::string_view notes,
                           std::string_view customValues) {
  std::string text;
  // The CRLF goes before each line, not after it, so the text opens with an empty line and the
  // last line stays open until the return adds the closing CRLF.
  auto line = [&](const std::string& content) { text += CRLF + content; };
  auto separator = [&] { line(kLine); };
  if (s.Show_Client_Codes) line(s.cClientLabel + "Code:  " + formatText(c.clientId, "@R !!!!-9999"));
  line(Trim(c.firstName) + Trim(" " + c.lastName));
  if (!blank(c.address1)) line(Trim(c.address1));
  if (!blank(c.address2)) line(Trim(c.address2));
  if (!blank(c.city) || !blank(c.state)) line(placeLine(c, s));
  if (!blank(c.dayPhone)) line("Home Phone:  " + formatText(c.dayPhone, s.aPhonePicture[0]));
  if (!blank(c.busPhone)) line("Bus. Phone:  " + formatText(c.busPhone, s.aPhonePicture[0]));
  if (!blank(c.cellPhone)) line("Cell Phone:  " + formatText(c.cellPhone, s.aPhonePicture[1]));
  if (!blank(c.fax)) line("Fax Number:  " + formatText(c.fax, s.aPhonePicture[0]));
  // pictureSet decides where the e-mail address appears: here among the address lines if there is
  // one, or below the rule with its own caption, even when empty. The two tests are opposites, so
  // it never appears twice.
  if (!s.aEMailField.pictureSet && !blank(c.email)) line(EMAILADDRESS(c, s));
  separator();
  if (s.Show_DOB && !c.dob.isEmpty()) line("Date of Birth:  " + dateText(c.dob));
  // A spouse with exactly the client's last name is shown by first name alone.
  if (s.Show_Spouse_Data && !blank(c.spouseFirst))
    line("Spouse:  " + Trim(c.spouseFirst) + " " + (c.lastName == c.spouseLast ? std::string() : Trim(c.spouseLast)));
  if (s.Show_Spouse_Data && s.Show_DOB && !c.spouseDob.isEmpty()) line("Spouse DOB:  " + dateText(c.spouseDob));
  if (s.aEMailField.pictureSet) line(EMAILFIELDSTRING(c, s));
  // The spouse data appears either under the fixed labels above or under the captions from the
  // settings, depending on this switch.
  if (!s.Show_Spouse_Data) text += SPOUSEFIELDSTRING(c, s);
  // Both bounds are needed: nClientFields may limit the fields shown, and the list may be shorter
  // than that number. A position of 0 or less leaves a definition out.
  for (int i = 0; i < s.nClientFields && i < static_cast<int>(s.aClientFields.size()); ++i) {
    int position = s.aClientFields[static_cast<size_t>(i)].position;
    if (position > 0) line(CLIENTFIELDFORMAT(c, s, position, true));
  }
  if (!s.aApptFields.empty()) {
    separator();
    for (size_t i = 0; i < s.aApptFields.size(); ++i)
      if (s.aApptFields[i].position > 0) line(APPTFIELDSTRING(customValues, static_cast<int>(i + 1), s));
  }
  // A rule ends in hyphens, so a hyphen among the last three characters means one has just been
  // written and no second is added, as when neither client data nor appointment fields followed
  // the first.
  if (text.substr(text.size() >= 3 ? text.size() - 3 : 0).find('-') == std::string::npos) separator();
  line("Type:  " + std::string(typeName));
  line("Booked By:  " + std::string(bookedBy));
  if (s.Show_Dispositions) {
    // atol gives 0 for the letter codes, which sends them on to the branches below. A positive
    // number is looked up among the dispositions, and one that matches none adds no status line.
    long number = std::atol(std::string(statusCode).c_str());
    if (number > 0) {
      for (const Disposition& d : s.aDispositions)
        if (d.number == number) line("Status:  " + d.label);
    } else if (statusCode == std::string_view("\xE8", 1)) {
      line("Status:  Submitted to EZClaim");
    } else if (statusCode == "N") {
      line("Status:  Did Not Show");
    } else if (statusCode == "C") {
      line("Status:  Canceled");
    } else if (statusCode == "K") {
      line("Status:  Kept");
    }
  }
  // This stands outside the dispositions setting: whoever set the status is named even when the
  // status itself is not shown.
  if (!blank(statusBy))
    line((statusCode == std::string_view("\xE8", 1) ? "Submitted By:  " : "Confirmed By:  ") + std::string(statusBy));
  if (!blank(notes)) {
    separator();
    line(std::string(notes));
  }
  if (s.lShowClientNotes && !blank(c.comments)) {
    text += CRLF + CRLF + "-- " + s.cClientLabel + " Notes -----";
    text += CRLF + CRLF + Trim(c.comments);
  }
  return text + CRLF;
}

// 10 lines would give 180 and are raised to 250, 20 lines give 360, and 30 lines would give 540
// and are held at 450.
int summaryHeight(int displayLines) { return std::min(450, std::max(250, 18 * displayLines)); }

}  // namespace vt
