// The birthday merge file written from a real client table and read back with Python's csv module.
#include "mail/labels/birthday_file.h"

#include <QLocale>
#include <map>
#include <fstream>

#include "../../data/data_fixture.h"
#include "app/prefs.h"
#include "data/background_threads.h"
#include "mail/labels/label_prints.h"
#include "ui/common/notices.h"

namespace vt::labels {
namespace {

class BirthdayFile : public test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    birthdayPause() = [](int) {};
  }
  void TearDown() override {
    birthdayPause() = [](int hundredths) { pauseWithoutInput(hundredths); };
    DataFolderTest::TearDown();
  }
  void add(const char* first, const char* last, Date dob, const char* spouseFirst = "", const char* spouseLast = "",
           Date spouseDob = {}) {
    tables::WorkArea& c = dataTables().select("Clients");
    ASSERT_TRUE(c.appendBlank());
    c.put("FirstName", tables::Value(std::string(first)));
    c.put("LastName", tables::Value(std::string(last)));
    c.put("SpouseFN", tables::Value(std::string(spouseFirst)));
    c.put("SpouseLN", tables::Value(std::string(spouseLast)));
    c.put("City", tables::Value(std::string("Springfield")));
    c.put("DOB", tables::Value(dob));
    c.put("SpouseDOB", tables::Value(spouseDob));
    c.unlock();
  }
  std::string readBack(const std::filesystem::path& p) {
    return test::runPython(
        "import csv,json; f=open(\"" + p.string() +
        "\", newline=\"\", encoding=\"utf-8\"); print(json.dumps([r for r in csv.reader(f, delimiter=\"\\t\")]))");
  }
};

TEST_F(BirthdayFile, DecemberListsJanuaryClientsAndSpouses) {
  EXPECT_EQ(birthdayMonth(Date::fromYmd(2026, 12, 12)), 1);
  EXPECT_EQ(birthdayMonthName(1) + " Birthday File", "January Birthday File");
  add("Mary Ann", "Brown", Date::fromYmd(1962, 1, 5), "Tom", "", Date::fromYmd(1960, 1, 20));
  add("Al", "Gone", Date());
  add("", "Lone", Date::fromYmd(1970, 2, 1), "Zo\x89", "Keller", Date::fromYmd(1971, 1, 31));
  const auto file = folder.path() / "January Birthday File.Txt";
  const int starts = autoExchangeStarts();
  int steps = 0;
  ASSERT_TRUE(writeBirthdayFile(file, 1, [&] { ++steps; }));
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(autoExchangeStarts(), starts + 1);
  const std::string rows = readBack(file);
  EXPECT_NE(rows.find("[\"Full_Name\", \"First_Name\", \"Last_Name\", \"Address_1\", \"Address_2\", \"City\", "
                      "\"State\", \"Zipcode\", \"BirthDate\", \"DayOfMonth\", \"BirthYear\", \"DayOfWeek\"]"),
            std::string::npos)
      << rows;
  EXPECT_NE(rows.find("[\"Mary Ann Brown\", \"Mary\", \"Brown\", \"\", \"\", \"Springfield\", \"\", \"\", \"01/05/1962"
                      "\", \"5\""),
            std::string::npos)
      << rows;
  EXPECT_NE(rows.find("\"5\", \"1962\", \"Friday\"]"), std::string::npos) << rows;
  EXPECT_NE(rows.find("[\"Tom Brown\", \"Tom\", \"Brown\""), std::string::npos) << rows;
  EXPECT_LT(rows.find("Mary Ann Brown"), rows.find("Tom Brown"));
  EXPECT_NE(rows.find("[\"Zo\\u00eb Keller\""), std::string::npos) << rows;  // UTF-8 on disk
  EXPECT_EQ(rows.find("Gone"), std::string::npos);
  EXPECT_EQ(rows.find("Lone\""), std::string::npos);
  EXPECT_NE(test::ScratchFolder::read(file).find("DayOfWeek\r\n"), std::string::npos);
  ASSERT_NE(dataTables().find("Clients"), nullptr);  // the tables are open again
}

