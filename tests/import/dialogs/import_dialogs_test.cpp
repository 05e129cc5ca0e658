// The import's windows on the offscreen platform: the Append/Overwrite question, the mapping
// dialog and the whole import from a chosen file, read back with another dBase reader.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "../../data/data_fixture.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/table_defs.h"
#include "gui_driver.h"
#include "planted.h"
#include "import/import_dialogs.h"
#include "import/import_report.h"
#include "pdf_text.h"
#include "print/memo_printout.h"
#include "ui/common/memo_commands.h"
#include "platform/gui/keys.h"
#include "platform/gui/widgets.h"
#include "app/prefs.h"
#include "platform/os/sound_output.h"
#include "ui/common/common_services.h"
#include "ui/common/message_boxes.h"

namespace vt::test {
namespace {

TEST(ImportMethod, AnswersByKeyAndButton) {
  Settings s;
  s.cClientLabel = "Patient";
  installSettings(s);
  struct Case {
    const char* name;
    std::vector<int> keys;
    int answer;
  };
  for (const Case& c : {Case{"Enter at once", {key::kEnter}, 3}, Case{"Esc", {key::kEsc}, 3},
                        Case{"O on Cancel does nothing", {'o', 'c'}, 3},
                        Case{"O on Overwrite", {key::kLeft, 'o'}, 2},
                        Case{"a on Append", {key::kRight, 'a'}, 1}}) {
    SCOPED_TRACE(c.name);
    std::string title;
    whenModal([&](QWidget* box) {
      title = fromQt(box->windowTitle());
      for (int k : c.keys) pressKey(box, k);
    });
    int answer = 0;
    EXPECT_EQ(IMPORTMETHOD(answer, nullptr, "Import Client Data"), c.answer);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(title, " Import Client Data");
  }
  // The question says what an Overwrite does to the bookings of the clients it removes.
  std::string note;
  whenModal([&](QWidget* box) {
    note = staticText(box->findChild<QWidget*>("oOverwriteNote"));
    pressKey(box, key::kEsc);
  });
  int cancelled = 0;
  IMPORTMETHOD(cancelled, nullptr, "Import Patient Data");
  EXPECT_EQ(note, "Overwrite Removes Every Patient. Appointments Booked for Them Stay, Shown as Unknown Patients; "
                  "New Patients Get Codes of Their Own.");
  whenModal([](QWidget* box) { clickButton(box, "Overwrite"); });
  int answer = 0;
  EXPECT_EQ(IMPORTMETHOD(answer, nullptr, "Import Client Data"), 2);
}

class CsvImport : public DataFolderTest {
 protected:
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    DataFolderTest::SetUp();
    s.Allow_Company_Names = false;
    s.Show_Spouse_Data = false;
    apply();
    installCommonServices(sound_);
    prefs().Play_Sounds = true;
    commonServices().alertBox = [this](const AlertRequest& r) { alerts.push_back(r.text); };
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    appendClients(dataTables().select(kClientAlias), {{"SMTH0001", "John", "Smith", "5551234567"}});
    resetImportTableShape();
    importFileChooser() = [this](QWidget*, const std::string& title) {
      chooserTitle = title;
      return chosen;
    };
    importReportViewer() = [this](QWidget*, const ImportResult& r, const std::string&) {
      reports.push_back(importCountsLine(r));
    };
  }
  void TearDown() override {
    importReportViewer() = showImportReport;
    importFileChooser() = nullptr;
    uninstallCommonServices();
    DataFolderTest::TearDown();
    ::unsetenv("XDG_DATA_HOME");
  }
  static QComboBox* target(QWidget* box, int n) { return box->findChild<QComboBox*>(QString("oTarget%1").arg(n)); }
  static std::string entry(QWidget* box, int n) { return fromQt(target(box, n)->currentText()); }

  // The clients as another dBase reader reads them: code, names, city, comments.
  std::string readBack() {
    dataTables().closeAll();
    return runPython(
        "import dbf\n"
        "t = dbf.Table(\"" + folder.file("Clients.DBF").string() + "\")\n"
        "t.open()\n"
        "for r in sorted(t, key=lambda r: r.clientid):\n"
        "  print(r.clientid.strip(), r.firstname.strip(), r.lastname.strip(), r.city.strip(), repr(r.comments))\n");
  }

