#include "import/import_pipeline.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>

#include "app/settings.h"
#include "app/settings_text.h"
#include "core/codepage.h"
#include "core/xstring.h"
#include "data/codes_in_use.h"
#include "data/free_client_code.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "text/format.h"
#include "text/normalise.h"

namespace vt {

using TValue = tables::Value;
using tables::WorkArea;

namespace {

constexpr char kSeparator = '\xDB';  // 219: between custom values
constexpr int kPrefPhone = 19;
constexpr int kUserData = 20;

// Characters dropped from telephone numbers.
constexpr std::string_view kPhoneStrip = " ()-[]/\\ABCDEFGHIJKLMNOPQRSTUVWXYZ#@*!?$%&_:;}{<>.,";

// A name as names are compared: upper-cased, without blanks, underscores and hyphens ("E-mail" is
// "EMAIL", as "E Mail" and "E_Mail" are).
std::string stripKey(std::string_view caption) { return STRIPCHAR(Upper(caption), "_ -"); }

bool blankText(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; });
}

// The user's value as one line of a custom field: the separator byte cannot stand in it.
std::string customValue(std::string v) {
  std::replace(v.begin(), v.end(), kSeparator, ' ');
  return v;
}

int fieldWidth(WorkArea& clients, std::string_view name) {
  const int i = clients.fieldIndex(name);
  return i < 0 ? 0 : static_cast<int>(clients.field(i).width);
}

bool hasField(WorkArea& clients, std::string_view name) { return clients.fieldIndex(name) >= 0; }

// Writes a text into the field at `index`, cut to the field's width.
void putText(WorkArea& clients, int index, std::string_view text) {
  const tables::FieldInfo& f = clients.field(index);
  clients.put(index, TValue(f.type == 'M' ? std::string(text) : Left(text, static_cast<size_t>(f.width))));
}

void putText(WorkArea& clients, std::string_view name, std::string_view text) {
  const int index = clients.fieldIndex(name);
  if (index < 0) throw tables::TableError(tables::TableErrc::NoSuchField, clients.alias() + "->" + std::string(name));
  putText(clients, index, text);
}

bool fieldEmpty(WorkArea& clients, int index) {
  const TValue v = clients.get(index);
  if (v.isDate()) return v.date().isEmpty();
  if (v.isText()) return blankText(v.text());
  return v.isNil();
}

bool fieldEmpty(WorkArea& clients, std::string_view name) {
  const int index = clients.fieldIndex(name);
  if (index < 0) throw tables::TableError(tables::TableErrc::NoSuchField, clients.alias() + "->" + std::string(name));
  return fieldEmpty(clients, index);
}

// Gives an empty field the value; a record just appended is blank, so its fields are not read
// for the look.
void fillText(WorkArea& clients, std::string_view name, const std::string& value, bool blankRecord) {
  if (value.empty()) return;
  const int index = clients.fieldIndex(name);
  if (index >= 0 && (blankRecord || fieldEmpty(clients, index))) putText(clients, index, value);
}

void fillDate(WorkArea& clients, std::string_view name, Date value, bool blankRecord) {
  if (value.isEmpty()) return;
  const int index = clients.fieldIndex(name);
  if (index >= 0 && (blankRecord || fieldEmpty(clients, index))) clients.put(index, TValue(value));
}

// Notes a value whose characters the code page could not all hold: `value` is the field as the
// code page took it, `held` as the file held it (UTF-8). A note made already for the field (a
// change by the formaliser, a cut) says it too. The report's text marks each such character
// as <U+hex>, since the report itself is in the code page; the window shows `held`.
void noteLostCharacters(ImportRecord& r, int target, const std::string& caption, std::string_view value,
                        std::string_view held, const std::string& stored) {
  std::string marked;
  std::string shown;
  int lost = 0;
  size_t i = 0;
  for (size_t k = 0; k < held.size(); ++i) {
    char32_t ch = U'?';
    const size_t len = utf8Sequence(held, k, ch);
    k += len ? len : 1;
    const auto byte = static_cast<unsigned char>(i < value.size() ? value[i] : '?');
    if (ch == U'\n') {
      marked += " / ";
      shown += " / ";
    } else if (cp437ToUnicode(byte) == ch) {
      marked += static_cast<char>(byte);
      appendUtf8(shown, ch);
    } else {
      ++lost;
      char code[16];
      std::snprintf(code, sizeof code, "<U+%04X>", static_cast<unsigned>(ch));
      marked += code;
      appendUtf8(shown, ch);
    }
  }
  if (lost == 0) return;
  const std::string what = std::to_string(lost) + (lost == 1 ? " character" : " characters") +
                           " the table cannot hold " + (lost == 1 ? "was" : "were") + " replaced";
  for (ImportNote& n : r.notes)
    if (target > 0 ? n.target == target : n.field == caption) {
      n.read = marked;
      n.readUtf8 = shown;
      n.what += "; " + what;
      return;
    }
  r.notes.push_back({0, caption, marked, stored, "changed: " + what, target, shown});
}

}  // namespace

