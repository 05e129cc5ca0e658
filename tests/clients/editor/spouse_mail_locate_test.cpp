// The spouse and e-mail substitutes (their widths, the values as stored) and finding a client by
// telephone or e-mail, as functions over a real client table and from the open editor.

#include <QPushButton>

#include "clients/editor/client_editor_p.h"
#include "clients/editor/client_locate.h"
#include "clients/editor/client_locator.h"
#include "clients/editor/spouse_email_rows.h"
#include "core/xstring.h"
#include "counting_files.h"
#include "data/table_defs.h"
#include "editor_fixture.h"
#include "platform/tables/cdx_index.h"
#include "platform/gui/keys.h"
#include "ui/common/window_helpers.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;
using tables::CountingFiles;

TEST(SpouseAndMailRows, WidthsByTypeAndPicture) {
  struct Case {
    const char* type;
    const char* picture;
    SubstituteLayout layout;
  };
  const Case cases[] = {
      {"$", "@$ 99,999,999.99", {"@$ 99,999,999.99", 127}},
      {"N", "999,999,999.99", {"999,999,999.99", 126}},
      {"C", "@!", {"@!", 200}},
      {"C", "", {"", 200}},
      {"C", "@! XXXXX", {"@! XXXXX", 45}},
      {"C", "XXXXXXXXXXXXXXXXXXXXXXXXX", {"XXXXXXXXXXXXXXXXXXXXXXXXX", 200}},
      {"D", "@D", {"99/99/9999", 90}},
  };
  for (const Case& c : cases) EXPECT_EQ(substituteFieldLayout(c.type, c.picture), c.layout) << c.picture;
}

TEST(SpouseAndMailRows, RepurposedMailColumnValues) {
  EXPECT_EQ(emailColumnText(1234.5, "@$ 99,999.99"), "1234.50");
  EXPECT_EQ(emailColumnText(std::string("  Blue  "), ""), "Blue");
  const Date d = Date::fromYmd(2026, 3, 5);
  const std::string stored = emailColumnText(d, "");
  EXPECT_EQ(stored, DTOC(d));
  EXPECT_EQ(std::get<Date>(emailFieldValue(stored, "D")), d);
  EXPECT_EQ(std::get<double>(emailFieldValue(" 1234.50", "N")), 1234.5);
  EXPECT_EQ(std::get<std::string>(emailFieldValue("ann@x.com   ", "C")), "ann@x.com");
}

// An e-mail search over a large client table in name order, read with pread as on a share, reads
// the records in pieces, not one read each; it still finds the one client the text names, and a
// search that follows a hit goes on after it.
TEST(MailSearch, ReadsALargeTableInPiecesAndFindsItsClient) {
  ScratchFolder dir;
  constexpr int kClients = 3000;
  const auto table = dir.file("Clients.DBF");
  WorkArea::create(table, clientFields({30, 25, 40, 40, 25, 50, 30, 25, 0, 0}));
  {
    auto build = WorkArea::open(table, "Build", {false, false});
    for (int i = 0; i < kClients; ++i) {
      ASSERT_TRUE(build->appendBlank());
      build->put("ClientID", Value("C" + PadL(std::to_string(i), 7, '0')));
      build->put("LastName", Value("Name" + PadL(std::to_string(i * 7919 % kClients), 5, '0')));
      build->put("EMail", Value(i == 1234 || i == 2345 ? "Wanted" + std::to_string(i) + "@Example.com"
                                                       : "client" + std::to_string(i) + "@example.com"));
    }
    std::vector<tables::TagRequest> tags;
    for (const TagSpec& t : clientTags()) tags.push_back({t.name, t.key, t.condition, t.unique});
    tables::indexOn(*build, tags);
  }
  CountingFiles files;
  auto clients = WorkArea::open(table, "Clients", {true, false, &files});
  files.headerSize = clients->table().headerSize();
  clients->setOrder("Name");

  files.recordReads = 0;
  EXPECT_EQ(findClientByEMail(*clients, "nobody@nowhere.example"), 0u);
  EXPECT_LT(files.recordReads, kClients / 8);

  // Client 2345 is Name00055 and comes before client 1234, Name01046.
  const uint32_t first = findClientByEMail(*clients, "wanted");
  ASSERT_EQ(first, 2346u);
  EXPECT_EQ(Trim(clients->get("ClientID").text()), "C0002345");
  EXPECT_EQ(findClientByEMail(*clients, "WANTED", first), 1235u);
  EXPECT_EQ(findClientByEMail(*clients, "wanted", 1235), 0u);
  EXPECT_EQ(clients->orderNumber(), 2u);
}