  // Appends the chosen file through the real report window, printing to `pdf`; `act` runs on the
  // window once it shows.
  void importWithReport(const std::filesystem::path& pdf, std::function<void(QWidget* report)> act) {
    importReportViewer() = showImportReport;
    memoPrinter() = printMemoLines;
    setenv("VT_PRINT_PDF", pdf.c_str(), 1);
    whenModal([&](QWidget* box) {
      whenModal([&](QWidget* method) { clickButton(method, "Append"); });
      clickButton(box, "~Accept");
    });
    QWidget* report = nullptr;
    whenReady(
        [&] {
          for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "ImportReport" && w->isVisible()) report = w;
          return report != nullptr;
        },
        [&] { act(report); }, 30000);
    IMPORTCSVFILE();
    unsetenv("VT_PRINT_PDF");
    memoPrinter() = nullptr;
  }
  // The report's rows, their cells joined by "|".
  static std::vector<std::string> reportRows(QWidget* report) {
    auto* table = report->findChild<QTableWidget*>("oNotes");
    std::vector<std::string> rows;
    for (int r = 0; r < table->rowCount(); ++r) {
      std::string row;
      for (int c = 0; c < table->columnCount(); ++c) row += (c ? "|" : "") + fromQt(table->item(r, c)->text());
      rows.push_back(row);
    }
    return rows;
  }
  static void screenshot(const std::string& name) {
    if (const char* dir = std::getenv("VT_SCREENSHOT_DIR")) {
      QTest::qWait(300);
      EXPECT_EQ(std::system(("import -window root " + std::string(dir) + "/" + name).c_str()), 0);
    }
  }

  std::shared_ptr<RecordingSoundOutput> sound_ = std::make_shared<RecordingSoundOutput>();
  ScratchFolder home;
  std::string chosen;
  std::string chooserTitle;
  std::vector<std::string> reports;
};

TEST_F(CsvImport, SpreadsheetFileMappedAndAppended) {
  // A spreadsheet's file: UTF-8, quoted commas, a note of two lines, a doubled quote.
  chosen = folder.write("clients.csv",
                        "First Name,Last Name,Home Phone,City,Notes\r\n"
                        "\"Ann\",\"Lee, Jr\",555-0100,\"M\xC3\xBCnster\",\"line one\r\nsays \"\"hi\"\"\"\r\n"
                        "John,Smith,(555) 123-4567,Albany,\r\n").string();
  std::vector<std::string> mapped;
  bool acceptEnabled = false;
  std::string methodTitle;
  whenModal([&](QWidget* box) {
    for (int t : {1, 2, 8, 5, 18}) mapped.push_back(entry(box, t));
    acceptEnabled = findButton(box, "~Accept")->isEnabled();
    whenModal([&](QWidget* method) {
      methodTitle = fromQt(method->windowTitle());
      clickButton(method, "Append");
    });
    clickButton(box, "~Accept");
  });
  IMPORTCSVFILE();
  EXPECT_EQ(chooserTitle, " Import Client Data");
  EXPECT_EQ(mapped, (std::vector<std::string>{"First Name", "Last Name", "Home Phone", "City", "Notes"}));
  EXPECT_TRUE(acceptEnabled);
  EXPECT_EQ(methodTitle, " Import Client Data");
  EXPECT_TRUE(alerts.empty()) << alerts.front();
  ASSERT_FALSE(sound_->played().empty());
  EXPECT_EQ(sound_->played().back(), "Gong.Wav");
  // The tables are open again, shared.
  ASSERT_NE(dataTables().find(kClientAlias), nullptr);
  EXPECT_TRUE(dataTables().find(kClientAlias)->shared());
  EXPECT_EQ(readBack(),
            "LJRN0001 Ann Lee, Jr. M\xC3\xBCnster 'line one\\r\\nsays \"hi\"'\n"
            "SMTH0001 John Smith Albany ''\n");
}

