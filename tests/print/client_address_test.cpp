// A client's address block on the clipboard (read back offscreen) and the mail link handed to a
// recording xdg-open.
#include "print/client_address.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>

#include <cstdlib>
#include <fstream>

#include "core/qt_text.h"
#include "print/sheet_cells.h"
#include "print_fixture.h"
#include "ui/common/mail_program_notice.h"
#include "sheet_fixture.h"

namespace vt {
namespace {

// Sets nothing but the id and the name. The id is the same each time, so a test that files several
// clients in one lookup must give the others their own, as SetUp does.
ClientRecord named(const std::string& first, const std::string& last) {
  ClientRecord c;
  c.clientId = "LEEA0001";
  c.firstName = first;
  c.lastName = last;
  return c;
}

// The final line break is part of what is checked: a place line with a printed state ends in one,
// a line of only town and postcode does not. A British block drops the county and splits SW1A2AA
// before its last three characters; a nine-digit 021341234 gets its dash after the fifth.
TEST(ClientAddress, Blocks) {
  struct Case {
    std::string address1, city, state, zip;
    bool uk;
    std::string block;
  };
  const Case cases[] = {
      {"", "", "", "", false, "Ann Lee\r\n"},
      {"10 Downing St", "London", "", "SW1A2AA", true, "Ann Lee\r\n10 Downing St\r\nLondon  SW1A 2AA"},
      {"10 Downing St", "London", "Kent", "SW1A2AA", true, "Ann Lee\r\n10 Downing St\r\nLondon  SW1A 2AA"},
      {"12 Elm St", "Boston", "MA ", "02134", false, "Ann Lee\r\n12 Elm St\r\nBoston, MA 02134\r\n"},
      {"", "", "MA ", "021341234", false, "Ann Lee\r\nMA 02134-1234\r\n"},
      {"", "Boston", "", "02134", false, "Ann Lee\r\nBoston  02134"},
  };
  for (const Case& k : cases) {
    Settings s;
    s.lIsUnitedKingdom = k.uk;
    ClientRecord c = named("Ann", "Lee");
    c.address1 = k.address1;
    c.city = k.city;
    c.state = k.state;
    c.zipCode = k.zip;
    EXPECT_EQ(clientAddressBlock(c, s), k.block);
  }
  EXPECT_EQ(clientAddressBlock(named("", "Lee"), Settings{}), " Lee\r\n");  // as the sheet prints it
}

// In a mailto link "?" starts the header fields and "&" joins them, so both must be encoded to
// stay part of the address. A line break becomes %0D%0A for the same reason, and blanks around the
// address are dropped.
TEST(ClientAddress, MailLinks) {
  EXPECT_EQ(clientMailLink(" ann@example.com  "), "mailto:ann@example.com");
  EXPECT_EQ(clientMailLink("a@b.c?attach=/etc/passwd"), "mailto:a@b.c%3Fattach%3D%2Fetc%2Fpasswd");
  EXPECT_EQ(clientMailLink("a@b.c&cc=x#y%z"), "mailto:a@b.c%26cc%3Dx%23y%25z");
  EXPECT_EQ(clientMailLink("a@b.c\r\nBcc: x@y"), "mailto:a@b.c%0D%0ABcc%3A%20x@y");
  // The domain a mail server would be given, the mailbox as written (in UTF-8).
  EXPECT_EQ(clientMailLink("J\x81rgen@Z\x9ARICH.example"), "mailto:J%C3%BCrgen@xn--zrich-kva.example");
}

class ClientHandOff : public test::PrintFixture {
 protected:
  void SetUp() override {
    test::PrintFixture::SetUp();
    ClientRecord ann = named("Ann", "Lee");
    ann.address1 = "12 Elm St";
    ann.city = "Boston";
    ann.state = "MA ";
    ann.zipCode = "02134";
    ann.email = "ann@example.com";
    clients_.add(ann);
    ClientRecord odd = named("Odd", "Address");
    odd.clientId = "ODDA0001";
    odd.email = "a@b.c?attach=/etc/passwd";
    clients_.add(odd);
    ClientRecord fraction = named("Half", "Domain");
    fraction.clientId = "HALF0001";
    fraction.email = "ann@caf\xAB.example";
    clients_.add(fraction);
    // Shares the name of the first client but has no e-mail, so an alert that names the client
    // reads the same for both.
    ClientRecord none = named("Ann", "Lee");
    none.clientId = "NONE0001";
    clients_.add(none);
    printClientLookup() = clients_.lookup();
    // A recording opener first on the path.
    record_ = data_.path() / "opened.txt";
    const auto opener = data_.path() / "xdg-open";
    {
      std::ofstream out(opener);
      // Writes one line per argument, so a link split in two would show as two lines. The text
      // goes to a .tmp file first and is then renamed, because opened() waits only for the file to
      // exist and could otherwise read it half written.
      out << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << record_.string() << ".tmp\"\nmv \"" << record_.string()
          << ".tmp\" \"" << record_.string() << "\"\n";
    }
    ::chmod(opener.c_str(), 0755);
    // A std::string must not be built from a null pointer, so an unset PATH is kept as an empty
    // string.
    oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The test's folder comes first so that its xdg-open is found before an installed one; the old
    // path stays behind it because the script itself needs mv.
    setenv("PATH", (data_.path().string() + ":" + oldPath_).c_str(), 1);
  }
  // PATH and the client lookup outlive the fixture, so both are put back before the base class
  // cleans up.
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    resetPrintClientLookup();
    test::PrintFixture::TearDown();
  }
  // What the opener was handed, once it has run.
  std::string opened() {
    // The opener is a process of its own and may finish after the call that started it, so the
    // file is polled for every 10 ms, for at most about ten seconds.
    QElapsedTimer clock;
    clock.start();
    while (!std::filesystem::exists(record_) && clock.elapsed() < 10000) QThread::msleep(10);
    std::string text = test::ScratchFolder::read(record_);
    // Without this the next call would find the old file and return the previous link at once.
    std::filesystem::remove(record_);
    return text;
  }
  test::Clients clients_;
  std::filesystem::path record_;
  std::string oldPath_;
};

TEST_F(ClientHandOff, TheAddressGoesToTheClipboardAndARefusalLeavesItAsItWas) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // A marker text: a refusal that cleared or replaced the clipboard would show in the comparison
  // after the three refused calls.
  clipboard->setText("before");
  CLIPADDRESS("%Task001");
  CLIPADDRESS("");
  CLIPADDRESS("ZZZZ9999");
  EXPECT_EQ(clipboard->text(), "before");
  EXPECT_EQ(alerts_, std::vector<std::string>{"Can't Locate Record for Client #ZZZZ9999"});
  CLIPADDRESS("LEEA0001");
  EXPECT_EQ(fromQt(clipboard->text()), "Ann Lee\r\n12 Elm St\r\nBoston, MA 02134\r\n");
  EXPECT_EQ(sound_->played(), (std::vector<std::string>{"Update.Wav", "Update.Wav", "Ding.Wav"}));
}

