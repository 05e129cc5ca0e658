#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <filesystem>
#include <thread>

#include "app/debug_console.h"
#include "app/error_handler.h"
#include "app/settings.h"
#include "core/xstring.h"
#include "runctx_fixture.h"

namespace vt {
namespace {

using test::RunContextTest;
using test::ScratchFolder;

int gRaiseLine = 0;

[[noreturn]] void openClientTable(ErrorRecord record) {
  gRaiseLine = __LINE__ + 1;
  throw RuntimeError(std::move(record));
}

ErrorRecord tableError() {
  ErrorRecord e;
  e.genCode = 21;
  e.subSystem = "DBFCDX";
  e.subCode = 1001;
  e.severity = 2;
  e.description = "Open error";
  e.fileName = "Clients.DBF";
  e.operation = "DBUSEAREA";
  e.args = std::vector<ErrorArg>{ErrorArg::text("Clients"), ErrorArg::number(2),
                                 ErrorArg::logical(true), {'O', "", "XbpDialog"}};
  e.cargo = "opening";
  e.thread = 7;
  e.callChain = {{"OPENSYSTEMDATAFILES", 120}, {"DAILYSETUP", 44}, {"MAIN", 9}};
  return e;
}

class ErrorHandlerTest : public RunContextTest {
 protected:
  void SetUp() override {
    RunContextTest::SetUp();
    runState().cUserName = "Ann";
    runState().cUserDirectory = programFolder.path().string();
    Settings s;
    s.Company_Name = "Lakeside Dental";
    s.Company_Phone = "5551234567";
    s.cSMTPPassword = "s3cret!";
    installSettings(s);
    auto& h = errorHooks();
    h.messageBox = [this](const ErrorBox& box) {
      boxes.push_back(box);
      if (answers.empty()) return std::string("OK");
      std::string a = answers.front();
      answers.erase(answers.begin());
      return a;
    };
    h.setClipboard = [this](const std::string& text) { clipboard = text; };
    h.endProcess = [this](int code) { exitCodes.push_back(code); };
    h.supportAddress = [] { return std::string("help@vantrel.example"); };
  }
  void TearDown() override {
    errorHooks() = ErrorHooks{};
    RunContextTest::TearDown();
  }
  std::string logFile() const { return ScratchFolder::read(programFolder.file("VantrelError.Log")); }

