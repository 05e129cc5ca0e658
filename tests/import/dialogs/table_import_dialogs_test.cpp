// The dBase and tax-file imports through their windows on the offscreen platform: the file chosen,
// the mapping accepted by its key, Append chosen, the clients read back by another dBase reader;
// a file that is no table, and a question answered Cancel, leave the client table unlocked.

#include <QApplication>
#include <cstdlib>
#include <QComboBox>
#include <QPixmap>
#include <QPushButton>

#include "../../data/data_fixture.h"
#include "app/prefs.h"
#include "core/qt_text.h"
#include "data/table_defs.h"
#include "gui_driver.h"
#include "planted.h"
#include "import/import_dialogs.h"
#include "import/import_report.h"
#include "platform/gui/widgets.h"
#include "platform/os/sound_output.h"
#include "ui/common/common_services.h"

namespace vt::test {
namespace {

// Runs each import against a scratch data folder holding one client, with the file choosers,
// report, alerts and closing pause replaced by functions that record what they are given. A test
// sets the chosen path, arms its answers with whenModal or catchNotice, and only then calls the
// import, which does not return until its windows are done. Lock checks come before readBack,
// since that closes the tables.
class TableImportWindows : public DataFolderTest {
 protected:
  // The data home is redirected before the base class sets up, and the hooks go in before any test
  // body runs, so an import finds them all in place.
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    DataFolderTest::SetUp();
    s.Allow_Company_Names = false;
    s.Show_Spouse_Data = false;
    s.cClientLabel = "Client";
    apply();
    installCommonServices(sound_);
    // Sounds are switched on so that the recorder has something to show; tests use the last one
    // played to tell how a run ended.
    prefs().Play_Sounds = true;
    commonServices().alertBox = [this](const AlertRequest& r) { alerts.push_back(r.text); };
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    // The phone number matters: an imported John Smith with the same ten digits is merged into
    // this client instead of being added.
    appendClients(dataTables().select(kClientAlias), {{"SMTH0001", "John", "Smith", "5551234567"}});
    // Stands in for the file dialog and hands back whatever path the test has set; an empty one
    // means that no file was chosen.
    importTableChooser() = [this](QWidget*, const std::string& title, const std::vector<std::string>& filters) {
      chooserTitle = title;
      chooserFilters = filters;
      return chosen;
    };
    // Keeps the line of counts and opens no window, so the import runs on to its end without a
    // report to close.
    importReportViewer() = [this](QWidget*, const ImportResult& r, const std::string&) {
      reports.push_back(importCountsLine(r));
    };
    // Records the seconds and returns at once, so the tests do not wait. The progress window is
    // still up at this moment, which is why its picture is taken here. The pause is stored first,
    // so picture numbers start at 1.
    importClosingPause() = [this](int seconds) {
      pauses.push_back(seconds);
      if (const char* keep = std::getenv("VT_SCREENSHOTS"))
        for (QWidget* w : QApplication::topLevelWidgets())
          if (w->objectName() == "ImportProgress" && w->isVisible())
            w->grab().save(QString(keep) + "/import-progress-" + QString::number(pauses.size()) + ".png");
    };
  }
  // The hooks outlive the fixture and their functions hold its address, so they must be put back
  // before it is destroyed. The data home stays redirected until the base class has finished.
  void TearDown() override {
    importTableChooser() = nullptr;
    importReportViewer() = showImportReport;
    importClosingPause() = nullptr;
    uninstallCommonServices();
    DataFolderTest::TearDown();
    ::unsetenv("XDG_DATA_HOME");
  }
  // Closes every table before the other reader opens the file, so a test calls it last or opens
  // the tables again. The rows come sorted by client code, and an empty city leaves a blank at the
  // end of the line.
  std::string readBack() {
    dataTables().closeAll();
    return runPython("import dbf\n"
                     "t = dbf.Table(\"" + folder.file("Clients.DBF").string() + "\")\n"
                     "t.open()\n"
                     "for r in sorted(t, key=lambda r: r.clientid):\n"
                     "  print(r.clientid.strip(), r.firstname.strip(), r.lastname.strip(), r.city.strip())\n");
  }
  // Also false when the client table is not open at all, so it proves an unlock only while the
  // tables are still open, before readBack.
  bool clientTableLocked() {
    tables::WorkArea* clients = dataTables().find(kClientAlias);
    return clients && clients->fileLocked();
  }
  // The text of the self-closing error notice, once it shows.
  void catchNotice() {
    // Has to be armed before the import is called, because the notice closes itself and its text
    // can be read only while it shows. One call serves one notice; arm it again for the next.
    whenReady(
        [] {
          for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "ErrorMessage" && w->isVisible()) return true;
          return false;
        },
        [this] {
          for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "ErrorMessage") notice = staticText(w->findChild<QWidget*>("oText"));
        });
  }

  // Shared with the installed services, so the fixture can still ask what was played.
  std::shared_ptr<RecordingSoundOutput> sound_ = std::make_shared<RecordingSoundOutput>();
  ScratchFolder home;
  std::string chosen, chooserTitle, notice;
  std::vector<std::string> chooserFilters, alerts, reports;
  std::vector<int> pauses;
};