class Locating : public EditorFixture {
 protected:
  // Sets columns of the client of `code`.
  void change(const char* code, std::initializer_list<std::pair<const char*, const char*>> columns) {
    WorkArea& c = clients();
    const size_t order = c.orderNumber();
    c.setOrder(1);
    ASSERT_TRUE(c.seek(Value(code)));
    ASSERT_TRUE(c.rlock());
    for (const auto& [name, value] : columns) c.put(name, Value(value));
    c.unlock();
    c.setOrder(order);
  }
  std::string shownFirstName() { return Trim(ed().oFirstName->EditBuffer()); }
};

TEST_F(Locating, TelephoneTagsInOrderAndPartialNumbers) {
  appendClients(clients(), {{"BRWN0001", "Bob", "Brown"}});
  change("BRWN0001", {{"CellPhone", "5551112222"}});
  change("JONS0001", {{"DayPhone", "5551112222"}});
  WorkArea& c = clients();
  // Home telephones come first, whatever the cell telephones hold.
  uint32_t hit = findClientByPhone(c, "5551112222");
  ASSERT_NE(hit, 0u);
  EXPECT_EQ(Trim(c.get("ClientID").text()), "JONS0001");
  EXPECT_EQ(c.orderNumber(), 2u);  // the table's order is kept
  hit = findClientByPhone(c, "555123");
  ASSERT_NE(hit, 0u);
  EXPECT_EQ(Trim(c.get("ClientID").text()), "SMTH0001");
  EXPECT_EQ(findClientByPhone(c, "999"), 0u);
  EXPECT_EQ(findClientByPhone(c, "5559"), 0u);  // a fax is never found
}

TEST_F(Locating, TelephoneFromTheEditor) {
  then([&] {
    // Blanks only: a clink and nothing else.
    ed().oFindButton[0]->click();
    EXPECT_EQ(played("Update.Wav"), 1u);
    typeAndLeave(ed().oBusPhone, "9998887777", ed().oFindButton[1], [&] {
      ed().oFindButton[1]->click();
      EXPECT_TRUE(fieldMarked(ed().oBusPhone));
      EXPECT_EQ(played("Whistle.Wav"), 1u);
      EXPECT_FALSE(SETCLIENTLOCATOR());
      typeAndLeave(ed().oDayPhone, "5551234567", ed().oFindButton[0], [&] {
        ed().oFindButton[0]->click();
        EXPECT_EQ(shownFirstName(), "John");
        EXPECT_FALSE(clientEditorState().lIsNewClient);
        EXPECT_FALSE(ed().oFindButton[0]->isVisible());
        EXPECT_EQ(nLocatorRecord(), static_cast<long>(clients().recNo()));
        pressKey(ed().oWindow, key::kEsc);
      });
    });
  });
  EXPECT_FALSE(UPDATECLIENTDATABASE(nullptr));
}