// ---- the field map ----

void importSpouseRows(const Settings& s, const std::function<void(int, std::string, std::string)>& add) {
  const auto noBlanks = [](std::string_view t) { return Upper(STRIPCHAR(t, " ")); };
  if (!s.aSpouseFields.empty() || !s.cSpouseDate.empty()) {
    if (!s.aSpouseFields.empty())
      add(15, s.aSpouseFields[0].caption, "USERFIELD1;USER1" + noBlanks(s.aSpouseFields[0].caption));
    if (s.aSpouseFields.size() >= 2)
      add(16, s.aSpouseFields[1].caption, "USERFIELD2;USER2" + noBlanks(s.aSpouseFields[1].caption));
    if (!s.cSpouseDate.empty()) add(17, s.cSpouseDate, "USERFIELD3;USER3;SpouseDate" + noBlanks(s.cSpouseDate));
  } else if (s.Show_Spouse_Data) {
    add(15, "Spouse First Name", "SPOUSEFN;SPFIRSTNAME;SPOUSEFIRST");
    add(16, "Spouse Last Name", "SPOUSELN;SPLASTNAME;SPOUSELAST");
    add(17, "Spouse DOB", "SPOUSEDOB;SPOUSEDOB;SPOUSEBIRTHDAY;SPDOB");
  }
}

std::vector<ImportTarget> importFieldMap(const Settings& s, bool hasPrefPhone) {
  std::vector<ImportTarget> rows;
  const auto add = [&](int target, std::string caption, std::string accepted, int position = 0) {
    std::string text = accepted + stripKey(caption);
    rows.push_back({target, std::move(caption), std::move(text), position});
  };
  const bool uk = s.lIsUnitedKingdom;
  add(1, s.Allow_Company_Names ? "Company/First Name" : "First Name", "TPFIRSTNAME;FNAME;PATFIRSTNAME");
  add(2, "Last Name", "TPLASTNAME;LNAME;PATLASTNAME");
  add(3, uk ? "Road" : "Address 1", "ADDRESS1;HOMESTREET1;ADDR1;GUARADDR1");
  add(4, uk ? "Town" : "Address 2", "ADDRESS2;HOMESTREET2;ADDR2;GUARADDR2;TOWN");
  add(5, uk ? "County" : "City/Town", "HOMECITY;TOWN;SUBURB;PROVINCE;GUARCITY;COUNTY");
  add(6, "State", "HOMESTATE;GUARSTATE");
  add(7, "Zip Code", "GUARZIPCODE;POSTCODE;HOMEPOSTALCODE");
  add(8, "Home Phone", "DAYPHONE;HOMEPHONE;TELEPHONE;GUARPHONE");
  add(9, "Work Phone", "BUSPHONE;BUSINESSPHONE;WORKPHONE;GUARWKPH;BUSI_PHONE");
  add(10, "Cell Phone", "CELLPHONE;MOBILEPHONE;CARPHONE");
  if (hasPrefPhone) add(kPrefPhone, "Pref. Phone", "PREFPHONE");
  add(11, "Fax Number", "HOMEFAX");
  add(12, s.aEMailField.caption, s.aEMailField.pictureSet ? stripKey(s.aEMailField.caption) : "EMAILADDRESS");
  add(13, "Date of Birth", "DOB;BIRTHDAY;PATDATEOFBIRTH;BIRTHDATE;TAXDOB");
  add(14, s.cClientLabel + " ID", "CLIENTID");
  importSpouseRows(s, add);
  add(18, "Comments", "COMMENTS;NOTES;NOTATIONS");
  int next = hasPrefPhone ? 20 : 19;
  const size_t count = std::min(s.aClientFields.size(), static_cast<size_t>(std::max(s.nClientFields, 0)));
  for (size_t i = 0; i < count; ++i) {
    const CustomField& f = s.aClientFields[i];
    if (f.position > 0) add(next++, f.caption, Upper(f.caption), f.position);
  }
  return rows;
}

std::string importColumnKey(std::string_view columnName) { return stripKey(columnName); }