// A pipe chosen as the table, for either import: refused at once with a message that says so,
// the client table unlocked and unchanged.
TEST_F(TableImportWindows, APipeChosenAsTheTableIsRefused) {
  chosen = folder.file("DATA1IN.DBF").string();
  ASSERT_TRUE(plantPipe(chosen));
  // Lambdas without captures turn into plain function pointers, which lets both imports share one
  // pair type and one loop body.
  for (const auto& [name, run] : {std::pair<const char*, void (*)()>{"dBase", [] { IMPORTDBASEFILE(); }},
                                  std::pair<const char*, void (*)()>{"Lacerte", [] { LOADLACERTECLIENTS(); }}}) {
    SCOPED_TRACE(name);
    alerts.clear();
    // Opening a pipe that has no writer would block, so the call runs under a time limit and a
    // hang shows up as a failure.
    EXPECT_TRUE(endsWithinHere(20, {chosen}, run));
    EXPECT_EQ(alerts, (std::vector<std::string>{noImportFileText(chosen)}));
    EXPECT_FALSE(clientTableLocked());
  }
  EXPECT_EQ(readBack(), "SMTH0001 John Smith \n");
}

// The office's own client table chosen as the source, by its name or through a link: the import
// says so, makes no safety copy and changes nothing.
TEST_F(TableImportWindows, TheOwnClientTableIsRefusedWithAWord) {
  const std::string before = ScratchFolder::read(folder.file("Clients.DBF"));
  // The link carries another name, so a check that only compared paths would let the table
  // through.
  std::filesystem::create_symlink(folder.file("Clients.DBF"), folder.file("theirs.dbf"));
  for (const std::filesystem::path& path : {folder.file("Clients.DBF"), folder.file("theirs.dbf")}) {
    SCOPED_TRACE(path.string());
    chosen = path.string();
    alerts.clear();
    IMPORTDBASEFILE();
    ASSERT_EQ(alerts.size(), 1u);
    // The message names the path as it was chosen: for the link that is theirs.dbf, not the table
    // it leads to.
    EXPECT_EQ(alerts[0], chosen + "|Is This Office's Own Client Table:|It Cannot Be Imported into Itself.|Nothing Was Changed.");
    EXPECT_FALSE(clientTableLocked());
    EXPECT_TRUE(reports.empty());
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
    EXPECT_NE(entry.path().filename(), "Pre-Import") << "no safety copy: " << entry.path();
  // The tables are closed first, so that the bytes compared are the file's final ones, with
  // nothing still held back by an open table.
  dataTables().closeAll();
  EXPECT_EQ(ScratchFolder::read(folder.file("Clients.DBF")), before);
}

TEST_F(TableImportWindows, DBaseTableMappedByKeyAndAppended) {
  chosen = folder.file("people.dbf").string();
  // Writes the source table with the other dBase library, so the import is tried on a file the
  // program did not make. The printed "ok" proves that the script ran to its end.
  ASSERT_EQ(runPython("import dbf\n"
                      "t = dbf.Table(\"" + chosen + "\", \"FNAME C(10); LNAME C(10); HOMECITY C(10); PHONE C(14)\", dbf_type=\"db3\")\n"
                      "t.open(dbf.READ_WRITE)\n"
                      "for r in [(\"ann\",\"lee\",\"troy\",\"\"),(\"john\",\"smith\",\"albany\",\"555-123-4567\")]: t.append(r)\n"
                      "t.close()\nprint(\"ok\")\n"),
            "ok\n");
  std::string title, methodTitle;
  std::vector<std::string> mapped;
  whenModal([&](QWidget* box) {
    title = fromQt(box->windowTitle());
    if (const char* keep = std::getenv("VT_SCREENSHOTS")) box->grab().save(QString(keep) + "/dbase-mapping.png");
    // Targets 1, 2, 5 and 8 take the first name, last name, city and phone; the columns must have
    // been matched by their names before any key is pressed.
    for (int t : {1, 2, 5, 8}) mapped.push_back(fromQt(box->findChild<QComboBox*>(QString("oTarget%1").arg(t))->currentText()));
    // Armed inside the first window's handler because the Append question opens only once the
    // mapping is accepted, which the key press after it does.
    whenModal([&](QWidget* method) {
      methodTitle = fromQt(method->windowTitle());
      clickButton(method, "Append");
    });
    pressKey(box, 'a');
  });
  IMPORTDBASEFILE();
  EXPECT_EQ(chooserTitle, " Import Client Data");
  ASSERT_EQ(chooserFilters.size(), 1u);
  // The first pattern is for the eye, the second is the one matched, so people.dbf is listed in
  // either case.
  EXPECT_EQ(chooserFilters[0], "dBase Files (*.DBF) (*.[Dd][Bb][Ff])");
  EXPECT_EQ(title, "  Import Client Data from " + chosen);
  EXPECT_EQ(mapped, (std::vector<std::string>{"FNAME", "LNAME", "HOMECITY", "PHONE"}));
  EXPECT_EQ(methodTitle, " Import Client Data");
  // A single pause of three seconds for the whole run.
  EXPECT_EQ(pauses, std::vector<int>{3});
  ASSERT_GE(sound_->played().size(), 2u);
  EXPECT_EQ(sound_->played().back(), "Gong.Wav");
  EXPECT_TRUE(alerts.empty()) << alerts.front();
  EXPECT_FALSE(clientTableLocked());
  // Two rows went in but only one client is new. Ann Lee gets a code of her own and capitals; john
  // smith has the phone 555-123-4567, the same digits as the client on file, so that client only
  // gains the city Albany.
  EXPECT_EQ(readBack(), "LNN00001 Ann Lee Troy\nSMTH0001 John Smith Albany\n");
}

// A table in a folder whose name and file name have accents (as the file system writes them,
// UTF-8): the mapping window's title and file name, the progress window's last words, the report's title and
// its first line, and the refusal of the office's own table under such a name show them as they
// are, not as box characters.
TEST_F(TableImportWindows, AccentedFolderAndFileNamesAreShownAsTheyAre) {
  const std::filesystem::path kunden = folder.path() / "Kunden M\xC3\xBCller";
  std::filesystem::create_directory(kunden);
  chosen = (kunden / "J\xC3\xBCrgen.dbf").string();
  ASSERT_EQ(runPython("import dbf\n"
                      "t = dbf.Table(\"" + chosen + "\", \"FNAME C(10); LNAME C(10)\", dbf_type=\"db3\")\n"
                      "t.open(dbf.READ_WRITE)\nt.append((\"ann\",\"lee\"))\nt.close()\nprint(\"ok\")\n"),
            "ok\n");
  const QString folderShown = QString::fromUtf8("Kunden M\xC3\xBCller"), fileShown = QString::fromUtf8("J\xC3\xBCrgen.dbf");
  QString title, fileName, progress, reportTitle, reportLine;
  // The first report line is taken straight from the line builder, then the real window is shown.
  // Its handler is armed before showImportReport, which returns only after Close has been clicked.
  importReportViewer() = [&](QWidget* owner, const ImportResult& r, const std::string& file) {
    reportLine = toQt(importReportLines(r, file).front());
    whenModal([&](QWidget* report) {
      reportTitle = report->windowTitle();
      report->findChild<QPushButton*>("oCloseButton")->click();
    });
    showImportReport(owner, r, file);
  };
  // Takes the place of the fixture's recorder, so no pause is noted in this test. It looks for the
  // file name among the texts of the progress window while that is still visible.
  importClosingPause() = [&](int) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "ImportProgress" && w->isVisible())
        for (const QWidget* text : w->findChildren<QWidget*>())
          if (toQt(staticText(text)).contains(fileShown)) progress = toQt(staticText(text));
  };
  whenModal([&](QWidget* box) {
    title = box->windowTitle();
    fileName = toQt(staticText(box->findChild<QWidget*>("oFileName")));
    whenModal([&](QWidget* method) { clickButton(method, "Append"); });
    pressKey(box, 'a');
  });
  IMPORTDBASEFILE();
  EXPECT_TRUE(title.contains(folderShown + "/" + fileShown)) << fromQt(title);
  EXPECT_TRUE(fileName.contains(fileShown)) << fromQt(fileName);
  EXPECT_TRUE(progress.contains(fileShown)) << fromQt(progress);
  EXPECT_EQ(reportTitle.toStdString(), ("  Import Report: " + fileShown).toStdString());
  EXPECT_TRUE(reportLine.startsWith("Import of " + fileShown + " on ")) << fromQt(reportLine);
  EXPECT_TRUE(alerts.empty());

  // The office's own table through a link of such a name.
  const std::filesystem::path link = kunden / "M\xC3\xBCller.dbf";
  std::filesystem::create_symlink(folder.file("Clients.DBF"), link);
  chosen = link.string();
  IMPORTDBASEFILE();
  // The import above raised no alert, so the only one here comes from the refused link.
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_TRUE(toQt(alerts[0]).startsWith(toQt(shownPath(folder.path().string())) + "/" + folderShown + "/" +
                                         QString::fromUtf8("M\xC3\xBCller.dbf|Is This Office's Own Client Table")))
      << alerts[0];
}

