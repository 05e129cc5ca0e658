// The statements that add list entries: persons, groups, locations, types, dispositions,
// appointment lengths, breaks, office hours, custom fields and custom modules.

#include <algorithm>

#include "app/settings_reader_internal.h"
#include "app/settings_text.h"
#include "core/codepage.h"
#include "core/xstring.h"
#include "text/normalise.h"

namespace vt {

namespace {

// "J. Smith" from "John Smith"; a one-word name gives "S.Smith".
std::string shortName(const std::string& name) {
  // Without this an empty name would come out as a lone full stop.
  if (name.empty()) return {};
  size_t blank = name.find(' ');
  // The cut keeps the blank itself and all that follows it, so "John P Smith" becomes "J. P
  // Smith".
  return name.substr(0, 1) + "." + (blank == std::string::npos ? name : name.substr(blank));
}

// The head of the coded lists: the text after the line's first "=" (plus the filler that makes
// fields left out read as a blank), the code before a further "=", and the rest after it.
struct CodedHead {
  // Stays 0 when no code is written; ADDALOCATION and ADDATYPE take 0 as a request for the next
  // free-running number.
  int code = 0;
  std::string rest;
  // Tells a line without a code from one whose code reads as 0, which `code` alone cannot do.
  bool codeWritten = false;
};

// With the filler "; ; ;" the line "X=3=Main;2" gives code 3 and rest "Main;2; ; ;", while
// "X=Main" gives code 0 and rest "Main; ; ;". A line with no "=" at all is taken whole as the
// text. With `restUpToNextEquals` anything from a third "=" on is cut off.
CodedHead codedHead(const std::string& line, const char* filler, bool restUpToNextEquals) {
  size_t eq = line.find('=');
  std::string text = (eq == std::string::npos ? line : line.substr(eq + 1)) + filler;
  CodedHead head;
  size_t eq2 = text.find('=');
  if (eq2 == std::string::npos) {
    head.rest = text;
    return head;
  }
  head.code = settingInt(text.substr(0, eq2));
  head.codeWritten = true;
  head.rest = text.substr(eq2 + 1);
  if (restUpToNextEquals) head.rest = head.rest.substr(0, head.rest.find('='));
  return head;
}

// The form a definition takes in the trace: a drop-down list shows its choices joined by
// semicolons, other types show their picture, the three further fields and the display length.
std::string describe(const CustomField& f) {
  if (f.isSeparator()) return "{0}";
  std::string out = "{" + std::to_string(f.position) + ", " + f.caption + ", " + f.type + ", ";
  if (f.type == "L") {
    for (size_t i = 0; i < f.choices.size(); ++i) out += (i ? ";" : "") + f.choices[i];
    return out + "}";
  }
  return out + f.picture + ", " + f.field5 + ", " + f.field6 + ", " + f.field7 + ", " +
         std::to_string(f.displayLength) + "}";
}

// Fields from `first` on, trimmed, up to the first empty one.
std::vector<std::string> choicesFrom(const std::vector<std::string>& fields, size_t first) {
  // `fieldOf` counts from 1, hence the bound that includes `fields.size()`. An empty field ends
  // the list even when filled ones follow it.
  std::vector<std::string> out;
  for (size_t i = first; i <= fields.size(); ++i) {
    std::string c = AllTrim(fieldOf(fields, i));
    if (c.empty()) break;
    out.push_back(c);
  }
  return out;
}

}  // namespace

// An empty user list leaves the person open to everybody. Administrator status plays no part here,
// unlike in ADDAPERSON.
bool maySeePerson(const Person& person, std::string_view user) {
  return person.users.empty() || isUserInList(person.users, user);
}

// Only reserves room for up to `lines` more persons, so that adding them does not move the list
// again and again; no entry is added.
void SettingsReader::expectLines(size_t lines) {
  s.aPersonList.reserve(s.aPersonList.size() + lines);
  personIndex_.reserve(s.aPersonList.size() + lines);
}

// Brings the index up to date before looking up. `indexedPersons_` is the number of leading list
// entries already indexed. Keys are upper case and the argument is not folded here. The result
// points into `s.aPersonList`, so it must not be kept across an addition to that list.
const Person* SettingsReader::personByCode(const std::string& code) {
  // The index follows the list; a list changed behind the reader's back is indexed afresh.
  if (indexedPersons_ > s.aPersonList.size()) {
    personIndex_.clear();
    indexedPersons_ = 0;
  }
  // `emplace` leaves an existing key alone, so of two persons with one code the earlier is found.
  for (; indexedPersons_ < s.aPersonList.size(); ++indexedPersons_)
    personIndex_.emplace(Upper(s.aPersonList[indexedPersons_].code), indexedPersons_);
  const auto it = personIndex_.find(code);
  if (it == personIndex_.end() || it->second >= s.aPersonList.size()) return nullptr;
  return &s.aPersonList[it->second];
}

// Takes name, code and then a mix of default location and user names. "John Smith;JS;12;ANNA;BOB"
// gives location 12 and the users "ANNA;BOB;". The first empty item ends the mix.
void SettingsReader::ADDAPERSON(const std::string& line) {
  std::vector<std::string> f = splitPositional(strictValue(line) + ";", ";");
  Person p;
  for (size_t i = 3; i <= f.size(); ++i) {
    std::string item = AllTrim(fieldOf(f, i));
    if (item.empty()) break;
    // A positive number of at most three characters is a location code; a longer item such as
    // "1234" is taken as a user name.
    if (item.size() < 4 && settingInt(item) > 0)
      p.defaultLocation = settingInt(item);
    else
      p.users += item + ";";
  }
  // A person restricted to other users never enters the list of a user who is not an
  // administrator, so groups cannot pick that person up either.
  if (!p.users.empty() && !s.IsSystemAdmin && !isUserInList(p.users, ctx.cUserName)) return;
  p.name = AllTrim(fieldOf(f, 1));
  std::string code = AllTrim(fieldOf(f, 2));
  p.code = code.empty() ? PERSONCODE(p.name) : codeOf8(code);
  // The first person with a code wins and a later one is dropped silently. The lookup has also
  // just indexed the whole list, so the new entry can be indexed directly and the count raised by
  // one.
  if (!personByCode(p.code)) {
    s.aPersonList.push_back(std::move(p));
    personIndex_.emplace(Upper(s.aPersonList.back().code), s.aPersonList.size() - 1);
    ++indexedPersons_;
  }
  // Worked out from the four options as they stand when this line is read, also when the person
  // was a duplicate.
  s.lShowApptTags =
      s.Show_Durations || s.Show_Dispositions || s.Show_Phone_Numbers || s.Show_Appt_Type;
}

// Members are matched against the persons listed so far, so the person lines have to come before
// the groups that name them.
void SettingsReader::ADDAGROUP(const std::string& line) {
  std::vector<std::string> f = splitCollapsing(line, "=");
  std::string caption, members;
  if (f.size() > 2) {
    caption = f[1];
    members = f[2];
  } else {
    // With only one "=" there is no caption: the second part holds the members and the label stays
    // empty.
    members = fieldOf(f, 2);
  }
  // "js, ab" becomes "JS;AB", so blanks, letter case and the choice of separator do not matter.
  members = StrTran(Upper(StrTran(members, " ", "")), ",", ";");
  std::vector<std::string> codes;
  std::string names;
  for (const std::string& m : splitCollapsing(members, ";")) {
    // The limit counts accepted members; unknown or repeated codes use up no place.
    if (static_cast<int>(codes.size()) >= s.nGroupMaximum) break;
    std::string code = codeOf8(m);
    const Person* person = personByCode(code);
    if (!person) continue;
    if (std::find(codes.begin(), codes.end(), person->code) != codes.end()) continue;
    codes.push_back(person->code);
    if (!names.empty()) names += ", ";
    names += shortName(person->name);
  }
  // A group needs two different known persons; with fewer, the line leaves no trace in the lists.
  if (codes.size() < 2) return;
  // The three group lists run in parallel, one index standing for one group, so they must grow
  // together.
  s.aGroupLabels.push_back(caption);
  s.aGroupNames.push_back(names);
  s.aGroupCodes.push_back(codes);
}

void SettingsReader::ADDALOCATION(const std::string& line) {
  CodedHead head = codedHead(line, "; ; ;", false);
  std::vector<std::string> f = splitPositional(head.rest, ";");
  Location loc;
  loc.name = AllTrim(fieldOf(f, 1));
  // Leaves before a number is drawn, so a nameless line uses none up.
  if (loc.name.empty()) return;
  // A colour that is missing, zero or negative becomes 1.
  loc.color = std::max(1, settingInt(fieldOf(f, 2)));
  loc.locked = Upper(fieldOf(f, 3)).find("LOCK") != std::string::npos;
  loc.code = head.code != 0 ? head.code : ++lastLocationCode_;
  s.aLocationList.push_back(std::move(loc));
}

void SettingsReader::ADDATYPE(const std::string& line) {
  CodedHead head = codedHead(line, "; ; ; ;", false);
  std::vector<std::string> f = splitPositional(head.rest, ";");
  ApptType t;
  t.name = AllTrim(fieldOf(f, 1));
  if (t.name.empty()) return;
  t.color = settingInt(fieldOf(f, 2));
  // Kept as written; `completeSettings` later rounds a positive length up to whole rows and sets
  // the others to 0.
  t.minutes = settingInt(fieldOf(f, 3));
  t.fee = settingNumber(fieldOf(f, 4));
  // Person codes may be parted by "+" or ","; blank pieces are skipped and each code kept is
  // closed with "|".
  for (const std::string& piece : splitPositional(StrTran(Upper(fieldOf(f, 5)), "+", ","), ",")) {
    std::string code = AllTrim(piece);
    if (!code.empty()) t.validFor += codeOf8(code) + "|";
  }
  t.code = head.code != 0 ? head.code : ++lastTypeCode_;
  s.aApptTypeList.push_back(std::move(t));
}

void SettingsReader::ADDADISPOSITION(const std::string& line) {
  CodedHead head = codedHead(line, "", true);
  // Unlike locations and types, a disposition gets no automatic number, so a line without a
  // written code is ignored.
  if (!head.codeWritten) return;
  std::vector<std::string> f = splitPositional(head.rest, ";");
  Disposition d;
  d.number = head.code;
  d.label = AllTrim(fieldOf(f, 1));
  d.color = settingInt(fieldOf(f, 2));
  // Turns a colour left out or given as 0 into -1.
  if (d.color == 0) d.color = -1;
  if (d.label.empty() || d.number < 1 || d.number > 99) return;
  // The first disposition with a number stays; later lines with the same number are dropped.
  bool listed = std::any_of(s.aDispositions.begin(), s.aDispositions.end(),
                            [&](const Disposition& e) { return e.number == d.number; });
  if (!listed) s.aDispositions.push_back(std::move(d));
}

namespace {

// The labelled lists: label, minutes (below 1: 30) and, for breaks, colour (below 1: 11).
bool labelledEntry(const std::string& line, std::string& label, int& minutes, int& color) {
  // Returns false, and the callers add nothing, when there is no value or no label.
  std::string value = settingValue(line);
  if (value.empty()) return false;
  // The appended "-1" fields stand in for parts left out and then fall to the defaults: "Lunch"
  // gives 30 minutes and colour 11, "Lunch,45" gives 45 and 11. `completeSettings` afterwards
  // rounds the minutes to rows, so 45 becomes 60 at an interval of 20.
  std::vector<std::string> f = splitCollapsing(StrTran(value, ",", ";") + ";-1;-1;", ";");
  label = AllTrim(fieldOf(f, 1));
  if (label.empty()) return false;
  minutes = settingInt(fieldOf(f, 2));
  if (minutes < 1) minutes = 30;
  color = settingInt(fieldOf(f, 3));
  if (color < 1) color = 11;
  return true;
}

}  // namespace

// A colour on the line is parsed by the shared helper but not kept, as a length has none.
void SettingsReader::ADDANAPPOINTMENTLENGTH(const std::string& line) {
  std::string label;
  int minutes = 0, color = 0;
  if (labelledEntry(line, label, minutes, color)) s.aAppointmentLength.push_back({label, minutes});
}

void SettingsReader::ADDABREAK(const std::string& line) {
  std::string label;
  int minutes = 0, color = 0;
  if (labelledEntry(line, label, minutes, color)) s.aDayBreaks.push_back({label, minutes, color});
}

// Entries 0 to 6 are Sunday to Saturday and 7 is the normal day. Names are sought in upper case
// and in table order, so the first table entry found anywhere in the line decides.
void SettingsReader::SETOFFICEHOURS(const std::string& keyLine) {
  static const char* const days[] = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                                     "THURSDAY", "FRIDAY", "SATURDAY", "NORMAL"};
  int entry = -1;
  for (int d = 0; d < 8 && entry < 0; ++d)
    if (keyLine.find(days[d]) != std::string::npos) entry = d;
  if (entry < 0) return;
  std::string times = settingValue(keyLine) + ";";
  // Commas, "TO" and hyphens all become semicolons, so "8:00-17:00" and "8:00 TO 17:00" both split
  // into two times.
  times = StrTran(StrTran(StrTran(times, ",", ";"), "TO", ";"), "-", ";");
  std::vector<std::string> f = splitCollapsing(times, ";");
  OfficeHours& h = s.aOfficeHours[entry];
  h.opening = std::clamp(timeToMinutes(fieldOf(f, 1)), 0, 1440);
  // The opening is the lower bound, so hours never end before they begin: 1020 and 480 give 1020
  // for both. The opening must be clamped first, since `std::clamp` needs a lower bound not above
  // 1440.
  h.closing = std::clamp(timeToMinutes(fieldOf(f, 2)), h.opening, 1440);
  if (entry != 7) return;
  s.Day_Start = h.opening;
  s.Day_End = h.closing;
  // The normal hours fill in opening and closing separately where a day still holds 0, so hours
  // set by earlier day lines stay. A day line read later overwrites what was filled in here.
  for (int d = 0; d < 7; ++d) {
    if (s.aOfficeHours[d].opening == 0) s.aOfficeHours[d].opening = h.opening;
    if (s.aOfficeHours[d].closing == 0) s.aOfficeHours[d].closing = h.closing;
  }
}

