#pragma once
// The office's own appointment fields without a window: where their rows and controls stand, how
// wide each control is, how a stored value is read into a field and how the values are joined back
// into the user-field string (each value followed by 219, ten places), and the checks of number
// and date fields.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "core/date.h"
#include "core/value.h"

namespace vt::appt {

inline constexpr char kFieldEnd = '\xDB';  // 219: ends each value of the user-field string
inline constexpr int kFieldPlaces = 10;

// The n-th value (1-based) of a user-field string; empty when it has fewer.
std::string fieldPiece(std::string_view stored, int position);

// The y of definition i's row (0-based) when `count` definitions stand in the box.
inline int fieldRowY(int count, int i) { return count * 25 - 8 - 25 * i; }

// The width of a list, date, number or text control in a box `boxWidth` wide.
int fieldWidth(const CustomField& f, int boxWidth);

// Option fields ("M", "T", "F"): the captions of their (up to four) options as the definition
// writes them, and as shown (without "!" and "|").
bool isOptionField(const CustomField& f);
std::vector<std::string> optionCaptions(const CustomField& f);
std::string shownOptionCaption(std::string_view caption);
// The option shown selected for a stored piece (0: none), and the value the field starts with.
struct OptionStart {
  int shown = 0;
  int value = 0;
  friend bool operator==(const OptionStart&, const OptionStart&) = default;
};
OptionStart optionStart(const CustomField& f, std::string_view piece);

// A stored list value: the choice (0-based) it selects, or nothing when it is shown as stored. A
// choice's text matches first, then a choice number 1 to the count.
std::optional<int> listChoice(const std::vector<std::string>& choices, std::string_view piece);

// The limits of a date field's element ("TODAY" in any case: `today`; else a date; empty: none).
Date dateLimit(std::string_view text, Date today);

// APPTFIELDVALID's decision for a number or a date (the field's value after ASSUMECURRENTYEAR).
bool numberAccepted(const CustomField& f, double value);
bool dateAccepted(const CustomField& f, Date value, Date today);

// PUTAPPTFIELDDATA: the user-field string of the definitions and their values (element 10; nil
// for none). A definition at a place above ten is left out (aboveTen counts them).
std::string joinFieldValues(const std::vector<CustomField>& fields, const std::vector<Value>& values,
                            int* aboveTen = nullptr);

}  // namespace vt::appt
