#pragma once
// A data folder for the reminder tests: three persons, two named locations, clients with and
// without usable addresses, day records written through the table engine, and the mail system
// replaced by a recorder whose pauses and data-folder checks are counted.

#include <fstream>
#include <string>
#include <vector>

#include "../data/data_fixture.h"
#include "app/prefs.h"
#include "app/settings.h"
#include "platform/os/sound_output.h"
#include "ui/common/common_services.h"
#include "core/date.h"
#include "data/table_defs.h"
#include "mail/mail_recorder.h"
#include "mail/mail_system.h"
#include "smtp_peer.h"
#include "views/common/day_record.h"

namespace vt::test {

class ReminderTest : public DataFolderTest {
 protected:
  void SetUp() override {
    installCommonServices(sound);
    prefs().Play_Sounds = true;
    DataFolderTest::SetUp();
    s.aLocationList = {{1, "Main Office", 1, false}, {2, "Downtown", 2, false}};
    s.aPersonList = {{"Ann Lee", "ANNLEE00", "", 1}, {"Jane Doe", "JANEDOE0", "", 2}, {"Rob Roe (PT)", "ROBROE00", "", 2}};
    s.Company_Name = "Lee & Roe Care";
    s.Company_Phone = "5185550100";
    s.cEMailTestAddress = "desk@office.test";
    s.Day_Start = 480;
    s.Schedule_Interval = 20;
    CustomField referredBy, insurer;
    referredBy.position = 1;
    referredBy.caption = "Referred By";
    referredBy.type = "C";
    insurer.position = 12;
    insurer.caption = "Insurer";
    insurer.type = "C";
    s.aClientFields = {referredBy, insurer};
    s.nClientFields = 2;
    apply();
    setDateFormat(DateFormat::american());
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    savedHooks_ = mailHooks();
    mailHooks().pause = [this](int n) { pauses.push_back(n); };
    mailHooks().checkDataPath = [this] { ++dataPathChecks; };
    mailHooks().notice = [this](const std::string& t) { notices.push_back(t); };
  }
  void TearDown() override {
    smtpTimeLimits() = savedLimits_;
    mailHooks() = savedHooks_;
    DataFolderTest::TearDown();
    uninstallCommonServices();
  }

  tables::WorkArea& clients() { return dataTables().select(kClientAlias); }
  tables::WorkArea& schedule() { return dataTables().select(kScheduleAlias); }

  void addClient(const std::string& id, const std::string& first, const std::string& last, const std::string& email,
                 const std::string& userData = "") {
    tables::WorkArea& a = clients();
    ASSERT_TRUE(a.appendBlank());
    a.put("ClientID", tables::Value(id));
    a.put("FirstName", tables::Value(first));
    a.put("LastName", tables::Value(last));
    a.put("EMail", tables::Value(email));
    a.put("UserData", tables::Value(userData));
    a.unlock();
  }
  void addDay(const std::string& person, Date day, std::initializer_list<std::string> tokens) {
    std::string text;
    for (const std::string& t : tokens) text += t + dayrec::kTokenEnd;
    tables::WorkArea& a = schedule();
    ASSERT_TRUE(a.appendBlank());
    a.put("AcctID", tables::Value(person));
    a.put("ApptDate", tables::Value(DTOS(day)));
    a.put("Schedule", tables::Value(text));
    a.unlock();
  }
  static std::string entry(long start, const std::string& key, const std::string& status = "") {
    dayrec::DayEntry e;
    e.start = start;
    e.key = key;
    e.typeCode = 1;
    e.length = 20;
    e.bookedBy = "jdoe";
    e.statusCode = status;
    return dayrec::formatEntry(e);
  }
  void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream(folder.file(name), std::ios::binary) << bytes;
  }

  // Mail goes to `peer`, a relay of this machine that takes it in clear, through the real mail
  // system (the recorder it replaces is handed back).
  std::unique_ptr<MailSystem> sendThroughLocalRelay(const SmtpPeer& peer) {
    s.cSMTPServer = "127.0.0.1";
    s.nSMTPPort = peer.port();
    s.lSMTPWithoutTLS = true;
    apply();
    return installMailSystem(makeRealMailSystem());
  }
  // A run over the mail server may take `seconds` in all, however many messages it has (the
  // program's own limits are back after the test).
  void limitRunTime(long seconds) {
    smtpTimeLimits().runSeconds = seconds;
    smtpTimeLimits().runSecondsPerMessage = 0;
  }

  // The sound cues played so far (file names).
  std::vector<std::string> played() const { return sound->played(); }

  std::shared_ptr<RecordingSoundOutput> sound = std::make_shared<RecordingSoundOutput>();
  RecordingMailSystem::Installed mail;
  std::vector<int> pauses;
  std::vector<std::string> notices;
  int dataPathChecks = 0;

 private:
  MailHooks savedHooks_;
  SmtpTimeLimits savedLimits_ = smtpTimeLimits();
};

}  // namespace vt::test