// The report window at the end of a run: the counts, a row per value changed or row skipped, and
// its printout.
TEST_F(CsvImport, TheRunEndsWithItsReportWhichPrints) {
  chosen = folder.write("people.csv",
                        "First Name,Last Name,Zip Code,Date of Birth\r\n"
                        "Ann,Lee,62701-12345-999,13/45/1999\r\n"
                        ",Nofirst,,\r\n"
                        "Bob,Ray,62701,\r\n").string();
  const auto pdf = folder.path() / "report.pdf";
  std::string counts;
  std::vector<std::string> rows;
  importWithReport(pdf, [&](QWidget* report) {
    counts = fromQt(report->findChild<QLabel*>("oCounts")->text());
    rows = reportRows(report);
    screenshot("import-report.png");
    report->findChild<QPushButton*>("oPrintButton")->click();
    report->findChild<QPushButton*>("oCloseButton")->click();
  });
  EXPECT_EQ(counts, "2 Added, 0 Merged, 1 Skipped, 2 Values Changed");
  EXPECT_EQ(rows, (std::vector<std::string>{"2|Zip Code|62701-12345-999||left empty: 13 characters, the field holds 10",
                                            "2|Date of Birth|13/45/1999||left empty: not a date",
                                            "3||||skipped: no first name"}));
  const std::string printed = pdfText(pdf);
  EXPECT_NE(printed.find("2 Added, 0 Merged, 1 Skipped, 2 Values Changed"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Row 2: Zip Code \"62701-12345-999\" left empty"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Row 3: skipped: no first name"), std::string::npos) << printed;
}

// A row merged into a client on file, a name with a letter the table cannot hold and values the
// formaliser tidied: each is a row of the report, its "What Happened" whole in the window (wrapped
// where the window is too narrow for it), and the printout lists them all.
TEST_F(CsvImport, TheReportShowsEveryChangeWholeAndPrintsIt) {
  const std::string longMail = std::string(90, 'a') + "@example.com";
  const std::string note = "Sent by \xE2\x80\x9C" "Dr Lee\xE2\x80\x9D of Long Meadow Surgery; call after five on weekdays";
  chosen = folder.write("people.csv",
                        "First Name,Last Name,Home Phone,EMail,Comments\r\n"
                        "John,Smith,5551234567,,\r\n"
                        "S\xC3\xB8ren,Lund,,,\r\n"
                        "Ann,\"Smith, Jr\",,\"" + longMail + "\",\"" + note + "\"\r\n").string();
  const auto pdf = folder.path() / "report.pdf";
  std::vector<std::string> rows;
  std::vector<std::string> cut;
  QString readAsShown;
  importWithReport(pdf, [&](QWidget* report) {
    auto* table = report->findChild<QTableWidget*>("oNotes");
    QCoreApplication::processEvents();  // the rows are fitted once the window has its size
    rows = reportRows(report);
    const QFontMetrics metrics(table->font());
    const int width = table->columnWidth(4);
    // The column stands inside the window (no scrolling sideways to read it).
    EXPECT_LE(table->columnViewportPosition(4) + width, table->viewport()->width())
        << "columns " << table->columnWidth(0) << " " << table->columnWidth(1) << " " << table->columnWidth(2) << " "
        << table->columnWidth(3) << " " << width << ", window " << report->width();
    for (int r = 0; r < table->rowCount(); ++r) {
      const QString what = table->item(r, 4)->text();
      const int needed = metrics.boundingRect(QRect(0, 0, width - 10, 100000), Qt::TextWordWrap, what).height();
      const bool oneLine = metrics.horizontalAdvance(what) <= width - 10;
      if (!oneLine && !(table->wordWrap() && table->rowHeight(r) >= needed)) cut.push_back(fromQt(what));
      if (table->item(r, 1)->text() == "First Name") readAsShown = table->item(r, 2)->text();
    }
    screenshot("import-report-merged.png");
    report->findChild<QPushButton*>("oPrintButton")->click();
    report->findChild<QPushButton*>("oCloseButton")->click();
  });
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "2||||merged into Client SMTH0001 (John Smith)",
                      "3|First Name|S?ren|S?ren|changed: 1 character the table cannot hold was replaced",
                      "4|Last Name|Smith, Jr|Smith, Jr.|changed",
                      "4|E\xFAMail|" + longMail + "||left empty: 102 characters, the field holds 61",
                      "4|Comments|Sent by ?Dr Lee? of Long Meadow Surgery; call after five on weekdays|Sent by "
                      "?Dr Lee? of Long Meadow Surgery; call after five on weekdays|changed: 2 characters the table "
                      "cannot hold were replaced",
                  }));
  EXPECT_EQ(readAsShown, QString::fromUtf8("S\xC3\xB8ren")) << "as the file held it";
  EXPECT_TRUE(cut.empty()) << cut.front();
  const std::string printed = pdfText(pdf);
  EXPECT_NE(printed.find("Row 2: merged into Client SMTH0001 (John Smith)"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Row 3: First Name \"S<U+00F8>ren\" changed: 1 character the table cannot hold was"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("Row 4: Last Name \"Smith, Jr\" changed to \"Smith, Jr.\""), std::string::npos) << printed;
}

