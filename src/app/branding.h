#pragma once
// The product's branding values: its long and short names, the short name's font size, its web
// page and its support mail address. The start-up fills them once (defaults, then the branding
// file); tests set their own.

#include <string>
#include <string_view>

namespace vt {

struct Branding {
  std::string System_Name = "Vantrel Appointment Manager";
  std::string System_ShortName = "Vantrel";
  int System_ShortName_Fontsize = 20;
  std::string System_WebPage;
  std::string System_EMail;  // the technical-support address; empty: none
};

Branding& branding();

// The fixed beginning by which a text is known to hold the support address: its mailbox, the at
// sign and the first four characters of its domain ("help@vantrel.example" gives "help@vant").
// Empty (matching nothing) when the support address is empty or has no at sign.
std::string supportAddressBeginning(std::string_view supportAddress);

}  // namespace vt
