#include "app/error_handler.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSysInfo>
#include <QThread>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/debug_console.h"
#include "app/run_context.h"
#include "app/secret_mask.h"
#include "app/settings.h"
#include "app/system_log.h"
#include "core/date.h"
#include "core/qt_text.h"
#include "core/xstring.h"

namespace vt {

namespace {

const std::string kRule(78, '-');

// "void vt::Foo::bar(int)" -> "vt::Foo::bar"; both spellings of an anonymous namespace become
// "{anonymous}", so that the compiler's and the resolver's names of one function compare equal.
std::string bareFunctionName(std::string_view signature) {
  const std::string text = StrTran(signature, "(anonymous namespace)", "{anonymous}");
  int depth = 0;
  size_t start = 0;
  size_t end = text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '<') ++depth;
    if (c == '>') --depth;
    if (depth != 0) continue;
    if (c == ' ') start = i + 1;  // a return type ends here
    if (c == '(') {
      end = i;
      break;
    }
  }
  if (start > end) start = 0;
  return text.substr(start, end - start);
}

struct FrameName {
  std::string function;
  int line = 0;
};

// Names the frames through the binary utilities' address resolver, which knows local functions
// and source lines; where it is missing, the dynamic symbol table gives the exported names. A
// frame whose code the optimiser folded together from several functions gives one level for each,
// the innermost first, as the resolver unfolds them.
std::vector<std::vector<FrameName>> nameFrames(const std::vector<void*>& frames) {
  std::vector<std::vector<FrameName>> names(frames.size(), std::vector<FrameName>(1));
  std::map<std::string, std::vector<size_t>> byObject;
  std::vector<std::uintptr_t> offsets(frames.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    Dl_info info{};
    if (!::dladdr(frames[i], &info) || !info.dli_fname) continue;
    // A return address points after the call; one byte back lies inside the calling line.
    offsets[i] = reinterpret_cast<std::uintptr_t>(frames[i]) - 1 -
                 reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    if (info.dli_sname) {
      int status = 0;
      char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
      names[i][0].function = bareFunctionName(status == 0 && demangled ? demangled : info.dli_sname);
      std::free(demangled);
    }
    std::string object = info.dli_fname;
    if (object.empty() || object.find('/') == std::string::npos) object = "/proc/self/exe";
    byObject[object].push_back(i);
  }
  for (const auto& [object, indexes] : byObject) {
    // -a starts each address's answer with the address, -i unfolds the inlined levels.
    QStringList arguments{"-a", "-f", "-i", "-C", "-e", QString::fromStdString(object)};
    for (size_t i : indexes) arguments << QStringLiteral("0x%1").arg(offsets[i], 0, 16);
    QProcess resolver;
    resolver.start(QStringLiteral("addr2line"), arguments);
    if (!resolver.waitForFinished(callChainResolveWaitMs()) || resolver.exitCode() != 0) continue;
    const QStringList lines = QString::fromLocal8Bit(resolver.readAllStandardOutput()).split('\n');
    size_t k = 0;  // the answer being read, for indexes[k - 1]
    std::vector<FrameName> levels;
    const auto keep = [&] {
      if (k > 0 && k <= indexes.size() && !levels.empty()) names[indexes[k - 1]] = levels;
      levels.clear();
    };
    for (qsizetype l = 0; l < lines.size(); ++l) {
      if (lines[l].startsWith(QStringLiteral("0x"))) {
        keep();
        ++k;
        continue;
      }
      if (lines[l].isEmpty() || l + 1 >= lines.size()) continue;
      const std::string function = lines[l].toStdString();
      const QString where = lines[++l];
      if (function == "??") continue;
      levels.push_back({bareFunctionName(function), where.mid(where.lastIndexOf(':') + 1).section(' ', 0, 0).toInt()});
    }
    keep();
  }
  return names;
}

}  // namespace

int& callChainResolveWaitMs() {
  static int wait = 5000;
  return wait;
}

