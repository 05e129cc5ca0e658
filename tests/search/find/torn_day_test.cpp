// One day whose text cannot be read for good (Carl Diaz's, the day after tomorrow): every reader of
// days on the search side does its work over every other day and names that day, once, with
// Repair Databases as the cure.

#include <QElapsedTimer>
#include <QListWidget>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/run_context.h"
#include "app/services.h"
#include "core/xstring.h"
#include "damaged_memo.h"
#include "data/day_reading.h"
#include "data/table_trouble.h"
#include "find_fixture.h"
#include "gui_driver.h"
#include "pdf_text.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/widgets.h"
#include "search/find/client_appt_report.h"
#include "search/find/find_window.h"
#include "search/find/search_printout.h"
#include "search/find/search_state.h"

namespace vt::test {
namespace {

class TornDaySearch : public FindTest {
 protected:
  const Date today = Date::today();
  const Date tornDate = today + 2;
  uint32_t torn = 0;
  QWidget parent;

  void SetUp() override {
    FindTest::SetUp();
    s.aPersonList.push_back({"Carl Diaz", "DIAZ0000", "", 1});
    s.nSearchPrintMode = 1;
    apply();
    runState().cUserDirectory = folder.file("user").string();
    std::filesystem::create_directories(runState().cUserDirectory);
    appendClients(clients(), {{"SMTH0001", "John", "Smith"}, {"OTHR0001", "Olga", "Other"}, {"NONE0001", "Nina", "None"}});
    clients().setOrder(1);
    addDay("JANEDOE0", today - 1, day({entry(540, "SMTH0001")}));
    addDay("ROBROE00", today + 1, day({entry(600, "SMTH0001")}));
    // Olga's only booking from today on stands on the torn day.
    torn = addDay("DIAZ0000", tornDate, day({entry(720, "SMTH0001"), entry(750, "OTHR0001")}));
    addDay("JANEDOE0", today + 3, day({entry(660, "SMTH0001")}));
    damageMemoOf(schedule(), torn, "Schedule");
    searchState() = {};
    parent.resize(640, 480);
    parent.show();
  }
  void TearDown() override {
    searchState() = {};
    FindTest::TearDown();
  }

  // The hit texts the search lists for the days that can be read, latest first.
  std::vector<std::string> hitTexts() const {
    DateFormat format = dateFormat();
    format.century = false;
    return {searchHitText(today + 3, "JANEDOE0", format), searchHitText(today + 1, "ROBROE00", format),
            searchHitText(today - 1, "JANEDOE0", format)};
  }
  std::string tornDayName() const { return "The Schedule of Carl Diaz on " + DTOC(tornDate); }