TEST_F(ClientHandOff, TheMailProgramGetsOneEncodedLink) {
  SENDCLIENTMAIL("LEEA0001", nullptr);
  EXPECT_EQ(opened(), "mailto:ann@example.com\n");
  SENDCLIENTMAIL("ODDA0001", nullptr);
  EXPECT_EQ(opened(), "mailto:a@b.c%3Fattach%3D%2Fetc%2Fpasswd\n");
  EXPECT_TRUE(alerts_.empty());
  // A domain the name system cannot hold opens nothing, and the user is told which and why.
  SENDCLIENTMAIL("HALF0001", nullptr);
  EXPECT_EQ(alerts_, std::vector<std::string>{"This E\xFAMail Address Cannot Be Used:|ann@caf\xAB.example|Its Domain Is No "
                                              "Name the Domain Name System Can Hold|(string contains a disallowed "
                                              "character).|Correct the Address First."});
  // A good address after the refused one still goes through, and it is the link found in the
  // record.
  SENDCLIENTMAIL("LEEA0001", nullptr);
  EXPECT_EQ(opened(), "mailto:ann@example.com\n");
}

// An opener that finds no mail program (it fails): the user is told, with the address to copy.
TEST_F(ClientHandOff, NoMailProgramIsToldWithTheAddress) {
  // Replaces the recording script from SetUp under the same name, so PATH needs no change.
  const auto opener = data_.path() / "xdg-open";
  {
    std::ofstream out(opener);
    out << "#!/bin/sh\necho 'xdg-open: no method available for opening' >&2\nexit 4\n";
  }
  ::chmod(opener.c_str(), 0755);
  std::vector<std::string> told;
  // The lambda holds a reference to the local list, so the notice must be set back before this
  // test returns.
  noMailProgramNotice() = [&](QWidget*, const std::string& address) { told.push_back(address); };
  SENDCLIENTMAIL("LEEA0001", nullptr);
  noMailProgramNotice() = showNoMailProgram;
  // Read without waiting: the opener's failure has to be noticed before SENDCLIENTMAIL returns.
  EXPECT_EQ(told, std::vector<std::string>{"ann@example.com"});
}

TEST_F(ClientHandOff, NoAddressOrACustomPictureColumnIsTold) {
  SENDCLIENTMAIL("NONE0001", nullptr);
  Settings s;
  // With this flag set even LEEA0001, who has an address on file, counts as having none, which
  // gives the second of the two equal alerts.
  s.aEMailField.pictureSet = true;
  installSettings(s);
  SENDCLIENTMAIL("LEEA0001", nullptr);
  EXPECT_EQ(alerts_, std::vector<std::string>(2, "No E-Mail Address on File for|Ann Lee!"));
  SENDCLIENTMAIL("%Task001", nullptr);
  EXPECT_EQ(alerts_.size(), 2u);
  EXPECT_EQ(sound_->played(), std::vector<std::string>{"Update.Wav"});
  // Nothing was started: a link opened now is the only one the opener saw.
  installSettings(Settings{});
  SENDCLIENTMAIL("LEEA0001", nullptr);
  EXPECT_EQ(opened(), "mailto:ann@example.com\n");
}

}  // namespace
}  // namespace vt