TEST_F(BirthdayFile, HeaderOnlyWhenNobodyMatchesAndAMissingFolderTouchesNothing) {
  add("Al", "Smith", Date::fromYmd(1980, 6, 1));
  const auto file = folder.path() / "out.Txt";
  ASSERT_TRUE(writeBirthdayFile(file, 1));
  EXPECT_EQ(test::ScratchFolder::read(file),
            "Full_Name\tFirst_Name\tLast_Name\tAddress_1\tAddress_2\tCity\tState\tZipcode\tBirthDate\tDayOfMonth\t"
            "BirthYear\tDayOfWeek\r\n");
  const int stops = autoExchangeStops();
  EXPECT_FALSE(writeBirthdayFile(folder.path() / "missing" / "x.Txt", 1));
  EXPECT_EQ(autoExchangeStops(), stops);
}

}  // namespace
}  // namespace vt::labels

#include "mail/labels/label_prints.h"
#include "platform/print/recording_surface.h"
#include "print/print_job.h"

namespace vt::labels {
namespace {

class ClientLabelSheet : public test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    prefs().UseDefaultPrinter = true;
    resetPrintSeams();
    printSeams().openSurface = [this](bool, bool) {
      surfaces.push_back(std::make_shared<RecordingSurface>());
      return surfaces.back();
    };
  }
  void TearDown() override {
    resetPrintSeams();
    labelClientLookup() = [] { return false; };
    DataFolderTest::TearDown();
  }
  std::vector<std::shared_ptr<RecordingSurface>> surfaces;
};

TEST_F(ClientLabelSheet, ThirtyLabelsOfTheChosenClientOnOnePage) {
  tables::WorkArea& c = dataTables().select("Clients");
  ASSERT_TRUE(c.appendBlank());
  c.put("FirstName", tables::Value(std::string("John")));
  c.put("LastName", tables::Value(std::string("Smith")));
  c.put("City", tables::Value(std::string("Springfield")));
  c.unlock();
  const int stops = autoExchangeStops(), starts = autoExchangeStarts();
  labelClientLookup() = [] { return false; };
  PRINTONECLIENTLABEL();
  EXPECT_TRUE(surfaces.empty());
  EXPECT_EQ(autoExchangeStarts(), starts + 1);

  labelClientLookup() = [] {
    dataTables().select("Clients").goTop();
    return true;
  };
  PRINTONECLIENTLABEL();
  ASSERT_EQ(surfaces.size(), 1u);
  const auto texts = surfaces[0]->texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "John Smith"), 30);
  const auto& ops = surfaces[0]->operations();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "page"), 0);
  EXPECT_EQ(autoExchangeStops(), stops + 2);
  EXPECT_EQ(autoExchangeStarts(), starts + 2);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "VTLabels.DBF"));
}

}  // namespace
}  // namespace vt::labels

#include <QApplication>
#include <QShowEvent>

#include "platform/gui/file_dialogs.h"
#include "platform/gui/widgets.h"
#include "platform/os/sound_output.h"
#include "ui/common/sound_cues.h"
#include "ui/common/progress_bar.h"

namespace vt::labels {
namespace {

// The birthday window as it was when it showed and when "Done!" was on it.
struct WindowSeen {
  std::string title, text;
  bool closeBox = true, fixed = false, modal = false;
  Pos framePos;
  Size frameSize;
  double minimum = 0, maximum = 0, counter = 0;
  int pictureNumber = 0;
};

class BirthdayWindowWatch : public QObject {
 public:
  BirthdayWindowWatch() { qApp->installEventFilter(this); }
  ~BirthdayWindowWatch() override { qApp->removeEventFilter(this); }
  static WindowSeen look(const char* picture = "birthday_file_done.png") {
    WindowSeen seen;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() != "BirthdayFileWindow" || !w->isVisible()) continue;
      auto* box = static_cast<Dialog*>(w);
      seen.title = box->title();
      seen.text = staticText(w->findChild<QWidget*>("BirthdayFileMessage"));
      seen.closeBox = w->windowFlags().testFlag(Qt::WindowCloseButtonHint);
      seen.fixed = w->minimumSize() == w->maximumSize();
      seen.modal = w->windowModality() == Qt::ApplicationModal;
      const auto* bar = w->findChild<ProgressBar*>("BirthdayFileProgress");
      seen.framePos = currentPos(bar);
      seen.frameSize = currentSize(bar);
      seen.minimum = bar->minimum();
      seen.maximum = bar->maximum();
      seen.counter = bar->counter();
      for (QWidget* c : w->findChildren<QWidget*>())
        if (c->property("vtPicture").toInt()) seen.pictureNumber = c->property("vtPicture").toInt();
      if (const char* dir = std::getenv("VT_SCREENSHOTS")) w->grab().save(QString(dir) + "/" + picture);
    }
    return seen;
  }
  std::vector<WindowSeen> shown;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && o->objectName() == "BirthdayFileWindow") shown.push_back(look("birthday_file_start.png"));
    return false;
  }
};