  // A search of John Smith's appointments as the window runs it, on its own thread.
  FindAppointment& search(FindAppointment& worker) {
    worker.Start();
    worker.join();
    return worker;
  }
  static std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }
  // The text of what `print` prints (kept as `name` in the folder VT_SCREENSHOTS names, if set).
  std::string printed(const std::string& name, const std::function<void()>& print) {
    const auto pdf = folder.file(name);
    setenv("VT_PRINT_PDF", pdf.c_str(), 1);
    print();
    unsetenv("VT_PRINT_PDF");
    if (const char* keep = std::getenv("VT_SCREENSHOTS"))
      std::filesystem::copy_file(pdf, std::filesystem::path(keep) / name, std::filesystem::copy_options::overwrite_existing);
    return pdfText(pdf);
  }
  // The hit list of FINDAPPOINTMENTS, read once it shows and left with Esc; where none shows within
  // 20 seconds, the window is closed.
  std::vector<std::string> listed(const std::function<void()>& find) {
    std::vector<std::string> lines;
    const auto shown = [] { return findWindow() && findWindow()->oListBox && findWindow()->oListBox->isVisible(); };
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    whenReady([=] { return shown() || clock->elapsed() > 20000; }, [&, shown] {
      if (!shown()) {
        if (findWindow()) findWindow()->oWindow->close();
        return;
      }
      QListWidget* list = findWindow()->oListBox;
      for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
      pressKey(findWindow()->oWindow, key::kEsc);
      // From the client list the window comes back to it: Esc again leaves it.
      whenReady([] { return !findWindow() || !findWindow()->oListBox; }, [] {
        if (findWindow()) pressKey(findWindow()->oWindow, key::kEsc);
      });
    });
    find();
    return lines;
  }
  // The text with every run of blanks and line ends one blank, and the boxes' line breaks blanks.
  static std::string squeezed(std::string text) {
    std::replace(text.begin(), text.end(), '|', ' ');
    std::string out;
    for (const char c : withBoxLiterals(text))
      if (!std::isspace(static_cast<unsigned char>(c))) out += c;
      else if (!out.empty() && out.back() != ' ') out += ' ';
    return out;
  }
};

TEST_F(TornDaySearch, EachReaderDoesItsWorkOverTheOtherDaysAndNamesTheDayOnce) {
  const std::string repair = std::string(kRepairDatabasesLine);
  struct Outcome {
    std::string work;  // what the reader did over the other days
    std::string told;  // every word it gave the user (boxes, a sheet)
  };
  struct Case {
    const char* what;
    std::function<Outcome()> run;
    std::vector<std::string> done;     // found in the work
    std::vector<std::string> notDone;  // not in the work
    int named;                         // how often the day is named in what is told
  };
  const std::vector<std::string> hits = hitTexts();
  const Case cases[] = {
      {"the search",
       [&] {
         FindAppointment worker("SMTH0001", {});
         search(worker);
         std::string days;
         for (const UnreadableDay& d : worker.unreadable()) days += unreadableDayName(d) + "\n";
         return Outcome{joined([&] {
                          std::vector<std::string> texts;
                          for (const SearchHit& h : worker.hits()) texts.push_back(h.text);
                          return texts;
                        }()) + worker.failure(),
                        days + repair};
       },
       {joined(hits)},
       {"Could Not"},
       1},
      {"Find from the client list",
       [&] {
         whenModal([](QWidget* modal) {
           for (int k : {'s', 'm', 'i'}) pressKey(modal, k);
           pressKey(modal, key::kEnter);
         });
         const std::string work = joined(listed([&] { FINDAPPOINTMENTS(&parent); }));
         return Outcome{work, joined(alerts)};
       },
       {joined(hits)},
       {"C. Diaz"},
       1},
      {"the slot menu's Find",
       [&] {
         const std::string work = joined(listed([&] { FINDAPPOINTMENTS(&parent, "SMTH0001"); }));
         return Outcome{work, joined(alerts)};
       },
       {joined(hits)},
       {"C. Diaz"},
       1},
      {"the printed hits",
       [&] {
         FindAppointment worker("SMTH0001", {});
         search(worker);
         SearchState& state = searchState();
         state.searchedCode = "SMTH0001";
         state.searchedName = "John Smith";
         state.hits = worker.takeHits();
         state.unreadable = worker.takeUnreadable();
         const std::string sheet = printed("hits_beside_a_torn_day.pdf", [] { PRINTSEARCHRESULTS(); });
         return Outcome{sheet, sheet + joined(alerts)};
       },
       {"Appointments for John Smith", "9:00am", "10:00am", "11:00am", "Rob Roe", "Jane Doe"},
       {"12:00pm"},
       1},
      {"the printed hits, a hit's day torn since the search",
       [&] {
         SearchState& state = searchState();
         state.searchedCode = "SMTH0001";
         state.searchedName = "John Smith";
         state.hits = {{today + 3, "JANEDOE0", hits[0], false, 4},
                       {tornDate, "DIAZ0000", "", false, torn},
                       {today + 1, "ROBROE00", hits[1], false, 2}};
         const std::string sheet = printed("hits_with_a_day_torn_since.pdf", [] { PRINTSEARCHRESULTS(); });
         return Outcome{sheet, sheet + joined(alerts)};
       },
       {"10:00am", "11:00am", "Rob Roe", "Jane Doe"},
       {"9:00am", "12:00pm"},
       2},
      {"the report of clients without future appointments",
       [&] {
         const std::string sheet = printed("report_beside_a_torn_day.pdf", [] { CLIENTAPPTREPORT(); });
         return Outcome{sheet, sheet + joined(alerts)};
       },
       {"Clients Without Future Appointments", "None, Nina", "Other, Olga"},
       {"Smith, John", "Every Client"},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    alerts.clear();
    Outcome out;
    try {
      out = c.run();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "stopped: " << e.what();
      continue;
    }
    for (const std::string& done : c.done) EXPECT_NE(out.work.find(done), std::string::npos) << done << "\n" << out.work;
    for (const std::string& not_ : c.notDone) EXPECT_EQ(out.work.find(not_), std::string::npos) << not_ << "\n" << out.work;
    const std::string told = squeezed(out.told);
    size_t named = 0;
    for (size_t at = told.find(tornDayName()); at != std::string::npos; at = told.find(tornDayName(), at + 1)) ++named;
    EXPECT_EQ(named, size_t(c.named)) << out.told;
    EXPECT_NE(told.find(repair), std::string::npos) << out.told;
    EXPECT_EQ(out.told.find("VTLData.FPT"), std::string::npos) << "engine words: " << out.told;
  }
}

}  // namespace
}  // namespace vt::test