std::vector<int> chooseImportColumns(const std::vector<ImportTarget>& rows,
                                     const std::vector<std::string>& columnNames) {
  std::vector<bool> assigned(columnNames.size(), false);
  std::vector<int> chosen;
  for (const ImportTarget& row : rows) {
    int column = 0;
    for (size_t c = 0; c < columnNames.size() && column == 0; ++c) {
      const std::string key = importColumnKey(columnNames[c]);
      if (!assigned[c] && !key.empty() && row.accepted.find(key) != std::string::npos) {
        assigned[c] = true;
        column = static_cast<int>(c + 1);
      }
    }
    chosen.push_back(column);
  }
  return chosen;
}

void ImportContext::setColumns(const std::vector<ImportTarget>& rows, const std::vector<int>& columns) {
  aMapping.assign(19, -1);
  aCustomFieldMap.clear();
  for (size_t i = 0; i < rows.size(); ++i) {
    const ImportTarget& row = rows[i];
    const int column = i < columns.size() ? columns[i] : 0;
    if (row.customPosition > 0) {
      aCustomFieldMap.push_back({row.customPosition, column});
      continue;
    }
    if (static_cast<int>(aMapping.size()) <= row.target) aMapping.resize(static_cast<size_t>(row.target) + 1, -1);
    aMapping[static_cast<size_t>(row.target)] = column;
  }
}

int GETFIELDMAP(const std::vector<int>& mapping, int target) {
  if (target <= 0 || target >= static_cast<int>(mapping.size())) return 0;
  return std::max(mapping[static_cast<size_t>(target)], 0);
}

// ---- conversion ----

TextKind importTextKind(int target) {
  switch (target) {
    case 1: case 2: case 15: case 16: return TextKind::Name;
    case 5: return TextKind::Place;
    default: return TextKind::Address;
  }
}

namespace {

// A telephone number as the text parser leaves it with the telephone strip set. A value of plain
// ASCII (as nearly every number is) comes out as its characters outside the set, trimmed: the
// parser's changes of case, blanks and words touch only letters and blanks, which the set drops
// all, so the parser is not needed for it. A single character left keeps the full stop the
// parser gives an initial.
std::string phoneCharacters(std::string_view value) {
  if (std::any_of(value.begin(), value.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; }))
    return TEXTPARSER(value, kPhoneStrip);
  std::string kept;
  kept.reserve(value.size());
  for (char c : value)
    if (kPhoneStrip.find(static_cast<char>(upperByte(static_cast<unsigned char>(c)))) == std::string_view::npos)
      kept += c;
  kept = AllTrim(kept);
  if (kept.size() == 1) kept += '.';
  return kept;
}

}  // namespace

std::string importPhone(std::string_view value, std::string_view areaCode) {
  if (std::none_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) return {};
  std::string phone = phoneCharacters(value);
  if (!phone.empty() && phone[0] == '1') phone.erase(0, 1);
  if (phone.size() < 10) phone = std::string(areaCode) + phone;
  return phone;
}

std::string importZipCode(std::string_view value, bool unitedKingdom) {
  if (!unitedKingdom) return Upper(TEXTPARSER(value, " ()-"));
  const std::string z = PadR(Left(AllTrim(Upper(value)), 8), 8);
  if (z[3] != ' ' && z[4] == ' ' && z[5] != ' ') return z.substr(0, 4) + RTrim(z.substr(5));
  return RTrim(z);
}

namespace {

// "23:59:59", "23:59", "11:59:59.250 PM": hours and minutes, seconds with a fraction if any, and a
// 12-hour clock's "AM" or "PM" (any case), blanks before it.
bool isTimeOfDay(std::string_view t) {
  size_t at = 0;
  const auto digits = [&](size_t least, size_t most) {
    size_t n = 0;
    while (at < t.size() && n < most && t[at] >= '0' && t[at] <= '9') ++at, ++n;
    return n >= least;
  };
  if (!digits(1, 2) || at >= t.size() || t[at++] != ':' || !digits(2, 2)) return false;
  if (at < t.size() && t[at] == ':' && (++at, !digits(2, 2))) return false;
  if (at < t.size() && t[at] == '.' && (++at, !digits(1, 9))) return false;
  const std::string rest = Upper(AllTrim(t.substr(at)));
  return rest.empty() || rest == "AM" || rest == "PM";
}

}  // namespace

Date importDate(std::string_view value) {
  const std::string text = AllTrim(value);
  const size_t blank = text.find(' ');
  if (blank != std::string::npos && isTimeOfDay(AllTrim(text.substr(blank)))) return CTOD(text.substr(0, blank));
  return CTOD(text);
}

std::string importEMail(std::string_view v, const EMailField& e) {
  if (e.pictureSet && e.picture.find("@R") != std::string::npos) return STRIPCHAR(v, STRIPCHAR(Upper(e.picture), "@R9A!#X "));
  if (e.pictureSet) return TEXTPARSER(v);
  return clientMailAddress(v);
}