  std::vector<ErrorBox> boxes;
  std::vector<std::string> answers;
  std::string clipboard;
  std::vector<int> exitCodes;
};

TEST_F(ErrorHandlerTest, FourKindsAreSettledSilently) {
  struct Case {
    int genCode;
    std::string operation;
    std::optional<double> lastArg;
    int osCode;
    bool canDefault;
    std::optional<ErrorAnswer> answer;
  } cases[] = {
      {11, "", std::nullopt, 0, false, ErrorAnswer::Zero},
      {12, "/", 0.0, 0, false, ErrorAnswer::Zero},
      {12, "%", 0.0, 0, false, ErrorAnswer::Zero},
      {12, "/", 5.0, 0, false, std::nullopt},
      {12, "*", 0.0, 0, false, std::nullopt},
      {12, "/", std::nullopt, 0, false, std::nullopt},
      {71, "", std::nullopt, kOsSharingViolation, true, ErrorAnswer::Default},
      {71, "", std::nullopt, EWOULDBLOCK, true, ErrorAnswer::Default},
      {71, "", std::nullopt, kOsSharingViolation, false, std::nullopt},
      {71, "", std::nullopt, 2, true, std::nullopt},
      {78, "", std::nullopt, 0, true, ErrorAnswer::Default},
      {78, "", std::nullopt, 0, false, std::nullopt},
      {21, "", std::nullopt, kOsSharingViolation, true, std::nullopt},
  };
  for (const auto& c : cases) {
    ErrorRecord e;
    e.genCode = c.genCode;
    e.operation = c.operation;
    e.osCode = c.osCode;
    e.canDefault = c.canDefault;
    if (c.lastArg) e.args = std::vector<ErrorArg>{ErrorArg::number(10), ErrorArg::number(*c.lastArg)};
    EXPECT_EQ(silentAnswer(e), c.answer) << c.genCode << " " << c.operation << " " << c.osCode;
    if (c.answer) {
      EXPECT_EQ(STANDARDEH(e), *c.answer);
    }
  }
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(safeDivide(10, 0), 0);
  EXPECT_EQ(safeModulo(10, 0), 0);
  EXPECT_EQ(safeDivide(10, 4), 2.5);
  // A silent numeric error inside guarded gives 0.
  ErrorRecord division;
  division.genCode = kErrorDivideByZero;
  EXPECT_EQ(guarded([&]() -> int { throw RuntimeError(division); }, 5), 0);
}

TEST_F(ErrorHandlerTest, ButtonsFollowTheErrorsRightsAndTheChoiceDecides) {
  struct Case {
    bool canDefault, canRetry;
    std::vector<std::string> buttons;
    std::vector<std::string> answers;
    ErrorAnswer answer;
    bool logged;
  } cases[] = {
      {true, true, {"Abort", "Retry", "Ignore"}, {"Retry"}, ErrorAnswer::Retry, false},
      {true, true, {"Abort", "Retry", "Ignore"}, {"Ignore"}, ErrorAnswer::Default, false},
      {true, true, {"Abort", "Retry", "Ignore"}, {"Abort"}, ErrorAnswer::End, true},
      {false, true, {"Retry", "Cancel"}, {"Cancel", "No"}, ErrorAnswer::Abandon, false},
      {false, true, {"Retry", "Cancel"}, {"Cancel", "Yes"}, ErrorAnswer::End, true},
      {true, false, {"OK", "Cancel"}, {"OK"}, ErrorAnswer::End, true},
      {false, false, {"OK"}, {"OK"}, ErrorAnswer::End, true},
  };
  DEBUGONOFF();
  for (const auto& c : cases) {
    std::filesystem::remove(programFolder.file("VantrelError.Log"));
    boxes.clear();
    exitCodes.clear();
    clipboard.clear();
    answers = c.answers;
    ErrorRecord e = tableError();
    e.canDefault = c.canDefault;
    e.canRetry = c.canRetry;
    EXPECT_EQ(STANDARDEH(e), c.answer) << ::testing::PrintToString(c.answers);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].buttons, c.buttons);
    EXPECT_EQ(boxes[0].title, "Program Error Message");
    EXPECT_EQ(boxes[0].icon, ErrorIcon::Critical);
    if (c.answers[0] == "Cancel") {
      EXPECT_EQ(boxes[1].text, "Exit with LOG file");
      EXPECT_EQ(boxes[1].buttons, (std::vector<std::string>{"Yes", "No"}));
      EXPECT_EQ(boxes[1].icon, ErrorIcon::Warning);
    }
    EXPECT_EQ(std::filesystem::exists(programFolder.file("VantrelError.Log")), c.logged);
    EXPECT_EQ(exitCodes, c.logged ? std::vector<int>{1} : std::vector<int>{});
    EXPECT_EQ(clipboard.empty(), !c.logged);  // the clipboard changes only at the end
    if (c.logged) {
      EXPECT_EQ(boxes.back().text,
                "Error log was written to the file " + programFolder.file("VantrelError.Log").string());
      EXPECT_EQ(consoleLines().back(), "Errorsys 3");
      // The log holds what the fault met: the user's alone, whatever the umask.
      EXPECT_EQ(std::filesystem::status(programFolder.file("VantrelError.Log")).permissions(),
                std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
  }
  // A warning shows the warning icon, anything below it the information icon.
  for (auto [severity, icon] : {std::pair{1, ErrorIcon::Warning}, {0, ErrorIcon::Information},
                                {3, ErrorIcon::Critical}}) {
    boxes.clear();
    answers = {"Retry"};
    ErrorRecord e = tableError();
    e.canRetry = true;
    e.severity = severity;
    STANDARDEH(e);
    EXPECT_EQ(boxes[0].icon, icon) << severity;
  }
}

TEST_F(ErrorHandlerTest, GuardedRetriesDefaultsOrAbandonsToTheCallersTrap) {
  int calls = 0;
  answers = {"Retry", "Retry"};
  auto flaky = [&]() -> int {
    if (++calls < 3) {
      ErrorRecord e = tableError();
      e.canRetry = true;
      e.canDefault = true;
      throw RuntimeError(e);
    }
    return 42;
  };
  EXPECT_EQ(guarded(flaky, -1), 42);
  EXPECT_EQ(calls, 3);

  calls = 0;
  answers = {"Ignore"};
  EXPECT_EQ(guarded(flaky, -1), -1);
  EXPECT_EQ(calls, 1);

  calls = 0;
  answers = {"Cancel", "No"};
  auto retryOnly = [&]() -> int {
    ++calls;
    ErrorRecord e = tableError();
    e.canRetry = true;
    throw RuntimeError(e);
  };
  EXPECT_THROW(guarded(retryOnly, -1), RuntimeError);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(exitCodes.empty());
}

TEST_F(ErrorHandlerTest, MessageTextShowsEveryPartInOrder) {
  ErrorRecord e = tableError();
  e.osCode = 2;
  e.canRetry = true;
  answers = {"Retry"};
  STANDARDEH(e);
  const std::string expected =
      "Release #: " + GETRELEASE() + "\nBuild #: " + GETBUILD() +
      "\nError DBFCDX/1001\rDescription : Open error\rFile : Clients.DBF\rOperation : DBUSEAREA"
      "\rThread ID : 7\n\rOperating system error : 2\rNo such file or directory\n"
      "\rCalled from OPENSYSTEMDATAFILES(120)\rCalled from DAILYSETUP(44)\rCalled from MAIN(9)"
      "\r\rA copy of this error message has been placed in the clipboard\rso that "
      "you may paste it into an EMail message\rto Vantrel Technical Support.";
  EXPECT_EQ(boxes.at(0).text, expected);

  ErrorRecord bare;
  bare.severity = 1;
  bare.thread = 3;
  EXPECT_EQ(ERRORMESSAGE(bare), "Warning ????" "/????;Thread ID : 3");
}

TEST_F(ErrorHandlerTest, TheEnginesPendingErrorJoinsTheCargo) {
  errorHooks().engineLastError = [] {
    return std::optional<EngineError>(EngineError{
        1012, "The record is locked by another station and cannot be written at this moment"});
  };
  ErrorRecord e = tableError();
  answers = {"OK"};
  STANDARDEH(e);
  ASSERT_TRUE(e.engineError);
  EXPECT_EQ(e.engineError->code, 1012);
  EXPECT_TRUE(ERRORMESSAGE(e).ends_with(
      ";Thread ID : 7;opening;The record is locked by another station and cannot;be written at "
      "this moment"))
      << ERRORMESSAGE(e);
  EXPECT_NE(logFile().find("oError:cargo        : {opening, 1012, The record is locked"),
            std::string::npos);

  // No pending error (code 0): the cargo stays as it was.
  errorHooks().engineLastError = [] { return std::optional<EngineError>(EngineError{0, ""}); };
  ErrorRecord quiet = tableError();
  STANDARDEH(quiet);
  EXPECT_FALSE(quiet.engineError);
}

TEST_F(ErrorHandlerTest, FatalErrorWritesTheLogAndTheReportWithoutSecrets) {
  ErrorRecord e = tableError();
  e.description = "SMTP login refused for password s3cret!";
  answers = {"OK"};
  EXPECT_EQ(STANDARDEH(e), ErrorAnswer::End);

  const std::string log = logFile();
  const std::string rule(78, '-');
  EXPECT_TRUE(log.starts_with("\r\n" + rule + "\r\nVantrel Release: " + GETRELEASE() +
                              "\r\nBuild #: " + GETBUILD() + "\r\n" + rule + "\r\nError Date: "))
      << log;
  for (const std::string& part : std::vector<std::string>{
       "\r\nOperating system    : ", "\r\noError:args         :\r\n          -> VALTYPE: C VALUE: Clients"
        "\r\n          -> VALTYPE: N VALUE: 2\r\n          -> VALTYPE: L VALUE: .T."
        "\r\n          -> VALTYPE: O CLASS: XbpDialog\r\noError:cargo        : opening"
        "\r\noError:description  : SMTP login refused for password ********"
        "\r\noError:filename     : Clients.DBF\r\noError:genCode      : 21"
        "\r\noError:operation    : DBUSEAREA\r\n" + rule + "\r\nFAULT TRACE STACK:\r\n" + rule +
        "\r\nCalled from OPENSYSTEMDATAFILES(120)\r\nCalled from DAILYSETUP(44)"
        "\r\nCalled from MAIN(9)\r\n"})
    EXPECT_NE(log.find(part), std::string::npos) << part << "\n---\n" << log;
  EXPECT_TRUE(log.ends_with("MAIN(9)\r\n"));

  const std::string report = clipboard;
  EXPECT_TRUE(report.starts_with("\n\n" + rule + "\nTo: Vantrel Technical Support "
                                 "<help@vantrel.example>\n" + rule + "\nError Encountered on "))
      << report;
  EXPECT_NE(report.find("\nCompany: Lakeside Dental\nTelephone: 555 123-4567\nUserName: Ann\n"
                        "Release #: "),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("\nCalled from MAIN(9)"), std::string::npos);
  EXPECT_EQ(report.find("s3cret"), std::string::npos);
  EXPECT_EQ(ScratchFolder::read(programFolder.file("VantrelError.Txt")), report);

  // Arguments that are no list; a second fatal error replaces the first log completely.
  ErrorRecord second;
  second.genCode = 33;
  second.description = "second";
  STANDARDEH(second);
  const std::string again = logFile();
  EXPECT_NE(again.find("oError:args         :\r\n           -> NIL\r\n"), std::string::npos);
  EXPECT_EQ(again.find("Clients.DBF"), std::string::npos);
  EXPECT_EQ(exitCodes, (std::vector<int>{1, 1}));
}

TEST_F(ErrorHandlerTest, AnUnwritableLogEndsTheProgramWithoutAReport) {
  programFolder.write("Vantrel", "a file, not a folder");
  runState().cUserDirectory = programFolder.file("Vantrel").string();
  ErrorRecord e = tableError();
  answers = {"OK"};
  EXPECT_EQ(STANDARDEH(e), ErrorAnswer::End);
  EXPECT_EQ(boxes.back().text, "Unable to open error log file");
  EXPECT_EQ(exitCodes, std::vector<int>{1});
  EXPECT_TRUE(clipboard.empty());
}

TEST_F(ErrorHandlerTest, RaisedErrorsCarryTheirThreadAndWhereTheyArose) {
  callChainResolveWaitMs() = 300000;  // the test binary is large and the machine may be busy
  try {
    ErrorRecord e;
    e.genCode = 21;
    openClientTable(e);
  } catch (RuntimeError& error) {
    resolveCallChain(error.record());
    const auto& chain = error.record().callChain;
    ASSERT_FALSE(chain.empty());
    EXPECT_TRUE(chain[0].function.ends_with("openClientTable")) << chain[0].function;
    EXPECT_EQ(chain[0].line, gRaiseLine);
    // The outer levels name the callers, the test itself among them.
    bool foundTest = false;
    for (const auto& level : chain)
      foundTest |= level.function.find("RaisedErrorsCarryTheirThread") != std::string::npos;
    EXPECT_TRUE(foundTest) << [&] { std::string all; for (const auto& l : chain) all += l.function + "(" + std::to_string(l.line) + ")\n"; return all; }();
    EXPECT_EQ(chain.back().function, "main");
    // Where the binary utilities are present, the levels carry their source lines.
    if (std::filesystem::exists("/usr/bin/addr2line")) {
      EXPECT_GT(chain[1].line, 0) << chain[1].function;
    }
    EXPECT_EQ(error.record().thread, currentThreadNumber());
    EXPECT_STREQ(error.what(), ERRORMESSAGE(error.record()).c_str());
  }
  long workerThread = 0;
  std::thread([&] { workerThread = RuntimeError(ErrorRecord{}).record().thread; }).join();
  EXPECT_NE(workerThread, currentThreadNumber());
}

TEST_F(ErrorHandlerTest, UncaughtExceptionsEndWithTheLog) {
  answers = {"OK"};
  EXPECT_EQ(reportUncaught(std::make_exception_ptr(std::runtime_error("bad index page"))),
            ErrorAnswer::End);
  EXPECT_EQ(boxes.at(0).buttons, std::vector<std::string>{"OK"});
  EXPECT_NE(boxes[0].text.find("Error C++/0\rDescription : bad index page"), std::string::npos);
  EXPECT_NE(logFile().find("oError:description  : bad index page"), std::string::npos);

  // A RuntimeError that reached a thread's entry can no longer retry.
  boxes.clear();
  ErrorRecord e = tableError();
  e.canRetry = e.canDefault = true;
  EXPECT_EQ(reportUncaught(std::make_exception_ptr(RuntimeError(e))), ErrorAnswer::End);
  EXPECT_EQ(boxes.at(0).buttons, std::vector<std::string>{"OK"});
}

TEST_F(ErrorHandlerTest, TableEngineErrorsGoThroughTheSameRules) {
  using tables::TableErrc;
  using tables::TableError;
  // A table held by another station and a failed append lock end quietly with their default.
  int calls = 0;
  EXPECT_EQ(guarded(
                [&]() -> int {
                  ++calls;
                  throw TableError(TableErrc::SharingViolation, "VTLData.DBF");
                },
                -1),
            -1);
  EXPECT_EQ(guarded([]() -> int { throw TableError(TableErrc::AppendConflict, "Clients.DBF"); }, -2),
            -2);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(boxes.empty());

  // Anything else is shown; a lock may be retried.
  answers = {"Retry", "Ignore"};
  calls = 0;
  EXPECT_EQ(guarded(
                [&]() -> int {
                  if (++calls < 3) throw TableError(TableErrc::LockFailed, "record 12", EAGAIN);
                  return 7;
                },
                -1),
            -1);
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].buttons, (std::vector<std::string>{"Abort", "Retry", "Ignore"}));
  EXPECT_NE(boxes[0].text.find("Error DBFCDX/1002\rDescription : lock failed: record 12"),
            std::string::npos)
      << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("Operating system error : " + std::to_string(EAGAIN)),
            std::string::npos);

  const ErrorRecord missing = tableErrorRecord(TableError(TableErrc::FileNotFound, "Clients.DBF"));
  EXPECT_EQ(missing.genCode, kErrorOpen);
  EXPECT_EQ(missing.osCode, ENOENT);
  EXPECT_FALSE(silentAnswer(missing));
  // The engine reports a file it may not open for writing as a sharing violation too; that is
  // no other station's hold and is not settled quietly.
  for (int os : {EACCES, EROFS}) {
    const ErrorRecord denied = tableErrorRecord(TableError(TableErrc::SharingViolation, "no access to Clients.DBF", os));
    EXPECT_EQ(denied.osCode, os);
    EXPECT_FALSE(silentAnswer(denied)) << os;
  }
  EXPECT_TRUE(silentAnswer(tableErrorRecord(TableError(TableErrc::SharingViolation, "Clients.DBF is in use elsewhere"))));
  EXPECT_TRUE(missing.callChain.front().function.ends_with("TestBody"))
      << missing.callChain.front().function;
}

