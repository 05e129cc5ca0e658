// The client editor's address rows by country, the postal-code look-up over small postal tables
// made here, and the checks that run when a field is left: first as plain functions, then in the
// open editor with real focus changes.

#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cctype>

#include "app/prefs.h"
#include "app/settings_text.h"
#include "clients/client_editor_state.h"
#include "clients/editor/address_rows.h"
#include "clients/editor/client_editor.h"
#include "clients/editor/client_editor_p.h"
#include "clients/editor/field_checks.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/table_defs.h"
#include "data_fixture.h"
#include "editor_fixture.h"
#include "gui_driver.h"
#include "list_beside_a_station.h"
#include "platform/gui/keys.h"
#include "platform/tables/field_text.h"
#include "platform/tables/work_area.h"
#include "ui/common/window_helpers.h"
#include "ui/fields/slepic.h"

namespace vt::test {
namespace {

using tables::FieldDef;
using tables::Value;
using tables::WorkArea;

// ---------------------------------------------------------------- rows by country

TEST(AddressRows, PlanPerCountry) {
  using R = AddressRow;
  EXPECT_EQ(addressRowPlan(CountryMode::UnitedKingdom),
            (std::vector<AddressRowStep>{{R::PostCode, 23}, {R::Town, 25}, {R::City, 25}}));
  EXPECT_EQ(addressRowPlan(CountryMode::UnitedStates),
            (std::vector<AddressRowStep>{{R::Address2, 23}, {R::City, 25}, {R::StateAndZip, 25}}));
  for (CountryMode m : {CountryMode::Canada, CountryMode::Australia, CountryMode::UnitedStatesVerified})
    EXPECT_EQ(addressRowPlan(m),
              (std::vector<AddressRowStep>{{R::Address2, 23}, {R::ZipAndState, 25}, {R::City, 25}}));
}

TEST(AddressRows, CaptionsPlacesAndWidths) {
  Settings s;
  struct Case {
    CountryMode mode;
    const char* zipCaption;
    int zipX, zipWidth;
    const char* stateCaption;
    Pos stateCaptionPos;
    Size stateCaptionSize;
    Pos statePos;
    int stateWidth;
    const char* statePicture;
    double stateId;
    const char* cityCaption;
  };
  const Case cases[] = {
      {CountryMode::Canada, "Postal Code", 140, 65, "Province", {215, 100}, {50, 20}, {275, 100}, 25, "@! AA", 2.2,
       "City"},
      {CountryMode::Australia, "Post Code", 140, 40, "State", {190, 100}, {40, 20}, {240, 100}, 35, "@! AAA", 2.2,
       "Locality"},
      {CountryMode::UnitedStatesVerified, "Zip Code", 140, 90, "State", {240, 100}, {30, 20}, {280, 100}, 25,
       "@! AA", 2.1, "City"},
      {CountryMode::UnitedStates, "", 170, 90, "State, Zip Code", {20, 100}, {110, 20}, {140, 100}, 30, "@! AA",
       2.9, "City"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zipCaption);
    const FieldPlace zip = zipPlace(c.mode, s, 20, 140, 100);
    EXPECT_EQ(zip.caption, c.zipCaption);
    EXPECT_EQ(zip.fieldPos, (Pos{c.zipX, 100}));
    EXPECT_EQ(zip.fieldSize, (Size{c.zipWidth, 20}));
    EXPECT_EQ(zip.picture, "@R 99999-9999");
    EXPECT_EQ(zip.leaveId, 3);
    const FieldPlace state = statePlace(c.mode, s, 20, 140, 100, c.zipWidth);
    EXPECT_EQ(state.caption, c.stateCaption);
    EXPECT_EQ(state.captionPos, c.stateCaptionPos);
    EXPECT_EQ(state.captionSize, c.stateCaptionSize);
    EXPECT_EQ(state.fieldPos, c.statePos);
    EXPECT_EQ(state.fieldSize, (Size{c.stateWidth, 20}));
    EXPECT_EQ(state.picture, c.statePicture);
    EXPECT_EQ(state.leaveId, c.stateId);
    EXPECT_EQ(cityPlace(c.mode, 20, 140, 75).caption, c.cityCaption);
  }
  // The lists: their rectangle holds the opened list, their entry is its top.
  const FieldPlace suburbs = cityPlace(CountryMode::Australia, 20, 140, 75);
  EXPECT_TRUE(suburbs.list);
  EXPECT_EQ(suburbs.fieldPos, (Pos{140, -55}));
  EXPECT_EQ(suburbs.fieldSize, (Size{190, 150}));
  EXPECT_EQ(suburbs.leaveId, 0);
  EXPECT_EQ(entryPart(suburbs).fieldPos, (Pos{140, 75}));
  EXPECT_EQ(entryPart(suburbs).fieldSize, (Size{190, 20}));
  EXPECT_EQ(townPlace(20, 140, 75).caption, "Town");
  const FieldPlace county = cityPlace(CountryMode::UnitedKingdom, 20, 140, 50);
  EXPECT_EQ(county.caption, "County");
  EXPECT_EQ(county.leaveId, 1.3);
  EXPECT_EQ(zipPlace(CountryMode::UnitedKingdom, s, 20, 140, 100).fieldSize, (Size{75, 20}));
  EXPECT_EQ(statePlace(CountryMode::UnitedKingdom, s, 20, 140, 100, 75).fieldSize, (Size{0, 0}));
}

// ---------------------------------------------------------------- postal-code look-up

class PostalLookUp : public EditorFixture {
 protected:
  tables::WorkArea& supply(const std::string& table, const std::vector<Place>& places) {
    apply();
    supplyPostalTable(table, places);
    return dataTables().select(kZipCodeAlias);
  }
};

TEST_F(PostalLookUp, UnitedStatesWithVerification) {
  s.lVerifyZipCodes = true;
  WorkArea& zip = supply("ZipCode", {{"10010", "New York", "NY"}, {"10011", "Chelsea", "NY"}, {"02134", "Allston", "MA"}});
  const CountryMode m = CountryMode::UnitedStatesVerified;
  ZipLookup r = lookUpZipCode("1001", m, s.cZipPicture, &zip, true);
  EXPECT_TRUE(r.good);
  EXPECT_EQ(r.code, "10010");  // completed from the table
  EXPECT_EQ(r.city, "New York");
  EXPECT_EQ(r.state, "NY");
  r = lookUpZipCode("100111234", m, s.cZipPicture, &zip, true);
  EXPECT_EQ(r.code, "100111234");  // nine digits stay
  EXPECT_EQ(r.city, "Chelsea");
  r = lookUpZipCode("02134", m, s.cZipPicture, &zip, false);
  EXPECT_TRUE(r.good);  // unchanged and on file: good, nothing filled
  EXPECT_FALSE(r.filled);
  EXPECT_TRUE(r.city.empty());
  EXPECT_FALSE(lookUpZipCode("99999", m, s.cZipPicture, &zip, true).good);
  EXPECT_FALSE(lookUpZipCode("99999", m, s.cZipPicture, &zip, false).good);  // unchanged but unknown
  // States are whole codes of the tag State.
  EXPECT_TRUE(stateOnPostalTable("NY", zip));
  EXPECT_FALSE(stateOnPostalTable("N", zip));
  EXPECT_FALSE(stateOnPostalTable("NYC", zip));
}

TEST_F(PostalLookUp, WithoutATableTheCodeIsMeasuredByItsPicture) {
  for (const char* code : {"12345", "123456789"})
    EXPECT_TRUE(lookUpZipCode(code, CountryMode::UnitedStates, "@R 99999-9999", nullptr, true).good) << code;
  for (const char* code : {"123456", "1234", ""})
    EXPECT_FALSE(lookUpZipCode(code, CountryMode::UnitedStates, "@R 99999-9999", nullptr, true).good) << code;
  // Another picture: every template position filled.
  EXPECT_TRUE(zipFitsPicture("A1A1A1", "@R! A9A 9A9"));
  EXPECT_FALSE(zipFitsPicture("A1A1A", "@R! A9A 9A9"));
  EXPECT_TRUE(zipFitsPicture("1234", "9999"));
  // Verification on but no table open: the same rule instead of a look-up.
  EXPECT_TRUE(lookUpZipCode("12345", CountryMode::UnitedStatesVerified, "@R 99999-9999", nullptr, true).good);
  EXPECT_FALSE(lookUpZipCode("1234", CountryMode::UnitedStatesVerified, "@R 99999-9999", nullptr, true).good);
}

TEST_F(PostalLookUp, CanadaKeepsSixCharactersAndCompletesAPrefix) {
  s.lIsCanadian = true;
  WorkArea& zip = supply("CZipCode", {{"K1A0B1", "Ottawa", "ON"}, {"M5V3L9", "Toronto", "ON"}});
  ZipLookup r = lookUpZipCode("K1A0B1", CountryMode::Canada, "@R! A9A 9A9", &zip, true);
  EXPECT_EQ(r.code, "K1A0B1");
  EXPECT_EQ(r.city, "Ottawa");
  r = lookUpZipCode("M5V", CountryMode::Canada, "@R! A9A 9A9", &zip, true);
  EXPECT_EQ(r.code, "M5V3L9");
  EXPECT_EQ(r.state, "ON");
}

TEST_F(PostalLookUp, AustraliaListsEverySuburbOfTheCode) {
  s.lIsAustralian = true;
  WorkArea& zip = supply("AZipCode", {{"2000", "Sydney", "NSW"},
                                      {"2600", "Canberra", "ACT"},
                                      {"2000", "Haymarket", "NSW"},
                                      {"2000", "Barangaroo", "NSW"},
                                      {"2001", "Sydney South", "NSW"}});
  ZipLookup r = lookUpZipCode("2000", CountryMode::Australia, "9999", &zip, true);
  EXPECT_EQ(r.city, "Barangaroo");  // the first in index order
  EXPECT_EQ(r.state, "NSW");
  EXPECT_EQ(r.places, (std::vector<std::string>{"Barangaroo", "Haymarket", "Sydney"}));
  r = lookUpZipCode("260", CountryMode::Australia, "9999", &zip, true);  // three characters, sought as typed
  EXPECT_EQ(r.places, (std::vector<std::string>{"Canberra"}));
}

// Another station keeps renaming a suburb of the code to the front of the code's list, to its end
// and back: each look-up lists every suburb of the code once, in order.
TEST_F(PostalLookUp, EachLookUpListsEverySuburbOnceBesideAStationRenamingOne) {
  s.lIsAustralian = true;
  constexpr int kSuburbs = 20;
  constexpr int kMover = 10;
  // The tag orders the suburbs by their first six characters.
  const auto suburb = [](int i) { return "S" + PadL(std::to_string(i), 5, '0'); };
  std::vector<std::string> names;
  for (int i = 0; i <= kSuburbs; ++i) names.push_back(suburb(i));
  std::vector<Place> places{{"1999", "Before", "NSW"}};
  for (int i = 1; i <= kSuburbs; ++i) places.push_back({"2000", names[size_t(i)].c_str(), "NSW"});
  places.push_back({"2001", "After", "NSW"});
  WorkArea& zip = supply("AZipCode", places);
  MovingElsewhere other(zip.path(), uint32_t(kMover) + 1, "City", {suburb(0), suburb(99999), suburb(kMover)},
                        folder.file("stop"));
  ASSERT_TRUE(other.started());
  const Readings seen = readAgainAndAgain(
      [&] {
        std::vector<std::pair<int, std::string>> listed;
        for (const std::string& place : lookUpZipCode("2000", CountryMode::Australia, "9999", &zip, true).places) {
          const int n = place.size() == 6 && place[0] == 'S' ? std::stoi(place.substr(1)) : -1;
          listed.emplace_back(n == 0 || n == 99999 ? kMover : n, place);
        }
        return listed;
      },
      kSuburbs, kMover, 200);
  EXPECT_EQ(other.stop(), 0);
  EXPECT_EQ(seen.wrong, "") << "a look-up mixed two moments";
  EXPECT_GE(seen.moves, 200) << "the other station's moves were seen too rarely to tell";
}

TEST_F(PostalLookUp, UnitedKingdomTownsWithTheirCounties) {
  s.lIsUnitedKingdom = true;
  WorkArea& zip = supply("UZipCode", {{"GU21", "Woking", "Surrey"},
                                      {"GU21", "Knaphill", "Surrey"},
                                      {"GU21", "Bisley", "Berkshire"},
                                      {"GU22", "Pyrford", "Surrey"}});
  const ZipLookup r = lookUpZipCode("GU214XX", CountryMode::UnitedKingdom, "@R! AA9# 9AA", &zip, true);
  ASSERT_TRUE(r.good);
  EXPECT_EQ(r.place, "Bisley");
  EXPECT_EQ(r.city, "Berkshire");
  EXPECT_EQ(r.places, (std::vector<std::string>{"Bisley", "Knaphill", "Woking"}));
  EXPECT_EQ(r.counties, (std::vector<std::string>{"Berkshire", "Surrey", "Surrey"}));
  EXPECT_EQ(r.code, "GU214XX");
}

// ---------------------------------------------------------------- checks as functions

TEST(FieldChecks, NamesAddressesTelephonesAndMail) {
  FieldCheckContext context;
  context.phoneLengths = {10, 8};
  context.stateCodes = kDefaultStateCodes;
  struct Case {
    double id;
    const char* typed;
    bool accepted;
    const char* shown;
  };
  const Case cases[] = {
      {1, "#John", true, "John"},
      {1.1, "J#o%hn", true, "John"},
      {1.1, "M\x81ller-L\x81" "denscheidt", true, "M\x81ller-L\x81" "denscheidt"},  // a double name keeps its hyphen
      {1, "-Ann;-", true, "Ann"},  // not one that leads or ends it
      {1.2, "#12 Main St", true, "#12 Main St"},
      {1.2, "--12 Main St", true, "12 Main St"},
      {1.3, "?Springfield", true, "Springfield"},
      {41, "5551234", false, "5551234"},
      {41, "5551234567", true, "5551234567"},
      {42, "5551234567", false, "5551234567"},  // the cell measured by its own picture
      {42, "55512345", true, "55512345"},
      {5, " John.Doe@Example.COM", true, "john.doe@example.com"},
      {5, "Jo hn@Example.com", false, "Jo hn@Example.com"},  // not made john@ without a word
      {5, "@example.com", false, "@example.com"},
      {5, "ann@x.org; bo@y.org", false, "ann@x.org; bo@y.org"},
      {5, " Stella.O'Brien@Example.com ", true, "stella.o'brien@example.com"},
      {5, "a@b", false, "a@b"},
      {5, "a@b.com@x", false, "a@b.com@x"},
      {5, "Ines@Z\x81rich.example", true, "ines@z\x81rich.example"},  // kept as typed; its domain converted as it leaves
      {2.9, "NY", true, "NY"},
      {2.9, "N", false, "N"},   // a letter inside the list is no code
      {2.9, "Y;", false, "Y;"},
      {7, "~Ann", true, "~Ann"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " as " + std::to_string(c.id));
    const FieldCheck r = checkFieldText(c.id, c.typed, context);
    EXPECT_EQ(r.accepted, c.accepted);
    EXPECT_EQ(r.text, c.shown);
  }
  // A refused address says why, in the imports' words (what an import notes as "left empty: ...").
  const struct {
    const char* typed;
    const char* why;
  } refused[] = {
      {"thi an@example.com", "The address holds a blank"},
      {"@example.com", "The address has nothing before the \"@\""},
      {"ann@x.org; bo@y.org", "The field holds more than one address"},
      {"a@b", "The address has no \".\" after its \"@\""},
      {"ann@caf\xAB.example", "The domain is no name the domain name system can hold (string contains a disallowed character)"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.typed);
    EXPECT_EQ(checkFieldText(5, r.typed, context).why, "This E\xFAMail Address Was Not Accepted:|" + std::string(r.why) + ".");
    std::string fault = r.why;
    fault[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(fault[0])));
    EXPECT_EQ(checkClientMailAddress(r.typed).fault, fault);
  }
  // An address longer than the column would be stored cut short, another mailbox's: refused.
  context.emailWidth = 61;
  const FieldCheck tooLong = checkFieldText(5, "Reception.Desk.Ruth@HarbourStreetAssociatesAccountingServ.com.au", context);
  EXPECT_FALSE(tooLong.accepted);
  EXPECT_EQ(tooLong.why, "This E\xFAMail Address Was Not Accepted:|It has 64 characters, the field holds 61.");
  EXPECT_TRUE(checkFieldText(5, "reception.office@harbourstreetassociatesaccountingserv.com.au", context).accepted);
  context.emailWidth = 0;
  // Leaving for the search button takes any text; a repurposed column is not a mail address.
  context.leavingForEmailSearch = true;
  EXPECT_EQ(checkFieldText(5, "Do E", context).text, "doe");
  context.leavingForEmailSearch = false;
  context.emailRepurposed = true;
  EXPECT_TRUE(checkFieldText(5, "Blue Sky", context).accepted);
  // States on the table, and the postal code through its look-up.
  context.stateOnTable = [](std::string_view st) { return st == "ON"; };
  EXPECT_TRUE(checkFieldText(2.2, "ON", context).accepted);
  EXPECT_FALSE(checkFieldText(2.1, "OX", context).accepted);
  context.goodZip = [](std::string& code) {
    if (code != "1001") return false;
    code = "10010";
    return true;
  };
  const FieldCheck zip = checkFieldText(3, "1001", context);
  EXPECT_TRUE(zip.accepted);
  EXPECT_TRUE(zip.zipAccepted);
  EXPECT_EQ(zip.text, "10010");
  EXPECT_FALSE(checkFieldText(3, "9999", context).accepted);
}

TEST(FieldChecks, SaveButtonFollowsTheNames) {
  using C = SaveButtonChange;
  struct Case {
    double id;
    bool empty, first, last, company, viewOnly;
    SaveButtonChange change;
  };
  const Case cases[] = {
      {1, true, false, true, true, false, C::Disable},     // empty first name, company names or not
      {1, true, false, true, false, false, C::Disable},
      {1.1, true, true, false, false, false, C::Disable},  // empty last name without company names
      {1.1, true, true, false, true, false, C::Keep},      // ... with them
      {1, false, true, false, true, false, C::Enable},     // a company name alone
      {1, false, true, false, false, false, C::Keep},      // a first name alone without company names
      {1, false, true, true, false, false, C::Enable},
      {1.1, false, true, true, false, false, C::Enable},   // a last name beside a first name
      {1.1, false, false, true, true, false, C::Keep},     // a last name alone
      {1, false, true, true, true, true, C::Keep},         // view-only never
      {1.2, false, true, true, true, false, C::Keep},
  };
  for (const Case& c : cases)
    EXPECT_EQ(saveButtonAfterLeave(c.id, c.empty, c.first, c.last, c.company, c.viewOnly), c.change) << c.id;
}

TEST(FieldChecks, PreferredTelephone) {
  EXPECT_EQ(preferredPhoneToTurnOn({false, false, false, false}, {false, true, true, false}), 1);
  EXPECT_EQ(preferredPhoneToTurnOn({false, false, false, false}, {false, false, false, true}), 3);
  EXPECT_EQ(preferredPhoneToTurnOn({false, false, false, false}, {false, false, false, false}), -1);
  EXPECT_EQ(preferredPhoneToTurnOn({false, false, true, false}, {true, true, true, true}), -1);
}

// ---------------------------------------------------------------- in the open editor

class EditorChecks : public EditorFixture {};

TEST_F(EditorChecks, PostalCodeFillsCityAndStateAndMovesOn) {
  s.lVerifyZipCodes = true;
  apply();
  supplyPostalTable("ZipCode", {{"10010", "New York", "NY"}, {"02134", "Allston", "MA"}});
  then([&] {
    typeAndLeave(ed().oZipCode, "1001", ed().oCity, [&] {
      EXPECT_EQ(raw(ed().oZipCode), "10010");
      EXPECT_EQ(Trim(ed().oCity->EditBuffer()), "New York");
      EXPECT_EQ(Trim(ed().oState->EditBuffer()), "NY");
      EXPECT_EQ(QApplication::focusWidget(), ed().oDayPhone);  // moved on to the home telephone
      // An unknown code: pink, city and state emptied, the focus back, a clink.
      const size_t clinks = played("Update.Wav");
      typeAndLeave(ed().oZipCode, "99999", ed().oCity, [&, clinks] {
        EXPECT_EQ(QApplication::focusWidget(), ed().oZipCode);
        EXPECT_TRUE(fieldMarked(ed().oZipCode));
        EXPECT_EQ(raw(ed().oZipCode), "99999");
        EXPECT_TRUE(AllTrim(ed().oCity->EditBuffer()).empty());
        EXPECT_TRUE(AllTrim(ed().oState->EditBuffer()).empty());
        EXPECT_EQ(played("Update.Wav"), clinks + 1);
        typeAndLeave(ed().oZipCode, "02134", ed().oState, [&] {
          EXPECT_FALSE(fieldMarked(ed().oZipCode));
          // A state that is only part of a code is refused too.
          typeAndLeave(ed().oState, "M", ed().oCity, [&] {
            EXPECT_EQ(QApplication::focusWidget(), ed().oState);
            EXPECT_TRUE(fieldMarked(ed().oState));
            keepPicture("client-editor-us-verified.png");
            pressKey(ed().oWindow, key::kEsc);
          });
        });
      });
    });
  });
  EXPECT_FALSE(UPDATECLIENTDATABASE(nullptr));
}

// Without the postal-code table a code is taken by its picture and fills nothing: leaving it goes
// on to the state beside it as the tab order says, not past the empty state to the telephone.
TEST_F(EditorChecks, ACodeThatFillsNothingLeavesTheCursorOnTheState) {
  std::string focused;
  then([&] {
    typeAndLeave(ed().oZipCode, "62701", ed().oState, [&] {
      if (QWidget* f = QApplication::focusWidget()) focused = f->objectName().toStdString();
      pressKey(ed().oWindow, key::kEsc);
    });
  });
  EXPECT_FALSE(UPDATECLIENTDATABASE(nullptr));
  EXPECT_EQ(focused, "oState");
}

TEST_F(EditorChecks, ShortTelephoneIsRefusedAndThePreferenceFollowsTheTelephones) {
  then([&] {
    typeAndLeave(ed().oDayPhone, "5551234", ed().oBusPhone, [&] {
      EXPECT_EQ(QApplication::focusWidget(), ed().oDayPhone);
      EXPECT_TRUE(fieldMarked(ed().oDayPhone));
      EXPECT_EQ(played("Update.Wav"), 1u);
      typeAndLeave(ed().oDayPhone, "5551234567", ed().oBusPhone, [&] {
        EXPECT_FALSE(fieldMarked(ed().oDayPhone));
        EXPECT_EQ(QApplication::focusWidget(), ed().oBusPhone);
        pressKey(ed().oWindow, key::kEsc);
      });
    });
  });
  EXPECT_FALSE(UPDATECLIENTDATABASE(nullptr));

  // A client with home and cell telephones, the home one preferred: emptying it moves the choice.
  WorkArea& c = clients();
  c.setOrder(1);
  ASSERT_TRUE(c.seek(Value("SMTH0001")));
  ASSERT_TRUE(c.rlock());
  c.put("CellPhone", Value("5559876543"));
  c.put("PrefPhone", Value("D"));
  c.unlock();
  then([&] {
    ASSERT_EQ(ed().aPhonePreference.size(), 4u);
    EXPECT_TRUE(ed().aPhonePreference[0]->isChecked());
    const size_t ticks = played("Tick.Wav");
    typeAndLeave(ed().oDayPhone, "", ed().oBusPhone, [&, ticks] {
      EXPECT_FALSE(ed().aPhonePreference[0]->isChecked());
      EXPECT_FALSE(ed().aPhonePreference[0]->isEnabled());
      EXPECT_TRUE(ed().aPhonePreference[2]->isChecked());  // the cell, the first filled
      EXPECT_EQ(ed().cPhonePreference, "C");
      EXPECT_EQ(played("Tick.Wav"), ticks + 1);
      pressKey(ed().oWindow, key::kEsc);
    });
  });
  EXPECT_FALSE(UPDATECLIENTDATABASE(nullptr, false, nullptr, "SMTH0001"));
}

TEST_F(EditorChecks, MailAddressIsNormalisedOrRefused) {
  then([&] {
    typeAndLeave(ed().oEMail, " John.Doe@Example.COM", ed().oDOB, [&] {
      EXPECT_EQ(Trim(ed().oEMail->EditBuffer()), "john.doe@example.com");
      typeAndLeave(ed().oEMail, "a@b", ed().oDOB, [&] {
        EXPECT_EQ(QApplication::focusWidget(), ed().oEMail);
        EXPECT_TRUE(fieldMarked(ed().oEMail));
        // Said in words, once the focus is back.
        EXPECT_EQ(alerts, std::vector<std::string>{"This E\xFAMail Address Was Not Accepted:|The address has no \".\" after its \"@\"."});
        // Leaving for the search button takes a partial address for the search.
        typeAndLeave(ed().oEMail, "Do E", ed().oFindButton[3], [&] {
          EXPECT_EQ(Trim(ed().oEMail->EditBuffer()), "doe");
          EXPECT_FALSE(fieldMarked(ed().oEMail));
          pressKey(ed().oWindow, key::kEsc);
        });
      });
    });
  });
  EXPECT_FALSE(UPDATECLIENTDATABASE(nullptr));
}

// A paste into the e-mail field over the address marked there takes its place, as in every other
// field of the form: the client is stored with the address pasted, not with the clipboard's first
// letters in front of the old one.
TEST_F(EditorChecks, APasteIntoTheMailFieldTakesThePlaceOfTheMarkedAddress) {
  WorkArea& c = clients();
  c.setOrder(1);
  ASSERT_TRUE(c.seek(Value("SMTH0001")));
  ASSERT_TRUE(c.rlock());
  c.put("EMail", Value("john.smith@oldmail.example.com"));
  c.unlock();
  std::string pasted;
  then([&] {
    SLEPic* mail = ed().oEMail;
    mail->setFocus(Qt::TabFocusReason);
    QApplication::clipboard()->setText("J.Smith@NewMail.org");
    // Each step once the editor's loop has taken the keys of the step before.
    inSteps([] { return true; }, {[mail] {
                                    QTest::keyClick(mail, Qt::Key_Home);
                                    QTest::keyClick(mail, Qt::Key_End, Qt::ShiftModifier);
                                    QTest::keyClick(mail, Qt::Key_V, Qt::ControlModifier);
                                  },
                                  [&, mail] {
                                    pasted = raw(mail);
                                    ed().oDOB->setFocus(Qt::TabFocusReason);
                                  },
                                  [] { pressKey(ed().oWindow, ALT("S")); },
                                  [] { pressKey(ed().oWindow, key::kEsc); }});
  });
  UPDATECLIENTDATABASE(nullptr, false, nullptr, "SMTH0001");
  EXPECT_EQ(pasted, "j.smith@newmail.org");
  ASSERT_TRUE(c.seek(Value("SMTH0001")));
  EXPECT_EQ(RTrim(tables::fieldText(c, "EMail")), "j.smith@newmail.org");
  EXPECT_EQ(alerts, std::vector<std::string>{});
}

// The e-mail field holds what the table's column holds (61 characters), and the client is stored
// with the whole address; what the mailings would refuse is refused in the imports' words, and the
// field keeps what was typed for its mending.
TEST_F(EditorChecks, AnAddressAsLongAsTheColumnIsStoredWholeAndARefusedOneSaysWhy) {
  const std::string longAddress = "christine.longaddress@mail.example-clinic-of-springfield2.org";
  ASSERT_EQ(longAddress.size(), 61u);
  ASSERT_EQ(clients().field(clients().fieldIndex("EMail")).width, 61);
  std::vector<std::string> shown;
  then([&] {
    typeAndLeave(ed().oFirstName, "Christine", ed().oLastName, [&] {
      typeAndLeave(ed().oLastName, "Long", ed().oEMail, [&] {
        const size_t before = alerts.size();
        typeAndLeave(ed().oEMail, "thi an@example.com", ed().oDOB, [&, before] {
          EXPECT_TRUE(fieldMarked(ed().oEMail));
          EXPECT_EQ(raw(ed().oEMail), "thi an@example.com");
          shown.assign(alerts.begin() + static_cast<long>(before), alerts.end());
          typeAndLeave(ed().oEMail, longAddress, ed().oDOB, [&] {
            EXPECT_FALSE(fieldMarked(ed().oEMail));
            EXPECT_EQ(raw(ed().oEMail), longAddress);
            keepPicture("client-editor-long-address.png");
            pressKey(ed().oWindow, ALT("S"));
            then([] { pressKey(ed().oWindow, key::kEsc); });
          });
        });
      });
    });
  });
  EXPECT_FALSE(UPDATECLIENTDATABASE(nullptr));
  EXPECT_EQ(shown, std::vector<std::string>{"This E\xFAMail Address Was Not Accepted:|The address holds a blank."});
  ASSERT_EQ(clients().recCount(), 3u);
  clients().goTo(3);
  EXPECT_EQ(RTrim(tables::fieldText(clients(), "EMail")), longAddress);
}

// An address longer than the column (61 characters) is taken whole as it is typed, refused in
// words, and a save stores nothing: cut to the column it would be another organisation's address.
TEST_F(EditorChecks, AnAddressLongerThanTheColumnIsRefusedInWordsAndNothingIsStored) {
  const std::string tooLong = "reception.desk.ruth@harbourstreetassociatesaccountingserv.com.au";
  ASSERT_EQ(tooLong.size(), 64u);
  std::string typed;
  std::vector<std::string> said;
  bool marked = false;
  then([&] {
    typeAndLeave(ed().oFirstName, "Ruth", ed().oLastName, [&] {
      typeAndLeave(ed().oLastName, "Morgan", ed().oEMail, [&] {
        typeAndLeave(ed().oEMail, tooLong, ed().oDOB, [&] {
          typed = raw(ed().oEMail);
          marked = fieldMarked(ed().oEMail);
          keepPicture("client-editor-too-long-address.png");
          pressKey(ed().oWindow, ALT("S"));
          then([&] {
            said = alerts;
            pressKey(ed().oWindow, key::kEsc);
          });
        });
      });
    });
  });
  EXPECT_FALSE(UPDATECLIENTDATABASE(nullptr));
  EXPECT_EQ(typed, tooLong);
  EXPECT_TRUE(marked);
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.front(), "This E\xFAMail Address Was Not Accepted:|It has 64 characters, the field holds 61.");
  EXPECT_EQ(clients().recCount(), 2u) << "nothing stored";
}