std::string importCodePrefix(std::string_view name, std::string_view strip) {
  return client_codes::prefixOf(name, strip);
}

std::optional<std::string> CLIENTCODE(WorkArea& clients, std::string_view name, int from, std::string_view strip,
                                      uint32_t live, bool* openAbove, const CodesInUse* inUse,
                                      const AskedBesideTheIndex* asked) {
  if (openAbove) *openAbove = false;
  FreeCodeLook look;
  look.from = from;
  look.live = live;
  look.inUse = inUse;
  look.asked = asked;
  const std::optional<FreeCode> free = firstFreeClientCode(clients, importCodePrefix(name, strip), look);
  if (!free) return std::nullopt;
  if (openAbove) *openAbove = free->openAbove;
  return free->code;
}

std::string GETCUSTOMDATA(const ImportContext& ctx, const std::vector<std::string>& record) {
  int top = 0;
  for (const auto& e : ctx.aCustomFieldMap) top = std::max(top, e.position);
  std::vector<std::string> values(static_cast<size_t>(top));
  for (const auto& e : ctx.aCustomFieldMap)
    if (e.position > 0 && e.column > 0 && e.column <= static_cast<int>(record.size()))
      values[static_cast<size_t>(e.position - 1)] = customValue(record[static_cast<size_t>(e.column - 1)]);
  size_t last = values.size();
  while (last > 0 && values[last - 1].empty()) --last;
  if (last == 0) last = values.size();  // every value empty: one separator per position
  std::string joined;
  for (size_t i = 0; i < last; ++i) joined += values[i] + kSeparator;
  return joined;
}

ImportRecord GETIMPORTDATA(const ImportContext& ctx, const std::vector<std::string>& record,
                           WorkArea& clients, const std::vector<std::string>* asRead) {
  const Settings& s = settings();
  ImportRecord r;
  const auto columnOf = [&](int target) {
    const int column = target == kPrefPhone && !ctx.lIsPrefPhone ? 0 : ctx.column(target);
    return column <= 0 || column > static_cast<int>(record.size()) ? 0 : column;
  };
  const auto mapped = [&](int target, std::string& value) {
    const int column = columnOf(target);
    if (column == 0) return false;
    value = record[static_cast<size_t>(column - 1)];
    return true;
  };
  std::string v;
  if (mapped(1, v)) r.text[1] = TEXTPARSER(v, {}, TextKind::Name);
  if (mapped(2, v)) r.text[2] = TEXTPARSER(v, {}, TextKind::Name);
  if (mapped(3, v)) {
    // A line break that stood inside quotes ends an address line.
    std::vector<std::string> lines = memoLines(StrTran(v, std::string(1, '\x8D'), "\r\n"), 80);
    if (lines.size() > 1) {
      r.text[3] = TEXTPARSER(lines[0]);
      for (size_t i = 1; i < lines.size(); ++i)
        if (!AllTrim(lines[i]).empty()) {
          r.text[4] = TEXTPARSER(lines[i]);
          break;
        }
    } else {
      r.text[3] = TEXTPARSER(v);
    }
  }
  if (r.text[4].empty() && mapped(4, v)) r.text[4] = TEXTPARSER(v);
  if (mapped(5, v)) r.text[5] = TEXTPARSER(v, {}, TextKind::Place);
  if (mapped(6, v)) r.text[6] = Upper(TEXTPARSER(v));
  if (mapped(7, v)) r.text[7] = importZipCode(v, s.lIsUnitedKingdom);
  for (int t = 8; t <= 11; ++t)
    if (mapped(t, v) && !v.empty()) r.text[static_cast<size_t>(t)] = importPhone(v, s.cDefault_Area_Code);
  if (mapped(kPrefPhone, v)) r.text[kPrefPhone] = AllTrim(v);
  if (mapped(12, v)) r.text[12] = importEMail(v, s.aEMailField);
  if (mapped(13, v)) r.dob = importDate(v);
  takeImportCode(ctx, r, clients, mapped(14, v) && !AllTrim(v).empty() ? std::optional(v) : std::nullopt, "ID",
                 kCsvCodeStrip);
  const bool userFields = !s.aSpouseFields.empty() || !s.cSpouseDate.empty();
  const bool spouse1 = s.Show_Spouse_Data || (userFields && !s.aSpouseFields.empty());
  const bool spouse2 = s.Show_Spouse_Data || (userFields && s.aSpouseFields.size() >= 2);
  const bool spouse3 = s.Show_Spouse_Data || !s.cSpouseDate.empty();
  if (spouse1 && mapped(15, v)) r.text[15] = PadR(TEXTPARSER(v, {}, TextKind::Name), static_cast<size_t>(fieldWidth(clients, "SpouseFN")));
  if (spouse2 && mapped(16, v)) r.text[16] = PadR(TEXTPARSER(v, {}, TextKind::Name), static_cast<size_t>(fieldWidth(clients, "SpouseLN")));
  if (spouse3 && mapped(17, v)) r.spouseDob = importDate(v);
  if (mapped(18, v)) r.text[18] = MEMOTRIM(v);
  if (s.nClientFields > 0) r.text[kUserData] = GETCUSTOMDATA(ctx, record);
  noteImportChanges(ctx, r, clients, [&](int target) -> std::optional<std::string> {
    std::string value;
    if ((target == 15 && !spouse1) || (target == 16 && !spouse2) || (target == 17 && !spouse3)) return std::nullopt;
    if (!mapped(target, value)) return std::nullopt;
    return value;
  });
  if (asRead && !asRead->empty()) {
    const auto original = [&](int column) -> const std::string* {
      return column > 0 && column <= static_cast<int>(asRead->size()) ? &(*asRead)[static_cast<size_t>(column - 1)]
                                                                      : nullptr;
    };
    for (int target : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, kPrefPhone, 12, 15, 16, 18}) {
      if ((target == 15 && !spouse1) || (target == 16 && !spouse2)) continue;
      const int column = columnOf(target);
      const std::string* held = original(column);
      if (!held) continue;
      std::string stored = AllTrim(r.text[static_cast<size_t>(target)]);
      if (target == 3 && !r.text[4].empty() && held->find('\n') != std::string::npos) stored += " / " + AllTrim(r.text[4]);
      noteLostCharacters(r, target, ctx.caption(target), record[static_cast<size_t>(column - 1)], *held, stored);
    }
    for (const auto& e : ctx.aCustomFieldMap) {
      const std::string* held = e.column > 0 && e.column <= static_cast<int>(record.size()) ? original(e.column) : nullptr;
      if (!held) continue;
      for (const CustomField& f : s.aClientFields)
        if (f.position == e.position) {
          const std::string& value = record[static_cast<size_t>(e.column - 1)];
          noteLostCharacters(r, 0, f.caption, value, *held, AllTrim(customValue(value)));
          break;
        }
    }
  }
  return r;
}