namespace {

std::string operatingSystem() {
  return fromQt(QSysInfo::prettyProductName() + " " + QSysInfo::kernelType() + " " +
                QSysInfo::kernelVersion());
}

std::string numberText(long n) { return std::to_string(n); }

std::string cargoText(const ErrorRecord& e) {
  if (!e.engineError) return e.cargo.value_or("NIL");
  return "{" + e.cargo.value_or("NIL") + ", " + numberText(e.engineError->code) + ", " +
         e.engineError->message + "}";
}

bool onGuiThread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

// Runs `f` on the GUI thread and waits for it (the handler may run in any thread; widgets live on
// the GUI thread only).
template <class F>
void onGui(F&& f) {
  auto* app = QCoreApplication::instance();
  if (!app || onGuiThread()) {
    f();
    return;
  }
  QMetaObject::invokeMethod(app, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

std::string defaultMessageBox(const ErrorBox& box) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    std::fprintf(stderr, "%s\n%s\n", box.title.c_str(), box.text.c_str());
    // Without a screen nobody can answer: the choice that ends or gives up.
    for (const char* choice : {"OK", "Yes", "Abort"})
      for (const auto& b : box.buttons)
        if (b == choice) return b;
    return box.buttons.empty() ? std::string() : box.buttons.front();
  }
  std::string chosen;
  onGui([&] {
    QMessageBox dialog;
    dialog.setWindowTitle(toQt(box.title));
    dialog.setTextFormat(Qt::PlainText);
    QString text = toQt(box.text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    dialog.setText(text);
    dialog.setIcon(box.icon == ErrorIcon::Critical  ? QMessageBox::Critical
                   : box.icon == ErrorIcon::Warning ? QMessageBox::Warning
                                                    : QMessageBox::Information);
    for (const auto& caption : box.buttons)
      dialog.addButton(toQt(caption), QMessageBox::AcceptRole);
    dialog.exec();
    if (auto* b = dialog.clickedButton()) chosen = fromQt(b->text());
    if (chosen.empty() && !box.buttons.empty()) chosen = box.buttons.back();
  });
  return chosen;
}

std::string askBox(const ErrorBox& box) {
  auto& hook = errorHooks().messageBox;
  return hook ? hook(box) : defaultMessageBox(box);
}

void endProcess(int code) {
  if (auto& hook = errorHooks().endProcess) {
    hook(code);
    return;
  }
  std::fflush(nullptr);
  std::_Exit(code);
}

// A file of the user's own folder, the user's alone (an error report holds the data the fault met).
bool writeFile(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = ::fchmod(fd, 0600) == 0 && writeWholeFile(fd, bytes);
  return ::close(fd) == 0 && written;
}

std::string semicolonsTo(std::string text, char to) {
  for (auto& c : text)
    if (c == ';') c = to;
  return text;
}

// The error reached its end: log, report, exit code 1, no quit routine.
ErrorAnswer endWithLog(const ErrorRecord& error) {
  DEBUG("Errorsys 3");
  if (!ERRORLOG(error, 2)) return ErrorAnswer::End;
  const std::string report = errorReportText(error);
  writeFile(errorReportPath(), report);
  if (auto& hook = errorHooks().setClipboard) {
    hook(report);
  } else if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    onGui([&] { QGuiApplication::clipboard()->setText(toQt(report)); });
  }
  endProcess(1);
  return ErrorAnswer::End;
}

}  // namespace

ErrorArg ErrorArg::number(double v) {
  std::string text = AllTrim(Str(v, 20, std::floor(v) == v ? 0 : 4));
  return {'N', text, {}};
}

long currentThreadNumber() { return static_cast<long>(::gettid()); }

RuntimeError::RuntimeError(ErrorRecord record, std::source_location where)
    : record_(std::move(record)) {
  if (record_.thread == 0) record_.thread = currentThreadNumber();
  if (record_.callChain.empty()) {
    record_.callChain.push_back(
        {bareFunctionName(where.function_name()), static_cast<int>(where.line())});
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    record_.frames.assign(frames, frames + count);
  }
  what_ = ERRORMESSAGE(record_);
}