// Kind 1 is the appointment list, any other the client list; `kind` also indexes `addedFields_`,
// so it must not be below 1. A line has the form "key=position=caption;type;...", and the checks
// run before anything is stored, separators apart.
void SettingsReader::ADDCUSTOMFIELD(int kind, const std::string& line) {
  const std::string name = kind == 1 ? "Appointment" : "Client";
  const int most = kind == 1 ? 10 : 15;
  const std::string colour = kind == 1 ? "W+/G" : "W+/B";
  const std::string letters = kind == 1 ? "LTFCN$DM" : "LTFCN$DMO";
  std::vector<CustomField>& list = kind == 1 ? s.aApptFields : s.aClientFields;
  int& counter = kind == 1 ? s.nApptFields : s.nClientFields;
  // Counts only the real fields accepted, for the limit `most`; `counter` includes the separators
  // as well.
  int& added = addedFields_[kind - 1];

  if (added == 0) {
    trace("");
    trace("* Custom " + name + " Field Definitions", colour);
  }
  std::vector<std::string> parts = splitPositional(line, "=");
  int position = settingInt(fieldOf(parts, 2));
  std::vector<std::string> def = splitPositional(fieldOf(parts, 3), ";");
  std::string caption = AllTrim(fieldOf(def, 1));
  std::string type = Upper(AllTrim(fieldOf(def, 2)).substr(0, 1));

  // Position 0 makes a separator, which needs no caption or type and does not count towards the
  // limit.
  if (position == 0) {
    list.push_back(CustomField{});
    ++counter;
    return;
  }
  auto refuse = [&](const std::string& message) {
    trace(name + " Fields: " + message, "R+/N");
    trace(line, "W/N");
  };
  if (position < 1 || position > 15) return refuse("Invalid Position Number!");
  if (caption.empty()) return refuse("No Label Specified!");
  if (type.empty() || letters.find(type) == std::string::npos)
    return refuse("Invalid Field Type Specified!");
  auto existing = std::find_if(list.begin(), list.end(),
                               [&](const CustomField& f) { return f.position == position; });
  if (existing != list.end()) {
    // A repeated position is allowed for drop-down lists, so a long list can run over several
    // lines: "Red;Blue" followed by "Green" gives three choices. Standing before the limit check,
    // this also works when the list is full.
    if (type == "L" && existing->type == "L") {
      for (std::string& c : choicesFrom(def, 3)) existing->choices.push_back(std::move(c));
      trace(describe(*existing), "N/W+");
      return;
    }
    trace(name + " Fields: Duplicate Position Number!", "R+/N");
    traceWait(line);
    return;
  }
  if (added >= most) return refuse("Maximum Fields Reached!");

  CustomField f;
  f.position = position;
  f.caption = caption;
  f.type = type;
  if (type == "L") {
    f.choices = choicesFrom(def, 3);
    // The two choices must be on the first line, because a refused field is not there for a later
    // line to extend.
    if (f.choices.size() < 2) {
      trace(name + " Fields: Too Few Items in Drop-Down List!", "R+/N");
      return;
    }
  } else {
    f.picture = AllTrim(fieldOf(def, 3));
    f.field5 = AllTrim(fieldOf(def, 4));
    f.field6 = AllTrim(fieldOf(def, 5));
    f.field7 = AllTrim(fieldOf(def, 6));
    // A money field is stored as numeric with a currency picture: "9,999.99" becomes "@$
    // 9,999.99". `completeSettings` accepts only type "N" as the fee field, so money fields
    // qualify.
    if (type == "$") {
      f.type = std::string("N");
      if (f.picture.empty()) {
        f.picture = std::string("@$ 999,999.99");
        f.displayLength = 11;
      } else if (f.picture[0] != '@') {
        f.picture = "@$ " + f.picture;
        f.displayLength = PICTURELEN(f.picture);
      }
    } else if (type == "D") {
      f.displayLength = 10;
    } else {
      f.displayLength = PICTURELEN(f.picture);
    }
    // Type "M" alone keeps its third field in the letter case the line gives it.
    if (type != "M") f.picture = Upper(f.picture);
  }
  list.push_back(std::move(f));
  // `f` has been moved from, so the trace reads the stored entry.
  trace(describe(list.back()), colour);
  ++counter;
  ++added;
}