TEST_F(Locating, MailChainStepsThroughTheMatchesAndStartsOver) {
  appendClients(clients(), {{"CLRK0001", "Carl", "Clark"}});
  change("SMTH0001", {{"EMail", "john@home.example"}});
  change("JONS0001", {{"EMail", "Mary.Jones@Home.Example"}});
  change("CLRK0001", {{"EMail", "carl@work.example"}});
  then([&] {
    QPushButton* search = ed().oFindButton[3];
    typeAndLeave(ed().oEMail, "HOME.example", search, [&, search] {
      search->click();  // in name order: Jones, then Smith
      EXPECT_EQ(shownFirstName(), "Mary");
      EXPECT_EQ(buttonText(search), "Next Email");
      EXPECT_TRUE(search->isVisible());
      EXPECT_TRUE(search->isEnabled());
      EXPECT_EQ(cEMailSearch(), "home.example");
      // The field now shows Mary's address; the chain still looks for the first text.
      search->click();
      EXPECT_EQ(shownFirstName(), "John");
      search->click();
      EXPECT_EQ(played("Whistle.Wav"), 1u);
      EXPECT_TRUE(fieldMarked(ed().oEMail));
      EXPECT_FALSE(SETCLIENTLOCATOR());
      EXPECT_EQ(buttonText(search), "Next Email");  // a miss leaves the caption
      EXPECT_TRUE(clientEditorState().lEMailLocate);
      search->click();  // starts over with what the field holds
      EXPECT_EQ(shownFirstName(), "John");
      keepPicture("client-editor-mail-search.png");
      pressKey(ed().oWindow, key::kEsc);
    });
  });
  EXPECT_FALSE(UPDATECLIENTDATABASE(nullptr));
}

TEST_F(Locating, EmptyMailFieldOnlyClinks) {
  then([&] {
    ed().oFindButton[3]->click();
    EXPECT_EQ(played("Update.Wav"), 1u);
    EXPECT_EQ(played("Whistle.Wav"), 0u);
    EXPECT_TRUE(ed().oFindButton[3]->isEnabled());
    pressKey(ed().oWindow, key::kEsc);
  });
  EXPECT_FALSE(UPDATECLIENTDATABASE(nullptr));
}

class Substitutes : public EditorFixture {};

TEST_F(Substitutes, RowsValuesAndTheirLeaveSteps) {
  s.Show_Spouse_Data = false;
  s.aSpouseFields = {{"Balance", "@$ 99,999.99", "N"}, {"Referred By", "", "C"}};
  s.cSpouseDate = "Joined";
  s.aEMailField = {"Member No", "99999", true, true, "N"};
  apply();
  then([&] {
    ASSERT_NE(ed().oSpouseFN, nullptr);
    ASSERT_NE(ed().oSpouseLN, nullptr);
    ASSERT_NE(ed().oSpouseDOB, nullptr);
    EXPECT_EQ(currentSize(ed().oSpouseFN).w, 9 * 9 + 10);
    EXPECT_EQ(currentSize(ed().oSpouseLN).w, 200);
    EXPECT_EQ(currentSize(ed().oEMail).w, 45);
    EXPECT_EQ(ed().oFindButton.size(), 3u);  // no e-mail search for another kind of value
    typeAndLeave(ed().oSpouseLN, "  Dr Who  ", ed().oSpouseFN, [&] {
      EXPECT_EQ(ed().oSpouseLN->EditBuffer(), "Dr Who");
      putAndLeave(ed().oSpouseFN, "1234.5", ed().oSpouseLN, [&] {
        putAndLeave(ed().oEMail, "4711", ed().oSpouseLN, [&] {
          nameSaveAndClose("Ann", "Lee", "client-editor-substitutes.png");
        });
      });
    });
  });
  EXPECT_FALSE(UPDATECLIENTDATABASE(nullptr));
  WorkArea& c = clients();
  c.setOrder(2);
  ASSERT_TRUE(c.seek(Value("LEE, ANN")));
  EXPECT_EQ(Trim(c.get("SpouseFN").text()), "1234.50");
  EXPECT_EQ(Trim(c.get("SpouseLN").text()), "Dr Who");
  EXPECT_EQ(Trim(c.get("EMail").text()), "4711");
}

}  // namespace
}  // namespace vt::test
