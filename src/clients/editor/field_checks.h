#pragma once
// The check that runs when the user leaves a field of the client editor's standard page. One
// check serves every field; its id names the rule:
//
//   1 first name, 1.1 last name (name characters removed wherever they stand, a hyphen only where
//   it leads or ends the name); 1.2 address lines,
//   1.3 city or county, 1.4 spouse last name (leading address characters removed); 2.1 state
//   (United States, on the postal-code table), 2.2 province or state (Canada, Australia), 2.9
//   state (United States without verification, in `cState_Codes`); 3 postal code; 41 home,
//   business and fax telephone, 42 cell telephone (as many digits as their pictures hold);
//   5 e-mail (the mailings' check, checkClientMailAddress, whose words a refusal shows); 6 dates;
//   7 spouse first name.
//
// A field whose text is still the one it was filled with (the stored client's, a look-up's, or one
// the check accepted before) is neither checked nor normalised again: leaving a field changes
// nothing the user did not change, so a record another program wrote is saved as it stands.
//
// Besides testing, the check keeps the editor consistent: Save follows the name fields, the
// spouse rows follow the spouse's first name, the preferred telephone follows the telephones, and
// an accepted postal code fills the address and moves on to the home telephone. A refused field
// keeps its text, turns pink, clinks and gets the focus back once the focus change has finished.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

class SLEPic;

// What a field check consults besides the text.
struct FieldCheckContext {
  std::function<bool(std::string_view state)> stateOnTable;  // ids 2.1 and 2.2
  std::function<bool(std::string& code)> goodZip;            // id 3; may complete the code
  std::string stateCodes;                                     // id 2.9
  std::vector<int> phoneLengths;                              // ids 41 and 42
  bool emailRepurposed = false;                               // id 5: no e-mail form check
  int emailWidth = 0;                                         // id 5: the column's width (0: any)
  bool leavingForEmailSearch = false;                         // id 5: any text, for a search
};

struct FieldCheck {
  bool accepted = true;
  std::string text;          // the text to show (the typed text when refused)
  bool zipAccepted = false;  // id 3 passed: the focus moves on to the home telephone
  std::string why;           // a refusal's reason, when it has words (id 5)
};

// What a refused e-mail address says, the imports' words for its fault in it ("the address holds
// a blank").
std::string mailAddressRefusalText(std::string_view fault);
// The fault of an address longer than the column that would hold it: kept, it would be cut short
// and name another mailbox.
std::string mailAddressTooLongFault(size_t length, int width);

// The check of a text field that is not empty.
FieldCheck checkFieldText(double id, std::string_view text, const FieldCheckContext& context);

// The characters taken out of names wherever they stand, and off the start of addresses. A hyphen
// is taken off a name only where it leads or ends it: a double name ("Peña-Müller") keeps its own,
// as the formaliser, the imports and the exchange keep it.
inline constexpr std::string_view kNameCharacters = "~#$%^*_+={[}]|\\:;<,>\"";
inline constexpr std::string_view kAddressCharacters = "~$^*_-+={[}]|\\:;<,>?\"";

// What leaving a field does to the Save button.
enum class SaveButtonChange { Keep, Enable, Disable };
SaveButtonChange saveButtonAfterLeave(double id, bool fieldEmpty, bool firstNameFilled, bool lastNameFilled,
                                      bool allowCompanyNames, bool viewOnly);

// The telephone (0 home, 1 business, 2 cell, 3 fax) whose preference button is to be turned on:
// the first filled one when no button is on; -1 for none.
int preferredPhoneToTurnOn(const std::array<bool, 4>& buttonOn, const std::array<bool, 4>& phoneFilled);

// The check of the open editor's field `field` with `id`; false when it refused the value.
bool SLEVALID(SLEPic* field, double id);
// Turns on the preference of the first filled telephone when none is on; ticks with `tick`.
void CHECKPHONEPREFERENCES(bool tick = true);

// Whether two field ids are the same id.
inline bool sameId(double a, double b) { return a - b < 1e-6 && b - a < 1e-6; }

}  // namespace vt