ErrorRecord tableErrorRecord(const tables::TableError& error, std::source_location where) {
  using tables::TableErrc;
  ErrorRecord r;
  r.subSystem = "DBFCDX";
  r.subCode = 1000 + static_cast<int>(error.code());
  r.description = error.what();
  r.osCode = error.osError();
  r.canDefault = true;
  switch (error.code()) {
    case TableErrc::SharingViolation:
      r.genCode = kErrorOpen;
      // Only a table held by another station is the quiet sharing violation; a file or folder
      // this user may not open for writing is a fault to show, however often it is retried.
      if (r.osCode == 0 || r.osCode == EWOULDBLOCK) r.osCode = kOsSharingViolation;
      r.canRetry = true;
      break;
    case TableErrc::FileNotFound:
      r.genCode = kErrorOpen;
      if (r.osCode == 0) r.osCode = ENOENT;
      r.canRetry = true;
      break;
    case TableErrc::AppendConflict: r.genCode = kErrorAppendLock; break;
    case TableErrc::LockFailed:
      r.genCode = 77;
      r.canRetry = true;
      break;
    case TableErrc::Io:
      r.genCode = 21;
      r.canRetry = true;
      break;
    case TableErrc::CorruptHeader:
    case TableErrc::CorruptMemo: r.genCode = 32; break;
    case TableErrc::BadExpression: r.genCode = 31; break;
    case TableErrc::NoSuchField: r.genCode = 14; break;
    case TableErrc::BadValue: r.genCode = 1; break;
    case TableErrc::ReadOnly: r.genCode = 39; break;
    case TableErrc::ExclusiveRequired: r.genCode = 76; break;
    case TableErrc::NoRecord: r.genCode = 36; break;
  }
  return RuntimeError(std::move(r), where).record();
}

void resolveCallChain(ErrorRecord& error) {
  if (error.frames.empty() || error.callChain.empty()) return;
  std::vector<FrameName> names;
  for (const auto& levels : nameFrames(error.frames)) names.insert(names.end(), levels.begin(), levels.end());
  error.frames.clear();
  // The first frames are this constructor and the raising function, which is already the first
  // level; the callers follow up to the program's entry.
  const std::string raiser = error.callChain.front().function;
  size_t first = names.size();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i].function == raiser) {
      first = i + 1;
      break;
    }
  if (first == names.size()) {
    // The raiser is not found by its name: skip the error machinery's own frames; the next frame
    // is the raiser when it has no name, else the caller the optimiser folded the raiser into.
    first = 0;
    while (first < names.size() && names[first].function.find("RuntimeError") != std::string::npos) ++first;
    if (first < names.size() && names[first].function.empty()) ++first;
  }
  for (size_t i = first; i < names.size(); ++i) {
    const auto& n = names[i];
    if (n.function.empty() || n.function.starts_with("__libc_start")) continue;
    error.callChain.push_back({n.function, n.line});
    if (n.function == "main") break;
  }
}

ErrorHooks& errorHooks() {
  static ErrorHooks hooks;
  return hooks;
}

std::string LINESPLIT(std::string_view text, size_t width) {
  std::vector<std::string> lines = wrapLines(text, width);
  std::string out;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (k) out += ';';
    out += lines[k];
  }
  return out;
}

double safeDivide(double a, double b) { return b == 0 ? 0 : a / b; }
long safeModulo(long a, long b) { return b == 0 ? 0 : a % b; }

std::optional<ErrorAnswer> silentAnswer(const ErrorRecord& e) {
  if (e.genCode == kErrorDivideByZero) return ErrorAnswer::Zero;
  if (e.genCode == kErrorNumeric) {
    const bool divides = e.operation.find_first_of("/%") != std::string::npos;
    const bool byZero = e.args && !e.args->empty() && e.args->back().type == 'N' &&
                        Val(e.args->back().value) == 0;
    if (divides && byZero) return ErrorAnswer::Zero;
    return std::nullopt;
  }
  if (e.genCode == kErrorOpen && e.canDefault &&
      (e.osCode == kOsSharingViolation || e.osCode == EWOULDBLOCK))
    return ErrorAnswer::Default;
  if (e.genCode == kErrorAppendLock && e.canDefault) return ErrorAnswer::Default;
  return std::nullopt;
}

