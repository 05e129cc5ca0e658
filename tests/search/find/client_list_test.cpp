// The find window's client list beside another station: each drawing of the list lists every
// client once, in name order, while another station keeps renaming one of them to the front of
// the order, to its end and back.

#include <gtest/gtest.h>

#include "core/xstring.h"
#include "find_fixture.h"
#include "list_beside_a_station.h"
#include "search/find/client_name_rows.h"

namespace vt::test {
namespace {

class ClientListBesideAStation : public FindTest {};

std::string lastName(int i) { return "Name" + PadL(std::to_string(i), 5, '0'); }

TEST_F(ClientListBesideAStation, EachDrawingListsEveryClientOnceInNameOrder) {
  constexpr int kClients = 30;
  constexpr int kMover = 15;
  std::vector<uint32_t> records;  // client i's record
  for (int i = 1; i <= kClients; ++i) {
    const std::string code = "C" + PadL(std::to_string(i), 7, '0');
    const std::string last = lastName(i);
    appendClients(clients(), {{code.c_str(), "Al", last.c_str()}});
    records.push_back(clients().recNo());
  }
  ClientNameRows rows(clients().path());
  ASSERT_EQ(rows.count(), kClients) << rows.problem();
  MovingElsewhere other(clients().path(), records[kMover - 1], "LastName",
                        {lastName(0), lastName(99999), lastName(kMover)}, folder.file("stop"));
  ASSERT_TRUE(other.started());
  const Readings seen = readAgainAndAgain(
      [&] {
        rows.newDrawing(kClients + 2);
        std::vector<std::pair<int, std::string>> listed;
        for (int row = 1; row <= kClients; ++row) {
          const auto client = std::find(records.begin(), records.end(), rows.recordAt(row));
          const int i = client == records.end() ? 0 : int(client - records.begin()) + 1;
          listed.emplace_back(i, Upper(rows.displayName(row)));
        }
        return listed;
      },
      kClients, kMover, 200);
  EXPECT_EQ(other.stop(), 0);
  EXPECT_EQ(seen.wrong, "") << "a drawing mixed two moments";
  EXPECT_GE(seen.moves, 200) << "the other station's moves were seen too rarely to tell";
}

}  // namespace
}  // namespace vt::test
