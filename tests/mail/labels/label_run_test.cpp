// The mailing-label run over a real client table: the sorted copy and its index, the restart
// advance, the label record table read back by python3-dbf, and the run's window driven by keys
// and buttons, printing on the recording surface.
#include "mail/labels/label_run.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <sys/stat.h>
#include <algorithm>
#include <filesystem>

#include "../../data/data_fixture.h"
#include "../../platform/gui/testing/gui_driver.h"
#include "app/prefs.h"
#include "core/xstring.h"
#include "data/client_exchange.h"
#include "mail/labels/label_prints.h"
#include "mail/labels/label_run_tables.h"
#include "platform/gui/keys.h"
#include "platform/gui/widgets.h"
#include "platform/print/recording_surface.h"
#include "print/print_job.h"
#include "ui/common/notices.h"

namespace vt::labels {
namespace {

// A recording surface that calls `onLabel` when it is asked to draw the first line of label n + 1
// (the run has printed n), so that a test can act in the middle of a run.
class WatchedSurface : public RecordingSurface {
 public:
  std::function<void(int printed)> onLabel;

 protected:
  void paintText(PrintPoint at, std::string_view text) override {
    if (onLabel && labelRun() && labelRun()->printed != seen_) {
      seen_ = labelRun()->printed;
      onLabel(seen_);
    }
    RecordingSurface::paintText(at, text);
  }

 private:
  int seen_ = -1;
};

struct Person {
  std::string first, last, zip;
};

class LabelRun : public test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    std::filesystem::create_directories(folder.path() / "User");
    runState().cUserDirectory = (folder.path() / "User").string();
    prefs().UseDefaultPrinter = true;
    resetPrintSeams();
    printSeams().openSurface = [this](bool, bool) {
      surface = std::make_shared<WatchedSurface>();
      return surface;
    };
    labelRunPause() = [](int) {};
    // 46 clients; the third is retired. Some have no last name, two are the same person, the
    // postal codes repeat their first five characters.
    const char* lasts[] = {"Smith", "Brown", "", "Adams", "smith", "O'Neil", "Young"};
    const char* zips[] = {"62701", "10001", "62701-1234", "90210"};
    for (int i = 0; i < 44; ++i)
      people.push_back({"F" + std::to_string(100 + i), lasts[i % 7], zips[i % 4]});
    people.push_back({"Same", "Dup", "10001"});
    people.push_back({"Same", "Dup", "10001"});
    tables::WorkArea& c = dataTables().select("Clients");
    for (size_t i = 0; i < people.size(); ++i) {
      ASSERT_TRUE(c.appendBlank());
      c.put("ClientID", tables::Value("C" + std::to_string(i + 1)));
      c.put("FirstName", tables::Value(people[i].first));
      c.put("LastName", tables::Value(people[i].last));
      c.put("Address1", tables::Value("1 Main St"));
      c.put("City", tables::Value("Springfield"));
      c.put("State", tables::Value("IL"));
      c.put("ZipCode", tables::Value(people[i].zip));
      if (i == 2) c.deleteRecord();
      c.unlock();
    }
  }
  void TearDown() override {
    labelClientLookup() = [] { return false; };
    labelRunPause() = [](int hundredths) { pauseWithoutInput(hundredths); };
    resetPrintSeams();
    DataFolderTest::TearDown();
  }