std::string ERRORMESSAGE(const ErrorRecord& e) {
  std::string text = e.severity > 1 ? "Error " : "Warning ";
  text += e.subSystem ? *e.subSystem : "????";
  text += e.subCode ? "/" + numberText(*e.subCode) : "/????";
  if (e.description) text += ";Description : " + *e.description;
  if (!e.fileName.empty()) text += ";File : " + e.fileName;
  if (!e.operation.empty()) text += ";Operation : " + e.operation;
  text += ";Thread ID : " + numberText(e.thread);
  if (e.engineError) {
    if (e.cargo) text += ";" + LINESPLIT(*e.cargo, 50);
    text += ";" + LINESPLIT(e.engineError->message, 50);
  }
  return text;
}

std::string errorMessageText(const ErrorRecord& e, bool withCallChain) {
  std::string text = "Release #: " + GETRELEASE() + "\n";
  text += "Build #: " + GETBUILD() + "\n";
  text += ERRORMESSAGE(e) + "\n";
  if (e.osCode != 0)
    text += ";Operating system error : " + numberText(e.osCode) + ";" + std::strerror(e.osCode) +
            "\n";
  if (withCallChain)
    for (const auto& level : e.callChain)
      text += ";Called from " + Trim(level.function) + "(" + numberText(level.line) + ")";
  return maskSmtpPassword(text);
}

std::vector<std::string> errorButtons(const ErrorRecord& e) {
  if (e.canDefault && e.canRetry) return {"Abort", "Retry", "Ignore"};
  if (e.canRetry) return {"Retry", "Cancel"};
  if (e.canDefault) return {"OK", "Cancel"};
  return {"OK"};
}

std::string errorReportText(const ErrorRecord& e) {
  const std::string address =
      errorHooks().supportAddress ? errorHooks().supportAddress() : "support@vantrel.example";
  std::string report = "\n\n" + kRule + "\n";
  report += "To: Vantrel Technical Support <" + address + ">\n";
  report += kRule + "\n";
  report += "Error Encountered on " + DTOC(Date::today()) + " at " + currentTimeText() + "\n";
  if (settingsInstalled()) {
    const Settings& s = settings();
    report += "Company: " + s.Company_Name + "\n";
    const std::string phone = PadR(s.Company_Phone, 10);
    report += "Telephone: " + phone.substr(0, 3) + " " + phone.substr(3, 3) + "-" +
              phone.substr(6, 4) + "\n";
  }
  report += "UserName: " + runState().cUserName + "\n";
  report += semicolonsTo(errorMessageText(e, true), '\n');
  return maskSmtpPassword(report);
}

std::string errorLogText(const ErrorRecord& e) {
  const std::string nl = "\r\n";
  std::string log;
  log += nl + kRule;
  log += nl + "Vantrel Release: " + GETRELEASE();
  log += nl + "Build #: " + GETBUILD();
  log += nl + kRule;
  log += nl + "Error Date: " + DTOC(Date::today()) + " at " + currentTimeText();
  log += nl + "Operating system    : " + operatingSystem();
  log += nl + kRule;
  log += nl + "oError:args         :";
  if (e.args) {
    for (const auto& a : *e.args) {
      log += nl + std::string(9, ' ') + " -> VALTYPE: " + a.type;
      log += a.type == 'O' ? " CLASS: " + a.className : " VALUE: " + a.value;
    }
  } else {
    log += nl + std::string(10, ' ') + " -> NIL";
  }
  log += nl + "oError:cargo        : " + cargoText(e);
  log += nl + "oError:description  : " + e.description.value_or("");
  log += nl + "oError:filename     : " + e.fileName;
  log += nl + "oError:genCode      : " + numberText(e.genCode);
  log += nl + "oError:operation    : " + e.operation;
  log += nl + kRule;
  log += nl + "FAULT TRACE STACK:";
  log += nl + kRule;
  for (const auto& level : e.callChain)
    log += nl + "Called from " + Trim(level.function) + "(" + numberText(level.line) + ")";
  log += nl;
  return maskSmtpPassword(log);
}

