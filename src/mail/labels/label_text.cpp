/*
 * Turns a client record and the settings into text for labels, post cards and the birthday merge
 * file. CLIENTLABELDATA builds the printed lines and the stored record side by side, since the
 * printed name may be shortened while the stored one is not. LABELINDEX makes fixed-width name
 * keys for sorting. The birthday functions share one joining step that keeps stray tabs and line
 * ends out of the columns.
 */
#include "mail/labels/label_text.h"

#include <QDate>
#include <QLocale>

#include "core/csv_record.h"
#include "core/date.h"
#include "core/xstring.h"
#include "print/client_texts.h"

namespace vt::labels {

namespace {

bool containsUpper(std::string_view haystack, std::string_view needle) {
  return Upper(haystack).find(Upper(needle)) != std::string::npos;
}

// A spouse's last name that contains the client's, in any case, does not count as a different one:
// Smith and Smith-Jones still give "Mr. & Mrs.". An empty client last name is contained in every
// text, so it gives false as well.
bool hasOwnSpouseName(const ClientRecord& c, const Settings& s) {
  if (Empty(c.spouseFirst) || !s.Show_Spouse_Data) return false;
  return !Empty(c.spouseLast) && !containsUpper(c.spouseLast, Trim(c.lastName));
}

std::string firstInitial(const ClientRecord& c) { return Left(c.firstName, 1); }

}  // namespace

std::string labelCityLine(const ClientRecord& c, const Settings& s) {
  std::string city = Trim(c.city);
  std::string line = city.empty() ? std::string() : city + ", ";
  // "NY" is padded to three characters and two blanks follow, so three blanks stand before the
  // postal code. Without a state LTrim removes all the padding, and the code follows the city
  // directly.
  return line + LTrim(PadR(c.state, 3) + "  ") + FORMATZIPCODE(c, s);
}

LabelData CLIENTLABELDATA(const ClientRecord& c, const Settings& s) {
  LabelData out;
  const std::string first = Trim(c.firstName);
  const std::string last = Trim(c.lastName);
  if (Empty(c.spouseFirst) || !s.Show_Spouse_Data) {
    out.lines.push_back(first + " " + last);
    out.record.name = out.lines.back();
  } else if (!hasOwnSpouseName(c, s)) {
    std::string line = "Mr. & Mrs. " + first + " " + last;
    out.record.name = line;
    // Shortens in two steps. "Mr. & Mrs. Christopher Richardson" has 33 characters and becomes
    // "Mr. & Mrs. C. Richardson" with 24. A last name of 12 letters would still give 26, so it
    // takes the "Mr/Mrs" form with 22. A line that is too long even then stays as it is.
    if (line.size() > 25) line = "Mr. & Mrs. " + firstInitial(c) + ". " + last;
    if (line.size() > 25) line = "Mr/Mrs " + firstInitial(c) + ". " + last;
    out.lines.push_back(line);
  } else {
    out.twoNameLines = true;
    // The blank after "and" separates the names when both lines are joined for the record below.
    out.lines.push_back(first + " " + last + " and ");
    out.lines.push_back(Trim(c.spouseFirst) + " " + Trim(c.spouseLast));
    out.record.name = out.lines[0] + out.lines[1];
  }
  if (!Empty(c.address1)) {
    out.lines.push_back(Trim(c.address1));
    out.record.address1 = out.lines.back();
  }
  if (!Empty(c.address2)) {
    out.lines.push_back(Trim(c.address2));
    out.record.address2 = out.lines.back();
  }
  // Added even when both address lines are empty, so a label has at least two lines.
  out.lines.push_back(labelCityLine(c, s));
  out.record.cityStZip = out.lines.back();
  return out;
}

int LABELFONT(const LabelData& label, int line) {
  if (line == 1) return 1;
  // The second line is bold only when it carries the spouse's name; otherwise it is already an
  // address or city line.
  if (line == 2) return label.twoNameLines ? 1 : 2;
  return 2;
}

std::string LABELINDEX(std::string_view firstName, std::string_view lastName, int length) {
  std::string last = Upper(Trim(lastName));
  std::string key = last.empty() ? Upper(Trim(firstName)) : last + "," + Upper(Trim(firstName));
  // John Smith with length 24 gives "SMITH,JOHN" and 14 blanks. Keys of one index need the same
  // width, hence the padding. The max() keeps a negative length from turning into a huge unsigned
  // one.
  return PadR(Left(key, length), static_cast<size_t>(std::max(length, 0)));
}

std::vector<std::string> CLIENTADDRESS(const ClientRecord& c, const Settings& s) {
  std::vector<std::string> lines{Trim(c.firstName) + " " + Trim(c.lastName)};
  if (!Empty(c.address1)) lines.push_back(AllTrim(c.address1));
  if (!Empty(c.address2)) lines.push_back(AllTrim(c.address2));
  // The comma is written even without a city, unlike in labelCityLine.
  lines.push_back(AllTrim(c.city) + ", " + AllTrim(c.state) + "  " + FORMATZIPCODE(c, s));
  return lines;
}

namespace {

// The order must match the values that birthdayLine puts together, because header and lines are
// joined separately.
constexpr const char* kBirthdayColumns[] = {"Full_Name", "First_Name", "Last_Name", "Address_1",
                                            "Address_2", "City",       "State",     "Zipcode",
                                            "BirthDate", "DayOfMonth", "BirthYear", "DayOfWeek"};

std::string cleanField(std::string v) {
  for (char& ch : v)
    if (ch == '\t' || ch == '\r' || ch == '\n') ch = ' ';
  return v;
}

std::string joinColumns(const std::vector<std::string>& values) {
  std::string line;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) line += '\t';
    line += cleanField(values[i]);
  }
  return Trim(line);
}

// "Mary Ann" gives "Mary"; a text without a blank is returned whole.
std::string firstWord(std::string_view text) {
  std::string t(text);
  size_t blank = t.find(' ');
  return blank == std::string::npos ? t : t.substr(0, blank);
}

std::string birthdayLine(const ClientRecord& c, const Settings& s, const std::string& first,
                         const std::string& last, Date born) {
  QDate qd(born.year(), born.month(), born.day());
  // Qt numbers the days from 1 for Monday to 7 for Sunday in both calls, so the value can be
  // passed on unchanged.
  std::string weekday = QLocale().dayName(qd.dayOfWeek(), QLocale::LongFormat).toStdString();
  return joinColumns({Trim(first) + " " + Trim(last), firstWord(first), Trim(last), Trim(c.address1),
                      Trim(c.address2), Trim(c.city), Trim(c.state), Trim(FORMATZIPCODE(c, s)), csvDate(born),
                      std::to_string(born.day()), std::to_string(born.year()), weekday});
}

}  // namespace

std::string birthdayHeader() {
  std::vector<std::string> names(std::begin(kBirthdayColumns), std::end(kBirthdayColumns));
  return joinColumns(names);
}

std::vector<std::string> birthdayLines(const ClientRecord& c, int month, const Settings& s) {
  std::vector<std::string> lines;
  if (!c.dob.isEmpty() && c.dob.month() == month)
    lines.push_back(birthdayLine(c, s, c.firstName, c.lastName, c.dob));
  // Tested apart from the client's own date, so a couple born in the same month gives two lines. A
  // spouse without a last name takes the client's.
  if (!c.spouseDob.isEmpty() && c.spouseDob.month() == month) {
    std::string spouseLast = Empty(c.spouseLast) ? c.lastName : c.spouseLast;
    lines.push_back(birthdayLine(c, s, c.spouseFirst, spouseLast, c.spouseDob));
  }
  return lines;
}

}  // namespace vt::labels