TEST_F(BirthdayFile, TheRunOffersTheMonthsFileAndShowsItsProgressUntilDone) {
  add("Al", "Smith", Date::today().addMonths(1));
  add("Bo", "Jones", Date::fromYmd(1970, Date::today().month(), 1));
  const std::string month = birthdayMonthName(birthdayMonth(Date::today()));
  std::string offered;
  const auto target = folder.path() / (month + " Birthday File.Txt");
  saveFileDialogAnswer() = [&](const SaveFileRequest&) {
    offered = saveFileDialogDefaultName();
    return std::optional<std::filesystem::path>(target.parent_path() / offered);
  };
  auto sound = std::make_shared<RecordingSoundOutput>();
  setSoundOutput(sound);
  prefs().Play_Sounds = true;
  BirthdayWindowWatch watch;
  std::vector<int> pauses;
  std::vector<WindowSeen> done;
  birthdayPause() = [&](int hundredths) {
    pauses.push_back(hundredths);
    done.push_back(BirthdayWindowWatch::look());
  };
  BIRTHDAYREMINDERS();
  saveFileDialogAnswer() = nullptr;
  EXPECT_EQ(offered, month + " Birthday File");
  EXPECT_NE(test::ScratchFolder::read(target).find("Al Smith\tAl\tSmith"), std::string::npos);

  ASSERT_EQ(watch.shown.size(), 1u);
  const WindowSeen& first = watch.shown[0];
  const std::string title = "  Generate a Client Birthday Merge File for " + month + "...";
  EXPECT_EQ(first.title, title);
  EXPECT_EQ(first.text, "  Generating Birthday File for " + month + "...");
  EXPECT_FALSE(first.closeBox);
  EXPECT_TRUE(first.fixed);
  EXPECT_TRUE(first.modal);
  EXPECT_EQ(first.pictureNumber, 3012);
  EXPECT_EQ(first.minimum, 1);
  EXPECT_EQ(first.maximum, 2);
  EXPECT_EQ(first.counter, 1);
  // 120, 25 from the lower left of the drawing area: 240 x 17.
  EXPECT_EQ(first.framePos, (Pos{120, 25}));
  EXPECT_EQ(first.frameSize, (Size{240, 17}));

  EXPECT_EQ(pauses, (std::vector<int>{300}));
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].text, "Done!");
  EXPECT_GE(done[0].counter, done[0].maximum);
  setSoundOutput(nullptr);
  const auto played = sound->played();
  EXPECT_EQ(std::count(played.begin(), played.end(), "Ding.Wav"), 1);
  EXPECT_TRUE(BirthdayWindowWatch::look().title.empty()) << "the window is gone";
}

