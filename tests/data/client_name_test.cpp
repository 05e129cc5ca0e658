// Client names for lists and slots, read from the client table.

#include "data/lookups.h"
#include "data/table_defs.h"
#include "data_fixture.h"
#include "platform/tables/work_area.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

class ClientNames : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    s.cClientLabel = "Patient";
    s.aDayBreaks = {{"Lunch", 60, 3}, {"Meeting", 30, 5}};
    apply();
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    WorkArea& clients = dataTables().select("Clients");
    appendClients(clients, {{"SMITJOHN", "John", "Smith"}, {"XXXXCHER", "Cher", ""}, {"JONEMARY", "Mary Ann", "Jones"}});
    clients.goTop();
  }
};

TEST_F(ClientNames, ByKeyInEachStyle) {
  WorkArea& clients = dataTables().select("Clients");
  struct Case {
    const char* key;
    int style;
    const char* name;
  };
  for (const Case& c : {Case{"SMITJOHN", 0, "Smith, John"}, Case{"JONEMARY", 1, "Jones, M."},
                        Case{"XXXXCHER", 0, "Cher"}, Case{"XXXXCHER", 2, "Cher"},
                        Case{"ZZZZ0001", 0, "* ZZZZ0001*"}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(CLIENTLASTNAMEFIRST(clients, std::string_view(c.key), c.style), c.name);
  }
  // A code that is not there leaves the table at its end.
  EXPECT_TRUE(clients.eof());
  EXPECT_EQ(CLIENTLASTNAMEFIRST(std::string_view("SMITJOHN")), "Smith, John");
  // Without a key the current client answers.
  EXPECT_EQ(CLIENTLASTNAMEFIRST(), "Smith, John");
  EXPECT_EQ(clients.get("ClientID").text(), "SMITJOHN");
  EXPECT_EQ(clients.orderNumber(), 2u);  // the controlling order is kept

  // Without the client-code tag the table is read instead.
  clients.clearIndexes();
  EXPECT_EQ(CLIENTLASTNAMEFIRST(clients, std::string_view("JONEMARY")), "Jones, Mary Ann");
  EXPECT_EQ(CLIENTLASTNAMEFIRST(clients, std::string_view("ZZZZ0001")), "* ZZZZ0001*");
  EXPECT_TRUE(clients.eof());
}

TEST_F(ClientNames, TasksAndBreaksNeverTouchTheTable) {
  WorkArea& clients = dataTables().select("Clients");
  clients.goTo(2);
  EXPECT_EQ(CLIENTLASTNAMEFIRST(clients, std::string_view("%Task012")), "Non\xFAPatient Task");
  EXPECT_EQ(CLIENTLASTNAMEFIRST(clients, std::string_view("%Break02")), "Meeting");
  EXPECT_EQ(clients.recNo(), 2u);
  // A thread without a client table still names them.
  dataTables().closeAll();
  EXPECT_EQ(CLIENTLASTNAMEFIRST(std::string_view("%Task001")), "Non\xFAPatient Task");
  EXPECT_EQ(CLIENTLASTNAMEFIRST(std::string_view("SMITJOHN")), "* SMITJOHN*");
}

}  // namespace
}  // namespace vt::test