std::vector<std::string> importTargetCaptions(const Settings& s) {
  static const char* const kFields[] = {"",          "FirstName", "LastName", "Address1", "Address2", "City",
                                        "State",     "ZipCode",   "DayPhone", "BusPhone", "CellPhone", "Fax",
                                        "EMail",     "DOB",       "ClientID", "SpouseFN", "SpouseLN",  "SpouseDOB",
                                        "Comments",  "PrefPhone"};
  std::vector<std::string> captions(std::begin(kFields), std::end(kFields));
  for (const ImportTarget& row : importFieldMap(s, true)) {
    if (row.target >= static_cast<int>(captions.size())) captions.resize(static_cast<size_t>(row.target) + 1);
    captions[static_cast<size_t>(row.target)] = row.caption;
  }
  return captions;
}

std::string importTargetCaption(int target) { return ImportContext{}.caption(target); }

std::string ImportContext::caption(int target) const {
  if (captions.empty()) captions = importTargetCaptions(settings());
  return target > 0 && target < static_cast<int>(captions.size()) ? captions[static_cast<size_t>(target)]
                                                                   : std::string();
}

namespace {

// A text without blanks at its ends and with every run of blanks made one.
std::string blanksShrunk(std::string_view text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\t';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// An address read as one value with line breaks, as the report shows it: its lines joined by " / ".
std::string addressLines(std::string_view text) {
  std::string out;
  std::string line;
  const auto endLine = [&] {
    const std::string l = blanksShrunk(line);
    if (!l.empty()) out += (out.empty() ? "" : " / ") + l;
    line.clear();
  };
  for (char c : text) {
    if (c == '\r' || c == '\n' || c == '\x8D') endLine();
    else line += c;
  }
  endLine();
  return out;
}

// The letters and digits of a text, upper-cased: what a change of case, blanks or punctuation
// leaves as it was: the next of them from `at` on, 0 at the end.
char nextEssential(std::string_view text, size_t& at) {
  while (at < text.size()) {
    const char c = text[at++];
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z') return static_cast<char>(b - 32);
    if ((b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || (b >= 128 && c != '\x8D')) return c;
  }
  return 0;
}

// Whether two texts have the same letters and digits, upper-cased, compared as they are walked.
bool sameEssence(std::string_view a, std::string_view b) {
  size_t i = 0, k = 0;
  for (;;) {
    const char x = nextEssential(a, i);
    const char y = nextEssential(b, k);
    if (x != y) return false;
    if (x == 0) return true;
  }
}

// The next word of a text from `at` on (blanks and tabs between words); empty at the end.
std::string_view nextWord(std::string_view text, size_t& at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  const size_t start = at;
  while (at < text.size() && text[at] != ' ' && text[at] != '\t') ++at;
  return text.substr(start, at - start);
}

// Whether two texts are the same with runs of blanks made one and none at their ends (what
// blanksShrunk leaves of them), compared word by word.
bool sameShrunk(std::string_view a, std::string_view b) {
  size_t i = 0, k = 0;
  for (;;) {
    const std::string_view x = nextWord(a, i);
    const std::string_view y = nextWord(b, k);
    if (x != y) return false;
    if (x.empty()) return true;
  }
}

}  // namespace

void noteImportChanges(const ImportContext& ctx, ImportRecord& r, WorkArea& clients,
                       const std::function<std::optional<std::string>(int target)>& read) {
  static constexpr std::pair<int, const char*> kTexts[] = {
      {1, "FirstName"}, {2, "LastName"}, {3, "Address1"}, {4, "Address2"}, {5, "City"},   {6, "State"},
      {7, "ZipCode"},   {8, "DayPhone"}, {9, "BusPhone"}, {10, "CellPhone"}, {11, "Fax"}, {12, "EMail"},
      {15, "SpouseFN"}, {16, "SpouseLN"}};
  const auto note = [&](int target, const std::string& asRead, const std::string& stored, std::string what) {
    r.notes.push_back({0, ctx.caption(target), asRead, stored, std::move(what), target, {}});
  };
  // Names, addresses and towns are compared as they are written: the formaliser's edits of case,
  // full stops and abbreviations are changes the office should see. An e-mail address too, but
  // for its case. Telephone numbers, postal codes and states by their letters and digits: their
  // punctuation and case are the pictures' business, as an e-mail column's with a picture of its own.
  const bool mailColumn = !settings().aEMailField.pictureSet;
  const auto same = [&](int target, std::string_view a, std::string_view b) {
    if (target == 12 && mailColumn) {
      a = RTrimmed(a);
      a.remove_prefix(std::min(a.find_first_not_of(' '), a.size()));
      return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return static_cast<char>(lowerByte(static_cast<unsigned char>(x))) == y;
             });
    }
    // Most values come out as they were read (a name, a town written as the office writes it).
    if (a == b) return true;
    const bool asWritten = target <= 5 || target == 15 || target == 16;
    return asWritten ? sameShrunk(a, b) : sameEssence(a, b);
  };
  const std::optional<std::string> address = read(3);
  const bool split = address && address->find_first_of("\r\n\x8D") != std::string::npos;
  // A run holding the table has the widths read once; the table cannot change meanwhile.
  if (ctx.tableHeld && ctx.noteWidths.empty())
    for (const auto& text : kTexts) ctx.noteWidths.push_back(fieldWidth(clients, text.second));
  for (size_t i = 0; i < std::size(kTexts); ++i) {
    const auto& [target, column] = kTexts[i];
    std::string& value = r.text[static_cast<size_t>(target)];
    const std::optional<std::string> asRead = target == 4 && split ? std::nullopt : read(target);
    const int width = ctx.tableHeld ? ctx.noteWidths[i] : fieldWidth(clients, column);
    const std::string_view trimmed = RTrimmed(value);
    // A state the client editor would refuse, as it is stored.
    const auto unknownState = [&] {
      return target == 6 && ctx.knownStates && !value.empty() &&
             std::find(ctx.knownStates->begin(), ctx.knownStates->end(), value) == ctx.knownStates->end();
    };
    if (width > 0 && static_cast<int>(trimmed.size()) > width) {
      const std::string shown = asRead ? *asRead : std::string(trimmed);
      if (target >= 7 && target <= 12) {
        note(target, shown, "", "left empty: " + std::to_string(trimmed.size()) + " characters, the field holds " +
                                     std::to_string(width));
        value.clear();
      } else {
        value = Left(trimmed, static_cast<size_t>(width));
        // "Texas" cut to "TEX" is no state either.
        note(target, shown, value,
             "cut to " + std::to_string(width) + " characters" + (unknownState() ? "; not a known state" : ""));
      }
      continue;
    }
    if (!asRead) continue;
    if (target == 3 && split) {
      const std::string both = AllTrim(r.text[3]) + (r.text[4].empty() ? "" : " / " + AllTrim(r.text[4]));
      const std::string lines = addressLines(*address);
      if (lines != blanksShrunk(both)) note(3, lines, both, "changed");
      continue;
    }
    if (target == 12 && mailColumn && !value.empty()) {
      // The address test of the mailings: no reminder or announcement would ever go there.
      if (const ClientMailAddressCheck mail = checkClientMailAddress(value); !mail.accepted()) {
        note(target, *asRead, "", "left empty: " + mail.fault);
        value.clear();
        continue;
      }
    }
    if (!same(target, *asRead, value)) {
      const std::string what = AllTrim(value).empty() ? "left empty" : "changed";
      note(target, *asRead, AllTrim(value), unknownState() ? what + "; not a known state" : what);
    } else if (unknownState()) {
      note(target, *asRead, value, "stored, but not a known state");
    }
  }
  static constexpr std::pair<int, const char*> kDates[] = {{13, "DOB"}, {17, "SpouseDOB"}};
  for (const auto& [target, column] : kDates) {
    const std::optional<std::string> asRead = read(target);
    const Date d = target == 13 ? r.dob : r.spouseDob;
    if (asRead && !AllTrim(*asRead).empty() && d.isEmpty() && clients.fieldIndex(column) >= 0)
      note(target, *asRead, "", "left empty: not a date");
  }
}