TEST_F(BirthdayFile, TheMenuActionAsksBeforeOverwritingAndTellsAFileItCannotCreate) {
  add("Al", "Smith", Date::today().addMonths(1));
  std::vector<std::string> questions;
  bool answer = false;
  commonServices().isConfirmed = [&](const ConfirmRequest& r) {
    questions.push_back(r.text + "/" + r.wave);
    return answer;
  };
  std::vector<std::string> titles;
  std::filesystem::path target = folder.path() / "kept.Txt";
  saveFileDialogAnswer() = [&](const SaveFileRequest& r) {
    titles.push_back(r.title);
    return std::optional<std::filesystem::path>(target);
  };
  std::ofstream(target) << "old";
  BIRTHDAYREMINDERS();
  EXPECT_EQ(questions, (std::vector<std::string>{"Overwrite Existing File?/Ahew.Wav"}));
  EXPECT_EQ(test::ScratchFolder::read(target), "old");
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0], "  Generate a Client Birthday Merge File for " + birthdayMonthName(birthdayMonth(Date::today())) + "...");
  answer = true;
  BIRTHDAYREMINDERS();
  EXPECT_NE(test::ScratchFolder::read(target).find("Al Smith\tAl\tSmith"), std::string::npos);

  target = folder.path() / "missing" / "x.Txt";
  const int stops = autoExchangeStops();
  BIRTHDAYREMINDERS();
  EXPECT_EQ(alerts, (std::vector<std::string>{"Could Not Create File|" + target.string()}));
  EXPECT_EQ(autoExchangeStops(), stops);
  saveFileDialogAnswer() = nullptr;
}

}  // namespace
}  // namespace vt::labels

#include "pdf_text.h"

namespace vt::labels {
namespace {

// One client's sheet on paper: three columns of ten, every line of a label inside its cell
// (2.75 inches wide, one inch high).
TEST_F(ClientLabelSheet, TheSheetOnPaperHasThreeColumnsOfTenEachLabelInItsCell) {
  tables::WorkArea& c = dataTables().select("Clients");
  ASSERT_TRUE(c.appendBlank());
  const std::pair<const char*, const char*> fields[] = {{"FirstName", "John"},        {"LastName", "Smith"},
                                                        {"Address1", "12 Elm Street"}, {"City", "Boston"},
                                                        {"State", "MA"},               {"ZipCode", "02134"}};
  for (const auto& [name, value] : fields) c.put(name, tables::Value(std::string(value)));
  c.unlock();
  labelClientLookup() = [] {
    dataTables().select("Clients").goTop();
    return true;
  };
  printSeams().openSurface = nullptr;
  const auto pdf = folder.path() / "labels.pdf";
  setenv("VT_PRINT_PDF", pdf.c_str(), 1);
  PRINTONECLIENTLABEL();
  unsetenv("VT_PRINT_PDF");
  EXPECT_EQ(test::pdfPageCount(pdf), 1);
  const std::string text = test::pdfText(pdf);
  size_t names = 0;
  for (size_t at = text.find("John Smith"); at != std::string::npos; at = text.find("John Smith", at + 1)) ++names;
  EXPECT_EQ(names, 30u) << text;

  std::vector<test::PdfWord> firsts, others;
  for (const test::PdfWord& w : test::pdfWords(pdf)) (w.text == "John" ? firsts : others).push_back(w);
  ASSERT_EQ(firsts.size(), 30u);
  std::map<int, std::vector<double>> columns;  // left edge → tops of its name lines
  for (const auto& w : firsts) columns[int(w.xMin)].push_back(w.yMin);
  ASSERT_EQ(columns.size(), 3u);
  for (auto& [x, tops] : columns) {
    ASSERT_EQ(tops.size(), 10u) << x;
    std::sort(tops.begin(), tops.end());
    for (size_t i = 1; i < tops.size(); ++i) EXPECT_NEAR(tops[i] - tops[i - 1], 72, 0.5);
  }
  const double cellWidth = test::pointsFromTenths(700);
  for (const auto& w : others) {
    // The cell of the label whose name line is the nearest above the word, in its column.
    const auto column = std::prev(columns.upper_bound(int(w.xMin) + 1));
    const auto& tops = column->second;
    const auto top = std::upper_bound(tops.begin(), tops.end(), w.yMin + 0.5);
    ASSERT_NE(top, tops.begin()) << w.text;
    EXPECT_LT(w.yMax, *std::prev(top) + 72) << w.text;
    EXPECT_LT(w.xMax, column->first + cellWidth) << w.text;
  }
  if (const char* keep = std::getenv("VT_SCREENSHOTS"))
    std::filesystem::copy_file(pdf, std::filesystem::path(keep) / "client_labels.pdf",
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace vt::labels