// Here the picture comes before the type, the other way round from ADDCUSTOMFIELD. A line without
// a caption adds nothing and returns the present `Show_Spouse_Data`; an added field returns false.
bool SettingsReader::ADDSPOUSEFIELD(const std::string& line) {
  std::string clean = STRIPCHAR(line, "\"'");
  std::vector<std::string> f = splitPositional(AllTrim(strictValue(clean)), ";");
  std::string caption = AllTrim(fieldOf(f, 1));
  if (caption.empty()) return s.Show_Spouse_Data;
  std::string picture = Upper(AllTrim(fieldOf(f, 2)));
  std::string type = Upper(AllTrim(fieldOf(f, 3)).substr(0, 1));
  // The fallback when no picture is given and the type is neither "D", "N" nor "$": plain "C"
  // without a picture.
  SpouseField e{caption, "", "C"};
  if (type == "D") {
    // A date takes the picture "@D" whatever the line says.
    e = {caption, "@D", "D"};
  } else if (picture.empty()) {
    if (type == "N") e = {caption, "999,999,999.99", "N"};
    else if (type == "$") e = {caption, "@$ 99,999,999.99", "N"};
  } else if (type == "C" || type == "N") {
    e = {caption, picture, type};
  } else {
    // With a picture but no type "C", "N" or "D", the type is derived from the picture; this
    // covers "$" too.
    std::string letter = GETFIELDDATATYPE(picture);
    e = {caption, picture, letter};
  }
  s.aSpouseFields.push_back(std::move(e));
  return false;
}

