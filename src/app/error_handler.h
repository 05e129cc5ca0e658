#pragma once
// The error handler: every run-time error that the failing code does not settle itself reaches
// STANDARDEH, which decides how the failed operation goes on.
//
// Run-time errors are C++ exceptions of one type, RuntimeError, carrying the error record (the
// table engine raises its own failures as RuntimeErrors too). Four kinds are settled silently, so
// that the callers' own retries see the failure: a division by zero, a "/" or "%" by 0, an open
// refused because another process holds the file, and a failed append lock. Every other error is
// shown with the choices it allows (retry, take the default, abandon, end); ending writes the
// error log "VantrelError.Log" in this machine's program folder, puts the error report on the
// clipboard and also writes it beside the log (a clipboard need not outlive the process), and ends
// with exit code 1 without the quit routine.
//
// A call site that can retry or go on with a default runs its operation through `guarded`, which
// loops on Retry and returns the default on Ignore. Anything else uncaught ends at the handler
// installed by ERRORSYS.

#include <exception>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/tables/table_error.h"

namespace vt {

// General codes the handler knows by number.
inline constexpr int kErrorDivideByZero = 11;
inline constexpr int kErrorNumeric = 12;
inline constexpr int kErrorOpen = 71;
inline constexpr int kErrorAppendLock = 78;
// The operating-system code of an open refused because another process holds the file: the
// table engine reports it so (a lock that is held gives EWOULDBLOCK, which counts the same).
inline constexpr int kOsSharingViolation = 32;

// One argument of the failed operation as the error log shows it: its type letter (C text,
// N number, D date, L logical, A list, B stored expression, O object, U nothing), its value as
// text, and an object's class name.
struct ErrorArg {
  char type = 'U';
  std::string value;
  std::string className;