// Another station holding the client file keeps either import out before any file is asked for;
// a file choice left empty gives the lock back.
TEST_F(TableImportWindows, ImportsNeedTheWholeClientFileAndGiveItBackWhenNoFileIsChosen) {
  // The fixture replaces only the table chooser; the CSV import asks through this other hook,
  // which is therefore set here and cleared again at the end.
  importFileChooser() = [this](QWidget*, const std::string& title) {
    chooserTitle = title;
    return chosen;
  };
  struct Entry {
    const char* name;
    void (*run)();
  };
  for (const Entry& e : {Entry{"csv", [] { IMPORTCSVFILE(); }}, Entry{"dBase", [] { IMPORTDBASEFILE(); }}}) {
    SCOPED_TRACE(e.name);
    {
      // A second work area on the same file, under its own alias, plays the other station. Its
      // lock lasts until the inner block ends, so the second run of the same import finds the file
      // free.
      auto other = tables::WorkArea::open(folder.file("Clients.DBF"), "OtherStation", {.shared = true});
      ASSERT_TRUE(other->flock());
      // Emptied so that a title still empty after the run proves that the chooser was not asked.
      chooserTitle.clear();
      notice.clear();
      catchNotice();
      e.run();
      EXPECT_EQ(notice, "Client File is in Use!");
      EXPECT_EQ(chooserTitle, "");
    }
    chosen.clear();
    e.run();
    EXPECT_EQ(chooserTitle, " Import Client Data");
    EXPECT_FALSE(clientTableLocked());
  }
  importFileChooser() = nullptr;
  EXPECT_EQ(readBack(), "SMTH0001 John Smith \n");
}