// There is a single e-mail field, so a later line replaces an earlier one, while a line without a
// caption changes nothing. `pictureSet` becomes true even if the picture is empty.
void SettingsReader::SETEMAILFIELD(const std::string& line) {
  std::vector<std::string> f = splitPositional(strictValue(line), ";");
  std::string caption = AllTrim(fieldOf(f, 1));
  if (caption.empty()) return;
  std::string picture = AllTrim(fieldOf(f, 2));
  std::string type = GETFIELDDATATYPE(picture);
  s.aEMailField.caption = caption;
  s.aEMailField.picture = picture;
  s.aEMailField.pictureSet = true;
  s.aEMailField.type = type;
}

// `line` and `fileBytes` are two forms of one statement: the library name comes from the second,
// every other field from the first. A missing definition, menu number or function ends quietly; a
// bad title or library is traced.
void SettingsReader::ADDACUSTOMMODULE(const std::string& line, const std::string& fileBytes) {
  std::string definition = strictValue(line);
  if (definition.empty()) return;
  std::vector<std::string> f = splitPositional(definition, ";");
  for (std::string& field : f) field = AllTrim(field);
  CustomModule m;
  m.menu = settingInt(fieldOf(f, 1));
  if (m.menu == 0) return;
  m.title = fieldOf(f, 2);
  if (m.title.empty()) return trace("Empty Custom Title", "R+/N");
  // The module's name is a file's: the same field as the file holds it.
  m.library = writtenPath(AllTrim(fieldOf(splitPositional(strictValue(fileBytes), ";"), 3)));
  if (m.library.empty()) return trace("Empty DLL Name", "R+/N");
  // A module is a file of the data folder named without any path.
  if (m.library.find_first_of("/\\") != std::string::npos ||
      m.library.find("..") != std::string::npos)
    return trace("Invalid Module Name " + shownPath(m.library), "R+/N");
  // The module's file has to be present in the data folder when the settings are read, or the
  // entry is left out.
  if (customModuleFile(ctx.cDataPathName, m.library).empty())
    return trace("Cannot Find " + shownPath(m.library) + ".so", "R+/N");
  m.function = fieldOf(f, 4);
  if (m.function.empty()) return;
  m.argument = fieldOf(f, 5);
  m.users = fieldOf(f, 6);
  m.runAtStart = Upper(fieldOf(f, 7)).find("START") != std::string::npos;
  s.aCustomModules.push_back(std::move(m));
}

// As with persons, an empty user list opens the module to everybody.
bool mayUseCustomModule(const CustomModule& module, std::string_view user) {
  return module.users.empty() || isUserInList(module.users, user);
}

}  // namespace vt