  // The client record numbers (1-based) in the order a sort gives them, ties in table order.
  std::vector<uint32_t> expectedOrder(int sortOrder) const {
    std::vector<uint32_t> order;
    for (uint32_t r = 1; r <= people.size(); ++r)
      if (r != 3) order.push_back(r);
    auto key = [&](uint32_t r) {
      const Person& p = people[r - 1];
      return sortOrder == kSortByZipCode ? PadR(Left(p.zip, 5), 5) + LABELINDEX(p.first, p.last, 19)
                                         : LABELINDEX(p.first, p.last, 24);
    };
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
    return order;
  }
  static std::vector<uint32_t> copyOrder(tables::WorkArea& copy) {
    std::vector<uint32_t> order;
    for (copy.goTop(); !copy.eof(); copy.skip()) order.push_back(uint32_t(copy.get(kClientRecordField).number()));
    return order;
  }
  LabelWorkFiles files() const { return labelWorkFiles(runState().cUserDirectory); }
  // The name lines drawn (every label here has one), in print order.
  std::vector<std::string> nameLines() const {
    std::vector<std::string> names;
    for (const std::string& op : surface->operations())
      if (op.rfind("text ", 0) == 0 && op.find("\"1 Main St\"") == std::string::npos &&
          op.find("\"Springfield") == std::string::npos)
        names.push_back(op);
    return names;
  }
  int pages() const {
    const auto& ops = surface->operations();
    return 1 + int(std::count(ops.begin(), ops.end(), "page"));
  }
  int labelsDrawn() const {
    int n = 0;
    for (const std::string& t : surface->texts()) n += t.find("Springfield, IL") == 0;
    return n;
  }
  // The label record table as python3-dbf reads it: field specs, then one name a line.
  std::string readLabels() const {
    return test::runPython("import dbf; t=dbf.Table(\"" + files().labels.string() +
                           "\"); t.open(); print(t.structure()); print(len(t), sum(1 for r in t if dbf.is_deleted(r))); "
                           "[print(r.name.strip()) for r in t]");
  }
  // What every way out of a run that got past its questions leaves: the sorted copy gone, the
  // threads started again once, the tables open again, the label table closed, no window left.
  void expectRunEnded(int startsBefore) const {
    EXPECT_FALSE(std::filesystem::exists(files().copy));
    EXPECT_FALSE(std::filesystem::exists(files().copyIndex));
    EXPECT_EQ(autoExchangeStarts(), startsBefore + 1);
    EXPECT_NE(dataTables().find("Clients"), nullptr);
    EXPECT_EQ(dataTables().find(kLabelTableAlias), nullptr);
    EXPECT_EQ(labelRun(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
  // Runs PRINTMAILINGLABELS answering its questions with keys.
  void runWithKeys(std::vector<int> keys) {
    test::whenModal([keys](QWidget* box) {
      for (int k : keys) test::pressKey(box, k);
    });
    PRINTMAILINGLABELS();
  }

  std::vector<Person> people;
  std::shared_ptr<WatchedSurface> surface;
};

TEST_F(LabelRun, TheSortedCopyOrdersTheShownClientsAndLeadsBackToThem) {
  tables::WorkArea& clients = dataTables().select("Clients");
  clients.goTo(7);
  const size_t order = clients.orderNumber();
  int steps = 0;
  for (int sort : {kSortByName, kSortByZipCode}) {
    auto copy = makeSortedCopy(clients, files(), sort, [&steps] { ++steps; });
    EXPECT_EQ(copyOrder(*copy), expectedOrder(sort)) << "sort " << sort;
    EXPECT_EQ(copy->fieldCount(), 10u);
    EXPECT_EQ(copy->field(0).name, "FIRSTNAME");
    EXPECT_EQ(copy->field(8).name, "SPOUSELN");
    copy.reset();
  }
  EXPECT_EQ(steps, 2 * 45);  // the retired client is not visited
  EXPECT_EQ(clients.recNo(), 7u);
  EXPECT_EQ(clients.orderNumber(), order);
  {
    // By name: a client without a last name sorts under the first name; the twins keep table order.
    auto copy = makeSortedCopy(clients, files(), kSortByName);
    const std::vector<uint32_t> byName = copyOrder(*copy);
    EXPECT_EQ(byName.front(), 4u);  // ADAMS,F103
    const auto twin = std::find(byName.begin(), byName.end(), 45u);
    ASSERT_NE(twin, byName.end());
    EXPECT_EQ(*(twin + 1), 46u);
    // A restart at the client whose label is the 45th: sheet 2, the copy on that client.
    const uint32_t at45 = byName[44];
    EXPECT_EQ(advanceToRestart(*copy, at45), 2);
    EXPECT_EQ(copy->get(kClientRecordField).number(), at45);
    EXPECT_EQ(advanceToRestart(*copy, byName[29]), 1);
    EXPECT_EQ(advanceToRestart(*copy, byName[30]), 2);
    // The retired client has no copy: the advance ends at the copy's end.
    advanceToRestart(*copy, 3);
    EXPECT_TRUE(copy->eof());
  }
  removeSortedCopy(files());
  EXPECT_FALSE(std::filesystem::exists(files().copy));
  EXPECT_FALSE(std::filesystem::exists(files().copyIndex));
}

TEST_F(LabelRun, PrintAllByNameFillsTwoSheetsAndKeepsTheLabelRecords) {
  const int starts = autoExchangeStarts();
  const int stops = autoExchangeStops();
  const char* shots = std::getenv("VT_SCREENSHOTS");
  // The work tables in the user's own folder are the user's alone, whatever the umask.
  const mode_t umaskWas = ::umask(022);
  const auto modeOf = [](const std::filesystem::path& file) {
    struct stat st {};
    char text[8];
    std::snprintf(text, sizeof text, "%o", ::stat(file.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u);
    return std::string(text);
  };
  std::vector<std::string> workModes;
  printSeams().openSurface = [this, shots, &workModes, modeOf](bool, bool) {
    surface = std::make_shared<WatchedSurface>();
    surface->onLabel = [this, shots, &workModes, modeOf](int printed) {
      if (shots && printed == 33) labelRun()->oDialog->grab().save(QString(shots) + "/label-run-printing.png");
      if (printed == 1) workModes = {modeOf(files().labels), modeOf(files().copy), modeOf(files().copyIndex)};
    };
    return surface;
  };
  test::whenModal([shots](QWidget* box) {
    if (shots) box->grab().save(QString(shots) + "/label-run-question.png");
    test::pressKey(box, 'a');
    test::pressKey(box, 'L');
  });
  PRINTMAILINGLABELS();
  ASSERT_TRUE(surface);
  EXPECT_EQ(labelsDrawn(), 45);
  EXPECT_EQ(pages(), 2);
  // Column by column: the 11th label tops column 2, the 21st column 3, the 31st column 1 of page 2.
  const std::vector<std::string> names = nameLines();
  ASSERT_GE(names.size(), 31u);
  const int top = labelTop(surface->paperSizes(), settings());
  const std::vector<uint32_t> byName = expectedOrder(kSortByName);
  const auto label = [&](size_t k) {
    const Person& p = people[byName[k] - 1];
    return Trim(p.first) + " " + Trim(p.last);
  };
  EXPECT_EQ(names[0], "text 20 " + std::to_string(top - 22) + " \"" + label(0) + "\"");
  EXPECT_EQ(names[10], "text 720 " + std::to_string(top - 22) + " \"" + label(10) + "\"");
  EXPECT_EQ(names[20], "text 1420 " + std::to_string(top - 22) + " \"" + label(20) + "\"");
  EXPECT_EQ(names[30], "text 20 " + std::to_string(top - 22) + " \"" + label(30) + "\"");
  const auto& ops = surface->operations();
  const auto page = std::find(ops.begin(), ops.end(), "page");
  EXPECT_EQ(std::count_if(ops.begin(), page, [](const std::string& o) { return o.find("Springfield") != std::string::npos; }), 30);

  // The label records stay, four text fields of 80, one per label in print order; the copy is gone.
  const std::string read = readLabels();
  EXPECT_NE(read.find("name C(80)"), std::string::npos) << read;
  EXPECT_NE(read.find("citystzip C(80)"), std::string::npos) << read;
  EXPECT_NE(read.find("\n45 0\n" + label(0) + "\n" + label(1) + "\n"), std::string::npos) << read;
  EXPECT_EQ(autoExchangeStops(), stops + 1);
  expectRunEnded(starts);
  ::umask(umaskWas);
  EXPECT_EQ(workModes, (std::vector<std::string>{"600", "600", "600"}));
  EXPECT_EQ(modeOf(files().labels), "600");
}

TEST_F(LabelRun, EscapeOrCancelAtAQuestionClosesTheJobWithoutAPage) {
  const int stops = autoExchangeStops();
  const auto message = [] { return labelRun() ? staticText(labelRun()->oMessage) : std::string(); };
  const auto box = [] { return QApplication::activeModalWidget(); };
  bool lookedUp = false;
  labelClientLookup() = [&lookedUp] {
    lookedUp = true;
    return false;  // the look-up cancelled: the first question stays
  };
  std::vector<std::string> seen;
  const std::vector<std::vector<std::function<void()>>> runs = {
      {[&] { test::pressKey(box(), key::kEsc); }},
      {[&] { test::pressKey(box(), 'x'); },
       [&] {
         seen.push_back(message());
         test::pressKey(box(), 'r');
       },
       [&] {
         seen.push_back(message());
         test::pressKey(box(), 'A');
       },
       [&] {
         seen.push_back(message());
         test::pressKey(box(), 'q');
       },
       [&] {
         seen.push_back(message());
         test::pressKey(box(), key::kEsc);
       }},
      {[&] { test::clickButton(box(), "Cancel"); }},
  };
  for (const auto& steps : runs) {
    surface.reset();
    test::inSteps([&] { return labelRun() && box(); }, steps);
    PRINTMAILINGLABELS();
    ASSERT_TRUE(surface);
    EXPECT_TRUE(surface->texts().empty());
    EXPECT_EQ(surface->operations().back(), "discard");
    EXPECT_EQ(labelRun(), nullptr);
  }
  EXPECT_TRUE(lookedUp);
  EXPECT_EQ(seen, (std::vector<std::string>{"Print All Client Mailing Labels?", "Print All Client Mailing Labels?",
                                            "How Do You Want to Sort the Labels?", "How Do You Want to Sort the Labels?"}));
  EXPECT_EQ(autoExchangeStops(), stops);
  EXPECT_FALSE(std::filesystem::exists(files().labels));
}

TEST_F(LabelRun, ARestartByZipCodePrintsTheChosenClientFirstOnItsSheetNumber) {
  const std::vector<uint32_t> byZip = expectedOrder(kSortByZipCode);
  const uint32_t chosen = byZip[44];  // its label would be the 45th
  labelClientLookup() = [chosen] {
    dataTables().select("Clients").goTo(chosen);
    return true;
  };
  std::string sheetShown;
  surface.reset();
  test::whenModal([](QWidget* box) {
    test::pressKey(box, 'R');
    test::pressKey(box, 'z');
  });
  printSeams().openSurface = [this, &sheetShown](bool, bool) {
    surface = std::make_shared<WatchedSurface>();
    surface->onLabel = [&sheetShown](int) { sheetShown = staticText(labelRun()->oSheet); };
    return surface;
  };
  PRINTMAILINGLABELS();
  ASSERT_TRUE(surface);
  EXPECT_EQ(labelsDrawn(), 1);
  EXPECT_EQ(sheetShown, "2");
  const Person& p = people[chosen - 1];
  const int top = labelTop(surface->paperSizes(), settings());
  ASSERT_FALSE(nameLines().empty());
  EXPECT_EQ(nameLines()[0], "text 20 " + std::to_string(top - 22) + " \"" + p.first + " " + p.last + "\"");
}

TEST_F(LabelRun, SuspendHoldsTheLabelsResumeGoesOnAndCancelKeepsWhatWasPrinted) {
  int heldAt = -1;
  int printedWhileHeld = -1;
  printSeams().openSurface = [&](bool, bool) {
    surface = std::make_shared<WatchedSurface>();
    surface->onLabel = [&](int printed) {
      LabelRunState* run = labelRun();
      if (printed == 3) {
        run->oButtons[0]->click();  // Suspend
        EXPECT_TRUE(run->IsSuspended);
        EXPECT_EQ(staticText(run->oMessage), "Printing Temporarily Suspended!");
        EXPECT_EQ(buttonText(run->oButtons[0]), "Resume");
        heldAt = printed;
        // While suspended, events come and go and no label is printed.
        test::whenReady([run] { return run->IsSuspended; }, [run, &printedWhileHeld] {
          QWidget* box = QApplication::activeModalWidget();
          test::pressKey(box, 'x');
          test::inSteps([] { return true; }, {[box] { test::pressKey(box, 'y'); },
                                              [run, &printedWhileHeld] {
                                                printedWhileHeld = run->printed;
                                                run->oButtons[0]->click();  // Resume
                                              }});
        });
      }
      if (printed == 12) run->oButtons[2]->click();  // Cancel
    };
    return surface;
  };
  runWithKeys({'a', 'l'});
  ASSERT_TRUE(surface);
  EXPECT_EQ(heldAt, 3);
  EXPECT_EQ(printedWhileHeld, 4);  // the fourth label was being drawn when Suspend came
  EXPECT_EQ(labelsDrawn(), 13);    // Cancel came while the 13th was drawn: the loop ends after it
  const std::string read = readLabels();
  EXPECT_NE(read.find("\n13 0\n"), std::string::npos) << read;
  EXPECT_FALSE(std::filesystem::exists(files().copy));
  EXPECT_EQ(labelRun(), nullptr);
}

TEST_F(LabelRun, APrinterErrorStillEndsTheRunCleanly) {
  const int starts = autoExchangeStarts();
  printSeams().openSurface = [this](bool, bool) {
    surface = std::make_shared<WatchedSurface>();
    surface->onLabel = [](int printed) {
      if (printed == 5) throw std::runtime_error("The printer is out of paper");
    };
    return surface;
  };
  test::whenModal([](QWidget* box) {
    test::pressKey(box, 'a');
    test::pressKey(box, 'z');
  });
  EXPECT_THROW(PRINTMAILINGLABELS(), std::runtime_error);
  ASSERT_TRUE(surface);
  EXPECT_EQ(surface->operations().back(), "end");  // the job was closed
  EXPECT_EQ(labelsDrawn(), 5);
  expectRunEnded(starts);
}

TEST_F(LabelRun, AllClientsRetiredGivesAnEmptyJobAndAnEmptyLabelTable) {
  tables::WorkArea& c = dataTables().select("Clients");
  for (uint32_t r = 1; r <= c.recCount(); ++r) {
    c.goTo(r);
    ASSERT_TRUE(c.rlock());
    c.deleteRecord();
    c.unlock();
  }
  runWithKeys({'a', 'z'});
  ASSERT_TRUE(surface);
  EXPECT_TRUE(surface->texts().empty());
  EXPECT_EQ(surface->operations().back(), "end");
  const std::string read = readLabels();
  EXPECT_NE(read.find("\n0 0\n"), std::string::npos) << read;
  EXPECT_FALSE(std::filesystem::exists(files().copy));
}

}  // namespace
}  // namespace vt::labels