// An office's list as a spreadsheet saves it as "CSV UTF-8", a byte-order mark before its header:
// every column comes up mapped by its name, every row is added, each value stored by the import's
// rules, and each value the import changed, emptied or could not check stands in the report with
// its row.
TEST_F(CsvImport, ASpreadsheetsCsvUtf8FileMapsEveryColumnAndNamesWhatItChanged) {
  struct Row {
    const char* line;    // as the file holds it
    const char* stored;  // first name|last name|address 1|state|e-mail, as another reader reads them
    std::vector<std::string> report;  // field|as read|as stored|what happened
  };
  const Row rows[] = {
      {"Siobhan,O'Sullivan-Byrne,4 Elm Street,NY,sob@example.com",
       "Siobhan|O'Sullivan-Byrne|4 Elm Street|NY|sob@example.com", {}},
      {"Ian,McDonald-O'Hara,1 A St,ny,Ian@Example.com", "Ian|McDonald-O'Hara|1 A St.|NY|ian@example.com",
       {"Address 1|1 A St|1 A St.|changed"}},
      {"Ann,Lee,,ZZ,ann lee@example.com", "Ann|Lee||ZZ|annlee@example.com",
       {"State|ZZ|ZZ|stored, but not a known state", "E\xFAMail|ann lee@example.com|annlee@example.com|changed"}},
      {"Bob,Ray,,,not an address", "Bob|Ray|||", {"E\xFAMail|not an address||left empty: the address has no \"@\""}},
  };
  std::string file = "\xEF\xBB\xBF" "First Name,Last Name,Address 1,State,Email\r\n";
  for (const Row& r : rows) file += std::string(r.line) + "\r\n";
  chosen = folder.write("office.csv", file).string();
  std::vector<std::string> mapped;
  whenModal([&](QWidget* box) {
    for (int t : {1, 2, 3, 6, 12}) mapped.push_back(entry(box, t));
    whenModal([&](QWidget* method) { clickButton(method, "Overwrite"); });
    clickButton(box, "~Accept");
  });
  ImportResult result;
  importReportViewer() = [&](QWidget*, const ImportResult& r, const std::string&) { result = r; };
  IMPORTCSVFILE();
  EXPECT_EQ(mapped, (std::vector<std::string>{"First Name", "Last Name", "Address 1", "State", "Email"}));
  EXPECT_EQ(result.added, 4);
  EXPECT_EQ(result.skipped, 0);
  std::vector<std::string> expected;
  std::string stored;
  for (size_t i = 0; i < std::size(rows); ++i) {
    for (const std::string& note : rows[i].report) expected.push_back(std::to_string(i + 2) + "|" + note);
    stored += std::string(rows[i].stored) + "\n";
  }
  std::vector<std::string> report;
  for (const ImportNote& n : result.notes)
    report.push_back(std::to_string(n.row) + "|" + n.field + "|" + n.read + "|" + n.stored + "|" + n.what);
  EXPECT_EQ(report, expected);
  dataTables().closeAll();
  EXPECT_EQ(runPython("import dbf\n"
                      "t = dbf.Table(\"" + folder.file("Clients.DBF").string() + "\")\n"
                      "t.open()\n"
                      "for r in t:\n"
                      "  print(\"|\".join(f.strip() for f in (r.firstname, r.lastname, r.address1, r.state, r.email)))\n"),
            stored);
}

// A spreadsheet's "Unicode Text" is UTF-16, two bytes a character: the import says what the file
// is and changes nothing, whether the file begins with its byte-order mark or not.
TEST_F(CsvImport, AUtf16FileIsRefusedWithAMessageThatSaysWhatItIs) {
  const auto utf16 = [](std::string_view text, bool bigEndian) {
    std::string out;
    for (char c : text) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
  };
  const std::string text = "First Name,Last Name\r\nAnn,Lee\r\n";
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"little-endian with its mark", "\xFF\xFE" + utf16(text, false)},
               {"big-endian with its mark", "\xFE\xFF" + utf16(text, true)},
               {"without a mark", utf16(text, false)}};
  bool mappingShown = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    alerts.clear();
    chosen = folder.write("unicode.txt", c.bytes).string();
    mappingShown = false;
    // The mapping dialog would show were the file read as text of one byte a character.
    whenModal([&](QWidget* box) {
      mappingShown = true;
      clickButton(box, "~Cancel");
    });
    IMPORTCSVFILE();
    EXPECT_FALSE(mappingShown);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("unicode.txt Is Unicode Text (UTF-16)"), std::string::npos) << alerts[0];
    ASSERT_NE(dataTables().find(kClientAlias), nullptr);
    EXPECT_FALSE(dataTables().find(kClientAlias)->fileLocked());
    EXPECT_EQ(readBack(), "SMTH0001 John Smith  ''\n");
    ASSERT_TRUE(OPENSYSTEMDATAFILES(false));
  }
}