TEST(LineSplit, BreaksAtWordsWithinTheWidth) {
  const std::string sentence =
      "The quick brown fox jumps over the lazy dog while the cat sleeps on a warm mat near the "
      "old stove in the kitchen tonight";
  ASSERT_EQ(sentence.size(), 120u);
  const std::string split = LINESPLIT(sentence, 50);
  const auto lines = [](const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t p; (p = s.find(';', start)) != std::string::npos; start = p + 1)
      out.push_back(s.substr(start, p - start));
    out.push_back(s.substr(start));
    return out;
  };
  const auto parts = lines(split);
  EXPECT_EQ(parts.size(), 3u) << split;
  for (const auto& l : parts) {
    EXPECT_LE(l.size(), 50u) << l;
    EXPECT_NE(l.back(), ' ') << l;
  }
  EXPECT_NE(split.back(), ';');
  EXPECT_EQ(StrTran(split, ";", " "), sentence);

  EXPECT_EQ(LINESPLIT("", 50), "");
  EXPECT_EQ(LINESPLIT("abcdefghij", 4), "abcd;efgh;ij");
  EXPECT_EQ(LINESPLIT("one\r\ntwo three", 50), "one;two three");
  EXPECT_EQ(LINESPLIT("short", 50), "short");
}

// The real dialog, on the offscreen platform: answered by clicking its button.
class ErrorDialogTest : public RunContextTest {
 protected:
  static void clickWhenShown(const QString& caption) {
    QTimer::singleShot(50, [caption] {
      for (int i = 0; i < 200; ++i) {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          for (auto* b : box->buttons())
            if (b->text() == caption) {
              b->click();
              return;
            }
        }
        QTest::qWait(10);
      }
    });
  }
};