std::string errorLogPath() {
  std::string folder = runState().cUserDirectory;
  if (folder.empty()) folder = USERDATAPATH();
  return (std::filesystem::path(folder) / "VantrelError.Log").string();
}

std::string errorReportPath() {
  return (std::filesystem::path(errorLogPath()).parent_path() / "VantrelError.Txt").string();
}

bool ERRORLOG(const ErrorRecord& error, int /*skip: the chain already starts where it arose*/) {
  const std::string path = errorLogPath();
  int fd = -1;
  for (int failures = 0; fd < 0;) {
    // The log holds the settings and the data the fault met: the user's own folder, the user's alone.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) ::fchmod(fd, 0600);  // also a log an older version left open to others
    if (fd < 0 && ++failures > 999) {
      askBox({"Program Error Message", "Unable to open error log file", ErrorIcon::Critical,
              {"OK"}});
      endProcess(1);
      return false;
    }
  }
  writeWholeFile(fd, errorLogText(error));
  ::close(fd);
  askBox({"Program Error Message", "Error log was written to the file " + path,
          ErrorIcon::Information, {"OK"}});
  return true;
}

ErrorAnswer STANDARDEH(ErrorRecord& error) {
  if (auto silent = silentAnswer(error)) return *silent;
  resolveCallChain(error);

  if (auto& engine = errorHooks().engineLastError) {
    if (auto pending = engine(); pending && pending->code != 0) error.engineError = *pending;
  }

  std::string text = errorMessageText(error, true);
  text += ";;A copy of this error message has been placed in the clipboard;so that "
          "you may paste it into an EMail message;to Vantrel Technical Support.";
  const ErrorIcon icon = error.severity >= 2   ? ErrorIcon::Critical
                         : error.severity == 1 ? ErrorIcon::Warning
                                               : ErrorIcon::Information;
  const std::string chosen =
      askBox({"Program Error Message", semicolonsTo(text, '\r'), icon, errorButtons(error)});

  if (chosen == "Retry") return ErrorAnswer::Retry;
  if (chosen == "Ignore") return ErrorAnswer::Default;
  if (chosen == "Cancel") {
    DEBUG("Errorsys 2");
    const std::string really = askBox(
        {"Program Error Message", "Exit with LOG file", ErrorIcon::Warning, {"Yes", "No"}});
    if (really != "Yes") return ErrorAnswer::Abandon;
  }
  return endWithLog(error);
}

ErrorAnswer reportUncaught(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const tables::TableError& e) {
    ErrorRecord record = tableErrorRecord(e);
    record.canRetry = false;
    record.canDefault = false;
    return STANDARDEH(record);
  } catch (RuntimeError& e) {
    ErrorRecord record = e.record();
    // Nothing encloses it any more: no retry, no default.
    record.canRetry = false;
    record.canDefault = false;
    return STANDARDEH(record);
  } catch (const std::exception& e) {
    ErrorRecord record;
    record.subSystem = "C++";
    record.subCode = 0;
    record.severity = 3;
    record.description = e.what();
    return STANDARDEH(RuntimeError(record).record());
  } catch (...) {
    ErrorRecord record;
    record.subSystem = "C++";
    record.severity = 3;
    record.description = "unknown exception";
    return STANDARDEH(RuntimeError(record).record());
  }
}

void ERRORSYS() {
  std::set_terminate([] {
    if (auto current = std::current_exception()) reportUncaught(current);
    std::fflush(nullptr);
    std::_Exit(1);
  });
}

}  // namespace vt
