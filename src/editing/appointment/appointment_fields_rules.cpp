/*
 * Turns field definitions and the stored user-field string into control widths, starting choices
 * and accept-or-refuse answers, and joins the current values back into that string. A piece cut
 * out by fieldPiece is what optionStart and listChoice interpret; joinFieldValues goes the other
 * way and places each value by its definition's position. What picture and field5 to field7 hold
 * depends on the type: option captions, date limits, number limits or a display picture. No
 * function keeps state between calls.
 */
#include "editing/appointment/appointment_fields_rules.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/xstring.h"
#include "editing/appointment/appointment_rules.h"
#include "text/pieces.h"
#include "ui/fields/picture_format.h"
#include "ui/fields/regional_settings.h"
#include "views/common/day_record.h"

namespace vt::appt {

std::string fieldPiece(std::string_view stored, int position) {
  return std::string(textPiece(stored, kFieldEnd, position));
}

int fieldWidth(const CustomField& f, int boxWidth) {
  const std::string& picture = f.picture;
  if (f.type == "D") return 90;
  if (f.type == "L") return boxWidth - 150;
  if (picture.empty()) return 230;
  // An "@" picture is sized by the template after its first blank, nine pixels a character, plus
  // room for a "(" or "$" flag. In a wide box "@$ 9,999.99" gives 8 * 9 + 10 + 10 = 92.
  if (picture[0] == '@') {
    const size_t blank = picture.find(' ');
    const std::string tmpl = blank == std::string::npos ? std::string() : picture.substr(blank + 1);
    const bool second = picture.size() > 1 && (picture[1] == '(' || picture[1] == '$');
    const bool third = picture.size() > 2 && (picture[2] == '(' || picture[2] == '$');
    return std::min(boxWidth, 9 * static_cast<int>(tmpl.size()) + (second ? 10 : 0)) + (third ? 20 : 10);
  }
  if (f.type == "N") return std::min(boxWidth, 9 * static_cast<int>(picture.size()) + 10);
  return std::min(boxWidth, 9 * static_cast<int>(formatNumber(0, picture, regionalSettings()).size()));
}

bool isOptionField(const CustomField& f) { return f.type == "M" || f.type == "T" || f.type == "F"; }

std::vector<std::string> optionCaptions(const CustomField& f) {
  std::vector<std::string> out;
  for (const std::string* e : {&f.picture, &f.field5, &f.field6, &f.field7}) {
    // Stopping at the first empty caption keeps a caption's place in the list equal to its stored
    // number; a caption after a gap is dropped.
    if (e->empty()) break;
    out.push_back(*e);
  }
  return out;
}

std::string shownOptionCaption(std::string_view caption) {
  std::string out;
  for (char c : caption)
    if (c != '!' && c != '|') out += c;
  return out;
}

namespace {
// A text read as a number the way the stored pieces are: leading digits, else 0.
double pieceNumber(std::string_view piece) { return std::atof(std::string(piece).c_str()); }
}  // namespace

OptionStart optionStart(const CustomField& f, std::string_view piece) {
  const int stored = static_cast<int>(pieceNumber(AllTrim(piece)));
  const std::vector<std::string> options = optionCaptions(f);
  OptionStart start;
  for (int k = 1; k <= static_cast<int>(options.size()); ++k) {
    // A "!" caption is shown selected only while no number is stored, and the value stays 0, so
    // joinFieldValues writes nothing for it. With "Yes" and "!No", an empty piece gives {2, 0} and
    // "1" gives {1, 1}.
    if (stored == 0 && options[size_t(k - 1)].find('!') != std::string::npos) start.shown = k;
    if (k == stored) start = {k, k};
  }
  return start;
}

std::optional<int> listChoice(const std::vector<std::string>& choices, std::string_view piece) {
  const std::string text = AllTrim(piece);
  // Text goes before number: with the choices "5", "10" and "1", a stored "1" selects index 2, not
  // index 0.
  for (size_t i = 0; i < choices.size(); ++i)
    if (AllTrim(choices[i]) == text) return static_cast<int>(i);
  const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
  // At most five digits, so atoi cannot overflow.
  if (digits && text.size() < 6) {
    const int n = std::atoi(text.c_str());
    if (n >= 1 && n <= static_cast<int>(choices.size())) return n - 1;
  }
  return std::nullopt;
}

Date dateLimit(std::string_view text, Date today) {
  if (Upper(text).find("TODAY") != std::string::npos) return today;
  return CTOD(text);
}

bool numberAccepted(const CustomField& f, double value) {
  // Both limits are inclusive, and an empty one is not applied.
  if (!f.field5.empty() && value < pieceNumber(f.field5)) return false;
  if (!f.field6.empty() && value > pieceNumber(f.field6)) return false;
  return true;
}

bool dateAccepted(const CustomField& f, Date value, Date today) {
  // An empty date passes whatever the limits, so the field can be left blank.
  if (value.isEmpty()) return true;
  const Date earliest = dateLimit(f.picture, today);
  if (!earliest.isEmpty() && value < earliest) return false;
  const Date latest = dateLimit(f.field5, today);
  if (!latest.isEmpty() && value > latest) return false;
  return true;
}

std::string joinFieldValues(const std::vector<CustomField>& fields, const std::vector<Value>& values, int* aboveTen) {
  std::vector<std::string> places(kFieldPlaces);
  if (aboveTen) *aboveTen = 0;
  for (size_t i = 0; i < fields.size() && i < values.size(); ++i) {
    const CustomField& f = fields[i];
    const Value& v = values[i];
    if (f.position < 1 || v.isNil()) continue;
    std::string text;
    if (f.type == "D") text = v.date().isEmpty() ? std::string() : DTOC(v.date());
    else if (isOptionField(f)) text = v.number() > 0 ? std::to_string(static_cast<int>(v.number())) : std::string();
    else if (f.type == "N") text = v.number() == 0 ? std::string() : numToChar(v.number());
    else text = dayrec::cleanEntryText(AllTrim(v.text()), dayrec::EntryText::CustomValue);
    // An empty text leaves its place alone, so of two definitions sharing a position the last
    // non-empty value wins.
    if (text.empty()) continue;
    if (f.position > kFieldPlaces) {
      if (aboveTen) ++*aboveTen;
      continue;
    }
    places[size_t(f.position - 1)] = text;
  }
  std::string out;
  for (const std::string& p : places) out += p + kFieldEnd;
  const size_t last = out.find_last_not_of(kFieldEnd);
  if (last == std::string::npos) return out;
  // Keeps the last value and its own end mark and drops the empty places after it: "A" at 1 and
  // "7" at 3 give A, 219, 219, 7, 219. With no values at all, the ten end marks are returned
  // above.
  return out.substr(0, last + 2);
}

}  // namespace vt::appt
