#include "views/common/client_table_directory.h"

#include "platform/tables/work_area.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using tables::Value;
using tables::WorkArea;

// An empty client table with the fields the directory reads.
std::unique_ptr<WorkArea> clientTable(const std::filesystem::path& path) {
  WorkArea::create(path, {{"ClientID", 'C', 8, 0}, {"FirstName", 'C', 30, 0}, {"LastName", 'C', 25, 0},
                          {"DayPhone", 'C', 14, 0}, {"BusPhone", 'C', 14, 0}, {"City", 'C', 40, 0},
                          {"CellPhone", 'C', 14, 0}, {"Fax", 'C', 14, 0}});
  return WorkArea::open(path, "Clients");
}

TEST(ClientTableDirectory, NamesCitiesAndPhonesFromTheClientTable) {
  test::ScratchFolder folder;
  auto path = folder.file("Clients.DBF");
  auto area = clientTable(path);
  auto add = [&](const char* id, const char* first, const char* last, const char* day, const char* cell,
                 bool deleted = false) {
    ASSERT_TRUE(area->appendBlank());
    area->put("ClientID", Value(id));
    area->put("FirstName", Value(first));
    area->put("LastName", Value(last));
    area->put("DayPhone", Value(day));
    area->put("CellPhone", Value(cell));
    area->put("City", Value("Springfield"));
    if (deleted) area->deleteRecord();
    area->unlock();
  };
  add("SMTH0001", "John", "Smith", "5551234567", "");
  add("CHER0001", "Cher", "", "", "5559876543");
  add("GONE0001", "Old", "Client", "", "", true);

  ClientTableDirectory::Options options;
  options.primaryPhone = 1;
  options.phonePictures = {"@R (999) 999-9999", "@R 999.999.9999"};
  options.format = [](std::string_view number, std::string_view picture) {
    return std::string(picture) + ":" + std::string(number);
  };
  ClientTableDirectory directory(*area, options);

  ClientFacts facts;
  ASSERT_TRUE(directory.find("SMTH0001", facts));
  EXPECT_EQ(facts.name, "Smith, John");
  EXPECT_EQ(facts.city, "Springfield");
  EXPECT_EQ(facts.primaryPhone, "@R (999) 999-9999:5551234567");
  EXPECT_EQ(facts.phones[2], "");

  ASSERT_TRUE(directory.find("CHER0001", facts));
  EXPECT_EQ(facts.name, "Cher");
  EXPECT_EQ(facts.primaryPhone, "");
  EXPECT_EQ(facts.phones[2], "@R 999.999.9999:5559876543");

  EXPECT_FALSE(directory.find("GONE0001", facts));  // a retired client
  EXPECT_FALSE(directory.find("NOPE0001", facts));
  EXPECT_FALSE(directory.find("SMTH", facts));       // the key must match whole
}

TEST(ClientTableDirectory, PrimaryPhoneAndNoteMark) {
  test::ScratchFolder folder;
  const auto path = folder.file("Clients.DBF");
  WorkArea::create(path, {{"ClientID", 'C', 8, 0}, {"FirstName", 'C', 30, 0}, {"LastName", 'C', 25, 0},
                          {"DayPhone", 'C', 14, 0}, {"BusPhone", 'C', 14, 0}, {"City", 'C', 40, 0},
                          {"CellPhone", 'C', 14, 0}, {"Fax", 'C', 14, 0}, {"Comments", 'M', 10, 0}});
  auto area = WorkArea::open(path, "Clients");
  auto add = [&](const char* id, const char* cell, const char* comments) {
    ASSERT_TRUE(area->appendBlank());
    area->put("ClientID", Value(id));
    area->put("LastName", Value("Smith"));
    area->put("DayPhone", Value("5551234567"));
    area->put("CellPhone", Value(cell));
    area->put("Comments", Value(comments));
    area->unlock();
  };
  add("NOTE0001", "5559876543", "Prefers mornings.");
  add("BARE0001", "", "  ");

  ClientTableDirectory::Options options;
  options.primaryPhone = 3;  // the cell phone
  ClientTableDirectory directory(*area, options);
  EXPECT_EQ(PRIMARYPHONE("NOTE0001", directory), " 5559876543");
  EXPECT_EQ(PRIMARYPHONE("BARE0001", directory), "");  // no cell phone: the others are not consulted
  EXPECT_EQ(PRIMARYPHONE("NOPE0001", directory), "");

  ClientFacts facts;
  ASSERT_TRUE(directory.find("NOTE0001", facts));
  EXPECT_EQ(CLIENTNOTETAG(&facts), "\xFC");
  ASSERT_TRUE(directory.find("BARE0001", facts));
  EXPECT_EQ(CLIENTNOTETAG(&facts), "");
  EXPECT_EQ(CLIENTNOTETAG(nullptr), "");

  // A client table without a notes field marks nobody.
  const auto plainPath = folder.file("Plain.DBF");
  auto plain = clientTable(plainPath);
  ASSERT_TRUE(plain->appendBlank());
  plain->put("ClientID", Value("SMTH0001"));
  plain->unlock();
  ClientTableDirectory plainDirectory(*plain, options);
  ASSERT_TRUE(plainDirectory.find("SMTH0001", facts));
  EXPECT_FALSE(facts.hasNotes);
}

TEST(ClientFactsCache, EachClientIsReadOnceUntilCleared) {
  test::ScratchFolder folder;
  auto path = folder.file("Clients.DBF");
  auto area = clientTable(path);
  ASSERT_TRUE(area->appendBlank());
  area->put("ClientID", Value("SMTH0001"));
  area->put("LastName", Value("Smith"));
  area->put("FirstName", Value("John"));
  area->unlock();

  ClientTableDirectory table(*area, {});
  struct Counting : ClientDirectory {
    ClientDirectory& inner;
    int reads = 0;
    explicit Counting(ClientDirectory& d) : inner(d) {}
    bool find(std::string_view id, ClientFacts& out) override {
      ++reads;
      return inner.find(id, out);
    }
  } source(table);
  ClientFactsCache cache(source);
  ClientFacts facts;
  for (int day = 0; day < 7; ++day) {
    ASSERT_TRUE(cache.find("SMTH0001", facts));
    EXPECT_EQ(facts.name, "Smith, John");
    EXPECT_FALSE(cache.find("NOPE0001", facts));
  }
  EXPECT_EQ(source.reads, 2);

  // A change made meanwhile shows after the cache is cleared (the next load).
  area->goTop();
  area->rlock();
  area->put("LastName", Value("Smythe"));
  area->unlock();
  ASSERT_TRUE(cache.find("SMTH0001", facts));
  EXPECT_EQ(facts.name, "Smith, John");
  cache.clear();
  ASSERT_TRUE(cache.find("SMTH0001", facts));
  EXPECT_EQ(facts.name, "Smythe, John");
  EXPECT_EQ(source.reads, 3);
}

}  // namespace
}  // namespace vt