  static ErrorArg text(std::string v) { return {'C', std::move(v), {}}; }
  static ErrorArg number(double v);
  static ErrorArg logical(bool v) { return {'L', v ? ".T." : ".F.", {}}; }
};

// The table engine's pending error, attached to the record by the handler.
struct EngineError {
  int code = 0;
  std::string message;
};

// One level of the call chain, from the function in which the error arose outward.
struct CallLevel {
  std::string function;
  int line = 0;
};

struct ErrorRecord {
  int genCode = 0;
  std::optional<std::string> subSystem;  // e.g. the table engine's name
  std::optional<int> subCode;
  int osCode = 0;
  int severity = 2;  // 0 none, 1 warning, 2 error, 3 fatal
  std::optional<std::string> description;
  std::string fileName;
  std::string operation;
  std::optional<std::vector<ErrorArg>> args;  // nothing: the log says "-> NIL"
  std::optional<std::string> cargo;
  // Set by the handler: the cargo became {previous cargo, engine code, engine message}.
  std::optional<EngineError> engineError;
  bool canRetry = false;
  bool canDefault = false;
  long thread = 0;  // filled when the error is raised
  // Filled when the error is raised: the raising function, and the return addresses of the
  // callers, named (with their source lines where the program carries them) only when the
  // chain is shown, so that errors settled silently cost no symbol look-up.
  std::vector<CallLevel> callChain;
  std::vector<void*> frames;
};

class RuntimeError : public std::exception {
 public:
  explicit RuntimeError(ErrorRecord record,
                        std::source_location where = std::source_location::current());
  const ErrorRecord& record() const { return record_; }
  ErrorRecord& record() { return record_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  ErrorRecord record_;
  std::string what_;
};

// The record of a table engine failure: a file held by another station is an open refused by a
// sharing violation, a failed append lock is the append-lock error (both settled silently); every
// engine error may take its default (the caller sees the failure), locks and files may be retried.
ErrorRecord tableErrorRecord(const tables::TableError& error,
                             std::source_location where = std::source_location::current());

// Turns the raw frames of a raised error into named levels of its call chain.
void resolveCallChain(ErrorRecord& error);
// How long the resolve waits for the binary utilities, in milliseconds (5 s: an error report does
// not hang on them; a large binary on a busy machine may need more).
int& callChainResolveWaitMs();

// The calling thread's number, as the error text shows it.
long currentThreadNumber();

enum class ErrorAnswer {
  Zero,     // the value 0 replaces the operation's result
  Retry,    // try the operation again
  Default,  // the operation ends with its default result, its failure visible to the caller
  Abandon,  // raise the error to the nearest enclosing trap
  End,      // the program ends (returned only where the end hook returns, as in tests)
};

// What the handler shows and where its results go; installable so that tests answer the boxes and
// keep the process. Defaults: Qt message boxes (on the GUI thread), the system clipboard, the
// process ends with _Exit.
enum class ErrorIcon { Critical, Warning, Information };
struct ErrorBox {
  std::string title;
  std::string text;  // ";" already turned into CR; line feeds as built
  ErrorIcon icon = ErrorIcon::Critical;
  std::vector<std::string> buttons;  // captions: "Abort", "Retry", "Ignore", "OK", "Cancel", "Yes", "No"
};
struct ErrorHooks {
  std::function<std::string(const ErrorBox&)> messageBox;  // returns the caption chosen
  std::function<void(const std::string&)> setClipboard;
  std::function<std::optional<EngineError>()> engineLastError;
  std::function<void(int)> endProcess;
  std::function<std::string()> supportAddress;
};
ErrorHooks& errorHooks();

// Installs the handler for everything that escapes: uncaught exceptions end at STANDARDEH.
void ERRORSYS();
// Hands an exception that reached a thread's entry or the event loop to the handler.
ErrorAnswer reportUncaught(std::exception_ptr error);

// The silent answer for the four settled kinds, or nothing.
std::optional<ErrorAnswer> silentAnswer(const ErrorRecord& error);
ErrorAnswer STANDARDEH(ErrorRecord& error);

// The texts the handler builds.
std::string ERRORMESSAGE(const ErrorRecord& error);
// Items 1 to 4 (release, build, error text, operating-system error), and with the call chain.
std::string errorMessageText(const ErrorRecord& error, bool withCallChain);
std::string errorReportText(const ErrorRecord& error);
std::string errorLogText(const ErrorRecord& error);
// The buttons for an error's retry and default rights.
std::vector<std::string> errorButtons(const ErrorRecord& error);
// Writes the error log afresh; false (after telling the user and ending) when it cannot be opened.
bool ERRORLOG(const ErrorRecord& error, int skip = 2);
std::string errorLogPath();
std::string errorReportPath();
// Breaks a text into lines of at most `width` characters at word boundaries, joined by ";".
std::string LINESPLIT(std::string_view text, size_t width);

// Division helpers for the settled numeric errors: by 0 the result is 0.
double safeDivide(double a, double b);
long safeModulo(long a, long b);

// Runs `op`; a RuntimeError goes to the handler: Retry runs it again, Default and Zero give
// `fallback`, Abandon raises it on to the caller's trap.
template <class T, class F>
T guarded(F&& op, T fallback) {
  for (;;) {
    try {
      return op();
    } catch (const tables::TableError& e) {
      ErrorRecord record = tableErrorRecord(e);
      switch (STANDARDEH(record)) {
        case ErrorAnswer::Retry: continue;
        case ErrorAnswer::Zero:
        case ErrorAnswer::Default:
        case ErrorAnswer::End: return fallback;
        case ErrorAnswer::Abandon: throw;
      }
    } catch (RuntimeError& e) {
      switch (STANDARDEH(e.record())) {
        case ErrorAnswer::Retry: continue;
        case ErrorAnswer::Zero:
          if constexpr (std::is_arithmetic_v<T>) return T{0};
          return fallback;
        case ErrorAnswer::Default:
        case ErrorAnswer::End: return fallback;
        case ErrorAnswer::Abandon: throw;
      }
    }
  }
}

}  // namespace vt