void newImportCode(const ImportContext& ctx, ImportRecord& r, WorkArea& clients, std::string_view strip) {
  const std::string name = r.text[2] + r.text[1];
  const std::string prefix = importCodePrefix(name, strip);
  ImportContext::CodeCounter* counter = ctx.tableHeld ? &ctx.codeCounters[prefix] : nullptr;
  const CodesInUse* inUse = ctx.codesInUse.get();
  if (counter && counter->openAbove) {
    // Nothing of the prefix stands at or above it: the first counter nothing else names is free
    // without a look.
    while (inUse && counter->takenBelow <= 9999 && inUse->names(prefix, counter->takenBelow)) ++counter->takenBelow;
    if (counter->takenBelow <= 9999) {
      r.text[14] = prefix + PadL(std::to_string(counter->takenBelow), 4, '0');
      return;
    }
  }
  bool openAbove = false;
  const std::optional<std::string> code = CLIENTCODE(clients, name, counter ? counter->takenBelow : 1, strip,
                                                     counter ? ctx.addedFrom : 0, &openAbove, inUse,
                                                     ctx.besideTheIndex.get());
  if (code && counter) *counter = {std::stoi(code->substr(4)), openAbove};
  if (code)
    r.text[14] = *code;
  else
    r.refusal = "every code for the name \"" + name + "\" is taken";
}