TEST_F(ErrorDialogTest, TheBoxOffersTheErrorsChoicesAndReturnsTheClick) {
  ErrorRecord e = tableError();
  e.canRetry = true;
  e.canDefault = true;
  clickWhenShown("Ignore");
  EXPECT_EQ(STANDARDEH(e), ErrorAnswer::Default);

  // From a worker thread the box still opens on the GUI thread, where it is answered.
  QString title, text;
  QStringList captions;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    poll.stop();
    title = box->windowTitle();
    text = box->text();
    for (auto* b : box->buttons()) captions << b->text();
    for (auto* b : box->buttons())
      if (b->text() == "Retry") b->click();
  });
  poll.start(10);
  std::atomic<int> answer{-1};
  std::thread worker([&] {
    ErrorRecord w = tableError();
    w.canRetry = true;
    answer = static_cast<int>(STANDARDEH(w));
  });
  for (int i = 0; i < 1000 && answer == -1; ++i) QTest::qWait(10);
  worker.join();
  EXPECT_EQ(title, "Program Error Message");
  EXPECT_TRUE(text.contains("Description : Open error"));
  captions.sort();
  EXPECT_EQ(captions, (QStringList{"Cancel", "Retry"}));
  EXPECT_EQ(answer, static_cast<int>(ErrorAnswer::Retry));
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// The handler installed for what escapes everything: run in a child copy of this test program,
// which throws from a thread and must end with exit code 1 after writing the log and the report.
TEST(ErrorSys, AnUncaughtExceptionEndsTheProcessWithTheLog) {
  if (const char* folder = std::getenv("VT_ERRORSYS_CHILD")) {
    runState().cUserDirectory = folder;
    runState().cUserName = "Ann";
    errorHooks().messageBox = [](const ErrorBox&) { return std::string("OK"); };
    errorHooks().setClipboard = [](const std::string&) {};
    ERRORSYS();
    std::thread([] { throw std::runtime_error("index page 12 is damaged"); }).join();
    ADD_FAILURE() << "the process went on";
    return;
  }
  ScratchFolder folder;
  QProcess child;
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("VT_ERRORSYS_CHILD", QString::fromStdString(folder.path().string()));
  env.insert("ASAN_OPTIONS", "detect_leaks=0");
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=ErrorSys.AnUncaughtExceptionEndsTheProcessWithTheLog"});
  ASSERT_TRUE(child.waitForFinished(60000));
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 1) << child.readAll().toStdString();
  const std::string log = ScratchFolder::read(folder.file("VantrelError.Log"));
  EXPECT_NE(log.find("oError:description  : index page 12 is damaged"), std::string::npos) << log;
  const std::string report = ScratchFolder::read(folder.file("VantrelError.Txt"));
  EXPECT_NE(report.find("\nUserName: Ann\n"), std::string::npos) << report;
}

}  // namespace
}  // namespace vt