TEST_F(EditorChecks, UnitedKingdomTownChoosesTheCounty) {
  s.lIsUnitedKingdom = true;
  s.cZipPicture = "@R! AA9# 9AA";
  apply();
  supplyPostalTable("UZipCode", {{"GU21", "Woking", "Surrey"},
                                 {"GU21", "Knaphill", "Surrey"},
                                 {"GU21", "Bisley", "Berkshire"}});
  then([&] {
    EXPECT_EQ(ed().oAddress2, nullptr);
    ASSERT_NE(ed().oTownList, nullptr);
    EXPECT_EQ(ed().oState, nullptr);
    typeAndLeave(ed().oZipCode, "GU214XX", ed().oCity, [&] {
      ASSERT_EQ(ed().oTownList->count(), 3);
      EXPECT_EQ(fromQt(ed().oTownList->currentText()), "Bisley");
      EXPECT_EQ(Trim(ed().oCity->EditBuffer()), "Berkshire");
      ed().oTownList->setCurrentIndex(2);
      Q_EMIT ed().oTownList->activated(2);
      EXPECT_EQ(Trim(ed().oCity->EditBuffer()), "Surrey");  // the third town's county
      nameSaveAndClose("Ann", "Hall", "client-editor-uk.png");
    });
  });
  EXPECT_FALSE(UPDATECLIENTDATABASE(nullptr));
  WorkArea& c = clients();
  c.setOrder(2);
  ASSERT_TRUE(c.seek(Value("HALL")));
  EXPECT_EQ(Trim(c.get("Address2").text()), "Woking");
  EXPECT_EQ(Trim(c.get("City").text()), "Surrey");
  EXPECT_EQ(Trim(c.get("ZipCode").text()), "GU214XX");
}