namespace {

// A run holding the table stored a client under `code`: a counter it takes is taken.
void codeStored(const ImportContext& ctx, std::string_view code) {
  if (!ctx.tableHeld || code.size() != 8) return;
  const auto it = ctx.codeCounters.find(std::string(code.substr(0, 4)));
  if (it == ctx.codeCounters.end()) return;
  const std::string_view digits = code.substr(4);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return;
  const int n = std::stoi(std::string(digits));
  ImportContext::CodeCounter& counter = it->second;
  if (n == counter.takenBelow)
    ++counter.takenBelow;
  else if (n > counter.takenBelow)
    counter.openAbove = false;
}

}  // namespace

void takeImportCode(const ImportContext& ctx, ImportRecord& r, WorkArea& clients, const std::optional<std::string>& read,
                    std::string_view word, std::string_view strip) {
  if (!read) return newImportCode(ctx, r, clients, strip);
  const std::string id = AllTrim(*read);
  if (id.size() > 8)
    r.refusal = "the " + settings().cClientLabel + " " + std::string(word) + " \"" + id + "\" is longer than 8 characters";
  else
    r.text[14] = PadL(id, 8, '0');
}

// ---- duplicates and merge ----

std::string importNameKey(const ImportRecord& r) {
  const std::string name = r[2].empty() ? r[1] : Trim(r[2]) + ", " + r[1];
  return Upper(PadR(Left(name, 24), 24));
}

bool ISDUPLICATE(const ImportContext& ctx, const ImportRecord& r, WorkArea& clients) {
  const size_t order = clients.orderNumber();
  // The order comes back; the record found (or the end) stays current, as the merge needs it.
  struct Restore {
    WorkArea& w;
    size_t order;
    ~Restore() { w.setOrder(order); }
  } restore{clients, order};
  // A code read from the source names the client holding it, also one the client index lacks.
  if (GETFIELDMAP(ctx.aMapping, 14) > 0) return seekHeldCode(clients, r[14], ctx.besideTheIndex.get());
  clients.setOrder("Name");
  if (!clients.seek(TValue(importNameKey(r)))) return false;
  for (const auto& [field, target] : {std::pair{"DayPhone", 8}, std::pair{"BusPhone", 9},
                                      std::pair{"CellPhone", 10}, std::pair{"EMail", 12}}) {
    if (!hasField(clients, field)) continue;
    const std::string stored = clients.get(field).text();
    if (!blankText(stored) && RTrim(stored) == r[target]) return true;
  }
  if (hasField(clients, "DOB")) {
    const Date stored = clients.get("DOB").date();
    if (!stored.isEmpty() && stored == r.dob) return true;
  }
  return false;
}

