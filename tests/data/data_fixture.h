#pragma once
// A scratch data folder with the settings, the run context and the message and sound entry
// points set up the way the start-up leaves them, recording what the data files show and play.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "platform/tables/cdx_file.h"
#include "platform/tables/work_area.h"
#include "run_command.h"
#include "scratch_folder.h"

namespace vt::test {

// Runs a script under the system Python (the one with the dBase reader) and returns its output.
inline std::string runPython(const std::string& script) {
  return runCommand("/usr/bin/python3 -c '" + script + "' 2>&1");
}


class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runState().cDataPathName = folder.path().string();
    runState().cCommandLine.clear();
    resetDataFilesState();
    s.IsSystemAdmin = true;
    s.lVerifyZipCodes = false;
    installSettings(s);
    commonServices().alertBox = [this](const AlertRequest& r) {
      alerts.push_back(r.text);
      alertWaves.push_back(r.wave);
      alertsOverOwner.push_back(r.overOwner);
    };
    commonServices().playSound = [this](const std::string& wave) { sounds.push_back(wave); };
    dataFilesEndProcess() = [this](int status) { endStatus = status; };
    savedPause = dataFilesPause();
    dataFilesPause() = [this](int hundredths) { openPauses.push_back(hundredths); };
  }
  void TearDown() override {
    dataTables().closeAll();
    commonServices() = {};
    resetDataFilesState();
    dataFilesPause() = savedPause;
  }

  struct Client {
    const char* id;
    const char* first;
    const char* last;
    const char* dayPhone = "";
  };
  // Appends clients through a work area (shared areas lock each new record until unlocked).
  static void appendClients(tables::WorkArea& clients, std::initializer_list<Client> list) {
    for (const Client& c : list) {
      ASSERT_TRUE(clients.appendBlank());
      clients.put("ClientID", tables::Value(c.id));
      clients.put("FirstName", tables::Value(c.first));
      clients.put("LastName", tables::Value(c.last));
      clients.put("DayPhone", tables::Value(c.dayPhone));
      clients.unlock();
    }
  }

  // Another station deletes the client of `code` (its record retired, as the client editor
  // retires it) and then adds `next`, which takes the retired record back.
  void replaceClientElsewhere(const std::string& code, const Client& next) {
    uint32_t record = 0;
    {
      auto other = tables::WorkArea::open(folder.file("Clients.DBF"), "Elsewhere");
      other->setDeletedHidden(true);
      other->setOrder("ClientCode");
      ASSERT_TRUE(other->seek(tables::Value(code)));
      record = other->recNo();
    }
    replaceRecordElsewhere(record, next);
  }
  // The same for the client on `record` (also one without a code).
  void replaceRecordElsewhere(uint32_t record, const Client& next) {
    auto other = tables::WorkArea::open(folder.file("Clients.DBF"), "Elsewhere");
    other->setDeletedHidden(true);
    other->goTo(record);
    ASSERT_TRUE(other->rlock());
    other->put("ClientID", tables::Value(std::string(kRetiredKey)));
    other->deleteRecord();
    other->unlock();
    const tables::ShowDeleted all(*other);
    other->goTo(record);
    ASSERT_TRUE(other->rlock());
    other->recall();
    other->put("ClientID", tables::Value(next.id));
    other->put("FirstName", tables::Value(next.first));
    other->put("LastName", tables::Value(next.last));
    other->put("DayPhone", tables::Value(next.dayPhone));
    other->unlock();
  }

  // Installs the settings after a test changed `s`.
  void apply() { installSettings(s); }

  bool exists(const std::string& name) const { return std::filesystem::exists(folder.file(name)); }

  std::vector<std::string> folderFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder.path()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The entries of a tag of an index file in the folder, keys only, in index order.
  std::vector<std::string> tagKeys(const std::string& cdx, const std::string& tag) const {
    auto file = cdx::CdxFile::open(folder.file(cdx), true);
    std::vector<std::string> keys;
    cdx::CdxTag* t = file->tag(tag);
    if (!t) return {"<no tag " + tag + ">"};
    for (const auto& e : t->entries()) keys.push_back(e.key);
    return keys;
  }

  // A tag as it must stand in a compound index file: its texts exactly as written there.
  struct ExpectedTag {
    const char* name;
    const char* key;
    const char* condition;
    bool unique;
  };
  // The index file holds exactly these tags in this order (order numbers 1, 2, ...), and its
  // bytes hold each key text followed by its condition text, as other dBase tools read them.
  void expectTags(const std::string& cdx, const std::vector<ExpectedTag>& expected) const {
    SCOPED_TRACE(cdx);
    auto file = cdx::CdxFile::open(folder.file(cdx), true);
    ASSERT_EQ(file->tagCount(), static_cast<int>(expected.size()));
    const std::string bytes = ScratchFolder::read(folder.file(cdx));
    for (size_t i = 0; i < expected.size(); ++i) {
      const ExpectedTag& e = expected[i];
      SCOPED_TRACE(e.name);
      const cdx::TagDefinition& d = file->tag(static_cast<int>(i + 1))->definition();
      EXPECT_EQ(d.name, e.name);
      EXPECT_EQ(d.keyExpr, e.key);
      EXPECT_EQ(d.forExpr, e.condition);
      EXPECT_EQ(d.unique, e.unique);
      const std::string texts = std::string(e.key) + '\0' + e.condition + '\0';
      EXPECT_NE(bytes.find(texts), std::string::npos);
    }
  }

  // Closes the data folder's tables as it goes: a test that opens them through a mount of the
  // folder closes them before the mount goes.
  struct TablesClosedAtEnd {
    ~TablesClosedAtEnd() { dataTables().closeAll(); }
  };
  // This station's data folder is `at` (the office's folder reached through a mount), as at a
  // station's first start there.
  static void dataFolderAt(const std::filesystem::path& at) {
    runState().cDataPathName = at.string();
    resetDataFilesState();
  }

  ScratchFolder folder;
  Settings s;
  std::function<void(int)> savedPause;
  std::vector<int> openPauses;  // the opening's waits for another station, in hundredths
  std::vector<std::string> alerts;
  std::vector<std::string> alertWaves;
  std::vector<bool> alertsOverOwner;  // whether each alert opened over its owner's window
  std::vector<std::string> sounds;
  int endStatus = -1;
};

}  // namespace vt::test