TEST_F(EditorChecks, RowsOfTheFiveCountries) {
  struct Case {
    const char* picture;
    bool uk, canada, australia, verify;
    const char* zipPicture;
  };
  const Case cases[] = {{"client-editor-layout-us-verified.png", false, false, false, true, "@R 99999-9999"},
                        {"client-editor-layout-us.png", false, false, false, false, "@R 99999-9999"},
                        {"client-editor-layout-canada.png", false, true, false, false, "@R! A9A 9A9"},
                        {"client-editor-layout-australia.png", false, false, true, false, "9999"},
                        {"client-editor-layout-uk.png", true, false, false, false, "@R! AA9# 9AA"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.picture);
    s.lIsUnitedKingdom = k.uk;
    s.lIsCanadian = k.canada;
    s.lIsAustralian = k.australia;
    s.lVerifyZipCodes = k.verify;
    s.cZipPicture = k.zipPicture;
    apply();
    clientEditorState() = ClientEditorState();
    then([&] {
      const CountryMode mode = countryMode(s);
      // The rows stand below the first address line in the country's order.
      const int address = currentPos(ed().oAddress1).y;
      const std::vector<AddressRowStep> plan = addressRowPlan(mode);
      int y = address;
      for (const AddressRowStep& step : plan) {
        y -= step.step;
        const bool zip = step.row == AddressRow::PostCode || step.row == AddressRow::ZipAndState ||
                         step.row == AddressRow::StateAndZip;
        const bool state = step.row == AddressRow::ZipAndState || step.row == AddressRow::StateAndZip;
        if (zip) {
          EXPECT_EQ(currentPos(ed().oZipCode), zipPlace(mode, s, 20, 140, y).fieldPos);
        }
        if (state) {
          EXPECT_EQ(currentPos(ed().oState), statePlace(mode, s, 20, 140, y, currentSize(ed().oZipCode).w).fieldPos);
        }
        if (step.row == AddressRow::City) {
          EXPECT_EQ(currentPos(mode == CountryMode::Australia ? static_cast<QWidget*>(ed().oSuburbList)
                                                               : static_cast<QWidget*>(ed().oCity))
                        .y,
                    y);
        }
        if (step.row == AddressRow::Town) {
          EXPECT_EQ(currentPos(ed().oTownList).y, y);
        }
      }
      EXPECT_EQ(ed().oState == nullptr, k.uk);
      EXPECT_EQ(ed().oSuburbList != nullptr, k.australia);
      keepPicture(k.picture);
      pressKey(ed().oWindow, key::kEsc);
    });
    EXPECT_FALSE(UPDATECLIENTDATABASE(nullptr));
  }
}

}  // namespace
}  // namespace vt::test