void MERGEIMPORTDATA(const ImportContext& ctx, const ImportRecord& r, bool isNew, WorkArea& clients) {
  const Settings& s = settings();
  // The record and its keys are written once, with every value the import gives it.
  const WorkArea::PutScope oneWrite(clients);
  if (isNew) {
    if (!clients.appendBlank())
      throw tables::TableError(tables::TableErrc::LockFailed, "the client table took no new record");
    putText(clients, "ClientID", r[14]);
    codeStored(ctx, r[14]);
  }
  fillText(clients, "FirstName", r[1], isNew);
  fillText(clients, "LastName", r[2], isNew);
  fillText(clients, "Address1", r[3], isNew);
  fillText(clients, "Address2", r[4], isNew);
  // A new record's second line is blank when the row gave none: nothing to move up.
  const bool secondLine = !isNew || !r[4].empty();
  if (secondLine && fieldEmpty(clients, "Address1") && !fieldEmpty(clients, "Address2")) {
    clients.put("Address1", clients.get("Address2"));
    clients.put("Address2", TValue(" "));
  }
  static constexpr std::pair<const char*, int> kTexts[] = {{"City", 5},      {"State", 6},     {"ZipCode", 7},
                                                          {"DayPhone", 8},  {"BusPhone", 9},  {"CellPhone", 10},
                                                          {"Fax", 11},      {"EMail", 12}};
  for (const auto& [field, target] : kTexts) fillText(clients, field, r[target], isNew);
  fillDate(clients, "DOB", r.dob, isNew);
  if (ctx.kind == ImportKind::DBase) {
    // The dBase import fills the spouse fields whatever the settings say, stores comments as they
    // come, and has no preferred telephone or custom values.
    fillText(clients, "SpouseFN", RTrim(r[15]), isNew);
    fillText(clients, "SpouseLN", RTrim(r[16]), isNew);
    fillDate(clients, "SpouseDOB", r.spouseDob, isNew);
    if (ctx.lIsComments && !r[18].empty() && hasField(clients, "Comments") && fieldEmpty(clients, "Comments"))
      clients.put("Comments", TValue(r[18]));
    return;
  }
  if (ctx.lIsPrefPhone) fillText(clients, "PREFPHONE", r[kPrefPhone], isNew);
  const bool userFields = !s.aSpouseFields.empty() || !s.cSpouseDate.empty();
  if (s.Show_Spouse_Data || userFields) {
    if (s.Show_Spouse_Data || !s.aSpouseFields.empty()) fillText(clients, "SpouseFN", RTrim(r[15]), isNew);
    if (s.Show_Spouse_Data || s.aSpouseFields.size() >= 2) fillText(clients, "SpouseLN", RTrim(r[16]), isNew);
    if (s.Show_Spouse_Data || !s.cSpouseDate.empty()) fillDate(clients, "SpouseDOB", r.spouseDob, isNew);
  }
  if (ctx.lIsComments && !r[18].empty() && hasField(clients, "Comments") && fieldEmpty(clients, "Comments"))
    clients.put("Comments", TValue(StrTran(r[18], std::string(1, '\x8D'), "\r\n")));
  if (s.nClientFields > 0 && hasField(clients, "UserData")) {
    // A merged client keeps its values when the import brought none.
    const bool none = std::all_of(r[kUserData].begin(), r[kUserData].end(), [](char c) { return c == kSeparator; });
    if (isNew || !none) clients.put("UserData", TValue(r[kUserData]));
  }
}

bool ISNEWCLIENT(WorkArea& clients, std::string_view phone, std::string_view firstName, std::string_view lastName,
                 Date dob) {
  const size_t order = clients.orderNumber();
  clients.setOrder("Phone_1");
  const bool found = clients.seek(TValue(std::string(phone)));
  bool isNew = true;
  if (found) {
    const Date stored = clients.get("DOB").date();
    if (!stored.isEmpty() && !dob.isEmpty() && stored == dob)
      isNew = false;
    else
      isNew = RTrim(clients.get("FirstName").text()) != firstName && RTrim(clients.get("LastName").text()) != lastName;
  }
  clients.setOrder(order);
  return isNew;
}

}  // namespace vt