TEST_F(TableImportWindows, AFileThatIsNoTableIsRefusedAndTheTableLeftUnlocked) {
  // The extension passes the chooser's filter, so it is the content that gets the file refused.
  chosen = folder.write("notes.DBF", "just some text, not a table\r\n").string();
  catchNotice();
  IMPORTDBASEFILE();
  EXPECT_EQ(notice, "File Type Invalid!");
  EXPECT_FALSE(clientTableLocked());

  // Without this, the first import's text would satisfy the check on the second.
  notice.clear();
  catchNotice();
  LOADLACERTECLIENTS();
  EXPECT_EQ(notice, "File Type Invalid!");
  EXPECT_FALSE(clientTableLocked());
  EXPECT_EQ(readBack(), "SMTH0001 John Smith \n");
}

TEST_F(TableImportWindows, TaxFileAppendedAndCancelChangesNothing) {
  std::string spec;
  // Builds 68 columns, C1_0 to C1_67, each 20 characters wide except numbers 10 and 12, which are
  // dates. The row appended below fills only four of them and leaves the rest blank.
  for (int i = 0; i <= 67; ++i) spec += (spec.empty() ? "" : "; ") + ("C1_" + std::to_string(i)) + ((i == 10 || i == 12) ? " D" : " C(20)");
  chosen = folder.file("DATA1I01.DBF").string();
  ASSERT_EQ(runPython("import dbf\n"
                      "t = dbf.Table(\"" + chosen + "\", \"" + spec + "\", dbf_type=\"db3\")\n"
                      "t.open(dbf.READ_WRITE)\n"
                      "t.append({\"c1_0\":\"12\",\"c1_2\":\"ann\",\"c1_4\":\"lee\",\"c1_15\":\"troy\"})\n"
                      "t.close()\nprint(\"ok\")\n"),
            "ok\n");
  // Cancel at the question: nothing happens, the lock goes.
  whenModal([](QWidget* method) { clickButton(method, "Cancel"); });
  // No mapping window comes first here: the first window to open is already the Append question.
  LOADLACERTECLIENTS();
  EXPECT_FALSE(clientTableLocked());
  EXPECT_EQ(chooserTitle, " Import Lacerte Client Database");
  ASSERT_EQ(chooserFilters.size(), 2u);
  EXPECT_EQ(chooserFilters[0], "Lacerte Databases (DATA1I*.DBF) ([Dd][Aa][Tt][Aa]1[Ii]*.[Dd][Bb][Ff])");
  // The dialog shows the filter by its name and pattern, not by the any-case pattern it matches with.
  std::string shown;
  // This part uses the real file dialog, with the filters the import passed to the chooser.
  // Closing it without a choice makes chooseImportTable return an empty path.
  whenModal([&](QWidget* dialog) {
    if (auto* types = dialog->findChild<QComboBox*>("fileTypeCombo")) shown = fromQt(types->currentText());
    if (const char* dir = std::getenv("VT_SCREENSHOT_DIR")) {
      EXPECT_EQ(std::system(("import -window root " + std::string(dir) + "/tax-file-chooser.png").c_str()), 0);
    }
    dialog->close();
  });
  EXPECT_EQ(chooseImportTable(nullptr, "Tax File", chooserFilters), "");
  EXPECT_EQ(shown, "Lacerte Databases (DATA1I*.DBF)");

  std::string methodTitle;
  whenModal([&](QWidget* method) {
    methodTitle = fromQt(method->windowTitle());
    clickButton(method, "Append");
  });
  LOADLACERTECLIENTS();
  EXPECT_EQ(methodTitle, " Import Lacerte Clients");
  // Two runs but one pause: the cancelled one ended without it.
  EXPECT_EQ(pauses, std::vector<int>{3});
  ASSERT_FALSE(sound_->played().empty());
  EXPECT_EQ(sound_->played().back(), "Ding.Wav");
  EXPECT_FALSE(clientTableLocked());
  // The file's client number 12 becomes the code, filled with zeros to eight places, where the
  // dBase import made one from the name.
  EXPECT_EQ(readBack(), "00000012 Ann Lee Troy\nSMTH0001 John Smith \n");
}

}  // namespace
}  // namespace vt::test