// A pipe, a device or a folder chosen as the file: refused at once with a message that says so,
// nothing read from it (a pipe would hold the import until some program wrote into it, a device
// like /dev/zero would never end) and nothing changed.
TEST_F(CsvImport, APipeADeviceOrAFolderChosenIsRefused) {
  const std::filesystem::path pipe = folder.file("clients.csv");
  ASSERT_TRUE(plantPipe(pipe));
  for (const std::filesystem::path& path : {pipe, std::filesystem::path("/dev/zero"), folder.path()}) {
    SCOPED_TRACE(path);
    alerts.clear();
    chosen = path.string();
    bool mappingShown = false;
    whenModal([&](QWidget* box) {
      mappingShown = true;
      clickButton(box, "~Cancel");
    });
    EXPECT_TRUE(endsWithinHere(20, {pipe}, [] { IMPORTCSVFILE(); }));
    EXPECT_FALSE(mappingShown);
    EXPECT_EQ(alerts, (std::vector<std::string>{noImportFileText(path.string())}));
    ASSERT_NE(dataTables().find(kClientAlias), nullptr);
    EXPECT_FALSE(dataTables().find(kClientAlias)->fileLocked());
  }
  EXPECT_EQ(readBack(), "SMTH0001 John Smith  ''\n");
}

TEST_F(CsvImport, TabFileOverwritten) {
  chosen = folder.write("clients.txt", "FNAME\tLNAME\tCOMMENTS\nbob\tray\tnew\ncy\tmoe\t\n").string();
  whenModal([&](QWidget* box) {
    whenModal([&](QWidget* method) { clickButton(method, "Overwrite"); });
    clickButton(box, "~Accept");
  });
  IMPORTCSVFILE();
  EXPECT_EQ(readBack(), "MCY00001 Cy Moe  ''\nRYBB0001 Bob Ray  'new'\n");
}

TEST_F(CsvImport, LettersInAnEntryFieldPressTheButtons) {
  chosen = folder.write("clients.csv", "First,Last\r\nbob,ray\r\n").string();
  bool disabled = false;
  whenModal([&](QWidget* box) {
    // Text that names no column leaves target 1 without an entry: Accept goes off.
    QApplication::setActiveWindow(box);
    QComboBox* first = target(box, 1);
    first->setFocus();
    first->lineEdit()->setText("zzz");
    target(box, 2)->setFocus();
    disabled = !findButton(box, "~Accept")->isEnabled();
    first->setFocus();
    pressKey(box, 'c');  // typed into the entry field: Cancel
  });
  IMPORTCSVFILE();
  EXPECT_TRUE(disabled);
  EXPECT_EQ(readBack(), "SMTH0001 John Smith  ''\n");
  ASSERT_FALSE(sound_->played().empty());
  EXPECT_EQ(sound_->played().back(), "Gong.Wav");
}

// The file the client export writes under a name typed without an extension, and one saved as
// text, are listed by the import's first filter.
TEST(ImportFileFilters, ListTheExportsOwnFiles) {
  const QStringList filters = importFileFilters();
  ASSERT_FALSE(filters.isEmpty());
  const QString first = filters.front();
  const QStringList patterns = first.mid(first.indexOf('(') + 1).chopped(1).split(' ');
  for (const QString& name : {QString("clients.") + QString::fromLatin1(kCsvExtension.data(), kCsvExtension.size()),
                             QString("CLIENTS.CSV"), QString("Clients.txt")})
    EXPECT_TRUE(QDir::match(patterns, name)) << name.toStdString() << " in " << first.toStdString();
  EXPECT_FALSE(QDir::match(patterns, "clients.dbf"));
}

TEST_F(CsvImport, NoFileChosenChangesNothing) {
  chosen.clear();
  IMPORTCSVFILE();
  tables::WorkArea* clients = dataTables().find(kClientAlias);
  ASSERT_NE(clients, nullptr);
  EXPECT_FALSE(clients->fileLocked());
  // A file that cannot be read is reported.
  chosen = folder.file("missing.csv").string();
  IMPORTCSVFILE();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find("missing.csv"), std::string::npos);
}

}  // namespace
}  // namespace vt::test
