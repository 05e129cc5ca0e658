/*
 * Merges client records from files dropped in a shared folder into the client table, on a
 * background thread. Each run opens its tables, then alternates Wait and poll until lActive falls;
 * poll collects the files, mergeFile locks, checks and reads one of them, and mergeRecord writes
 * the fields of one record. Stop clears lActive and wakes Wait; the loops over files, records and
 * lock tries watch the same flag, so a run can end in the middle of a file, which then stays for
 * the next run. Stop leaves the flag off, so a further run needs Init before start.
 */
#include "data/client_exchange.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/quit.h"
#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/system_log.h"
#include "core/codepage.h"
#include "core/csv_record.h"
#include "core/date.h"
#include "core/xstring.h"
#include "data/client_codes.h"
#include "data/data_files.h"
#include "data/free_client_code.h"
#include "data/process_worker.h"
#include "data/schedule_repair.h"
#include "data/table_defs.h"
#include "data/try_hooks.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/folder.h"
#include "platform/tables/work_area.h"
#include "text/normalise.h"

namespace vt {

namespace fs = std::filesystem;

namespace {

using TValue = tables::Value;
using tables::WorkArea;

constexpr auto kArrivalTime = std::chrono::seconds(2);
// Ten tries with 300 hundredths after each failure: a record held elsewhere costs 30 seconds of
// pauses before it is given up.
constexpr int kLockTries = 10;
constexpr int kLockPauseHundredths = 300;

// Counted at the top of each call, so calls count even when the exchange is off or has no object.
std::atomic<int> exchangeStops{0};
std::atomic<int> exchangeStarts{0};

void trace(const std::string& text, const char* colour) {
  if (runState().Debugging) DEBUG(text, colour);
}

// Built at the first call, so it does not depend on the order in which other global objects are
// set up.
ProcessWorker<ClientExchange>& theExchange() {
  static ProcessWorker<ClientExchange> exchange;
  return exchange;
}

// A regular file, not a link: a link would have the shared client table take in whatever file of
// the station's account it points at.
bool isExchangeFile(const fs::directory_entry& entry) {
  // symlink_status looks at the entry itself, where status would report on a link's target. An
  // entry that cannot be examined has another type and is passed over.
  std::error_code ec;
  return entry.symlink_status(ec).type() == fs::file_type::regular && Upper(entry.path().extension().string()) == ".VTX";
}

// Still being written: changed within the last two seconds.
bool mayBeArriving(const fs::path& file) {
  // A file whose time cannot be read is not held back here; opening it decides. A time ahead of
  // this clock gives a negative age, which also counts as arriving.
  std::error_code ec;
  const auto changed = fs::last_write_time(file, ec);
  return !ec && fs::file_time_type::clock::now() - changed < kArrivalTime;
}

// Text of blanks only, an empty date and nil are empty; a value of another kind, such as a zero,
// counts as filled.
bool emptyValue(const TValue& v) {
  if (v.isText()) return AllTrim(v.text()).empty();
  if (v.isDate()) return v.date().isEmpty();
  return v.isNil();
}

std::string removeChars(std::string_view text, std::string_view chars) {
  std::string out;
  for (char c : text)
    if (chars.find(c) == std::string_view::npos) out += c;
  return out;
}

// 0 for a column the table lacks; CLIENTUPDATE then skips that column anyway.
int fieldWidth(const WorkArea& clients, std::string_view name) {
  const int i = clients.fieldIndex(name);
  return i < 0 ? 0 : clients.field(i).width;
}

// A code of eight letters and digits after the padding (letters beyond ASCII among them, as an
// office's codes carry them); anything else could name a path or a record the sender never meant.
bool validCode(const std::string& code) {
  if (code.size() != 8) return false;
  for (char c : code)
    if (!client_codes::isLetterOrDigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// A file's name and state, so that a refused file is logged again only once it has changed.
std::string fileIdentity(const fs::path& file, size_t size) {
  // An unreadable time counts as 0, so the file still has a stable identity by name and size.
  std::error_code ec;
  const auto changed = fs::last_write_time(file, ec);
  return file.string() + "|" + std::to_string(size) + "|" +
         std::to_string(ec ? 0 : changed.time_since_epoch().count());
}

}  // namespace

std::string exchangeFileProblem(std::string_view bytes) {
  // Tested before the loop, which would otherwise blame the zero bytes that plain letters have in
  // UTF-16.
  if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
    return "it is UTF-16 text";
  int line = 1;
  // A record runs to a line feed outside quotes; one with text needs a separator outside quotes.
  bool lineHasText = false, lineHasSeparator = false, inQuotes = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0) return "it holds a zero byte on line " + std::to_string(line);
    // Accepted only when nothing but more such marks and line ends follow; elsewhere the byte
    // falls through to the control-byte test. The last line is still checked after the loop.
    if (b == 26 && bytes.find_first_not_of("\x1A\r\n", i) == std::string_view::npos) break;  // end-of-file mark
    if (b < 32 && b != '\t' && b != '\r' && b != '\n') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02X", b);
      return "it holds the control byte " + std::string(hex) + " (hex) on line " + std::to_string(line);
    }
    if (b == '"') {
      inQuotes = !inQuotes;
    } else if (b == '\n') {
      // Counted within quotes too, so that line numbers match the file, though such a feed does
      // not end the record. A record over several lines is therefore reported by its last line.
      ++line;
      if (inQuotes) continue;
      if (lineHasText && !lineHasSeparator) return "line " + std::to_string(line - 1) + " is not a record";
      lineHasText = lineHasSeparator = false;
    } else if ((b == ',' || b == '\t') && !inQuotes) {
      lineHasSeparator = true;
    } else if (b != ' ' && b != '\r') {
      lineHasText = true;
    }
  }
  // The last record may lack its line feed; line has not moved past it, so nothing is subtracted
  // here.
  if (lineHasText && !lineHasSeparator) return "line " + std::to_string(line) + " is not a record";
  return {};
}

ClientExchangeHooks ClientExchangeHooks::program() {
  // The waits between lock tries and the clink of a failed one are a store's.
  TryHooks tries;
  tries.fillEmpty();
  ClientExchangeHooks h;
  h.sleep = tries.pause;
  h.clink = tries.clink;
  h.chimes = [] {
    if (prefs().Play_Sounds) PLAYSOUND("Chimes.Wav");
  };
  return h;
}

fs::path clientExchangeFolderPath() {
  const fs::path named(StrTran(settings().cClientExchangeFolder, "\\", "/"));
  return named.is_absolute() ? named : dataFolder() / named;
}

void CLIENTUPDATE(WorkArea& clients, std::string_view name, const tables::Value& value) {
  if (clients.fieldIndex(name) < 0) return;
  // Under any other setting an empty value goes through and blanks what the client had in that
  // column.
  if (settings().nClientExchangeUpdate == 1 && emptyValue(value)) return;
  clients.put(name, value);
}

// Each hook is filled by itself, so a caller may replace just one. Init belongs here because poll,
// called without start, would otherwise stop at the first file.
ClientExchange::ClientExchange(ClientExchangeHooks hooks) : hooks_(std::move(hooks)) {
  const ClientExchangeHooks defaults = ClientExchangeHooks::program();
  if (!hooks_.sleep) hooks_.sleep = defaults.sleep;
  if (!hooks_.clink) hooks_.clink = defaults.clink;
  if (!hooks_.chimes) hooks_.chimes = defaults.chimes;
  Init();
}

// A std::thread destroyed while still joinable ends the program, so the run must be over before
// the members go.
ClientExchange::~ClientExchange() {
  Stop();
  join();
}

ClientExchange& ClientExchange::Init() {
  std::lock_guard lock(mutex_);
  lActive = true;
  return *this;
}

// A run that was stopped but has not ended still has status 1, and start then begins nothing: join
// comes between Stop and start. thread_ has no lock of its own, so start and join belong to one
// controlling thread.
void ClientExchange::start() {
  if (nStatus_ == 1) return;  // the run goes on undisturbed
  // A finished run leaves its thread joinable, and assigning over a joinable thread would end the
  // program.
  if (thread_.joinable()) thread_.join();
  nStatus_ = 1;
  thread_ = std::thread([this] { Execute(); });
}

ClientExchange& ClientExchange::Stop() {
  {
    // The flag changes under the mutex Wait holds while testing it; otherwise the notification
    // could fall between that test and the sleep and be lost.
    std::lock_guard lock(mutex_);
    lActive = false;
  }
  stopped_.notify_all();
  return *this;
}

ClientExchange& ClientExchange::Wait() {
  // A tenth of the delay: 30 seconds make ten waits of 3000 ms. The setting is read once per
  // pause, so a change takes effect at the next one.
  const auto tenth = std::chrono::milliseconds(settings().nClientExchangeDelay * 100);
  std::unique_lock lock(mutex_);
  for (int i = 0; i < 10 && lActive; ++i) stopped_.wait_for(lock, tenth, [this] { return !lActive; });
  return *this;
}

// Does not ask the run to end; without Stop before it, this waits for as long as the run goes on
// polling.
void ClientExchange::join() {
  if (thread_.joinable()) thread_.join();
}

void ClientExchange::Execute() {
  pthread_setname_np(pthread_self(), "ClientExchange");
  trace("Client Exchange Started at " + currentTimeText(), "G+/N");
  dataTables().closeAll();
  // The postal-code table is optional: without it poll gets a null pointer and only the city
  // fill-in is left out.
  const bool zipCodes = OPENZIPCODEFILE();
  WorkArea* clients = nullptr;
  if (OPENDBFFILE(true, "", kClientTable, kClientAlias)) {
    clients = &dataTables().select(kClientAlias);
    try {
      // A false return keeps the client table in use with no order set here. An exception gives
      // the table up, and the run then ends after its first Wait.
      if (tables::openStructuralIndex(*clients) && clients->orderCount() >= 1) clients->setOrder(size_t{1});
    } catch (const std::exception& e) {
      trace(std::string("Client Exchange: no index: ") + e.what(), "R+/N");
      clients = nullptr;
    }
  }
  // The first poll comes one full delay after the start, not at once.
  Wait();
  while (lActive && clients) {
    try {
      poll(*clients, zipCodes ? dataTables().find(kZipCodeAlias) : nullptr);
    } catch (const std::exception& e) {
      // A failure costs only the rest of this poll. Files not yet erased are read again at the
      // next one.
      trace(std::string("Client Exchange Failed: ") + e.what(), "R+/N");
    }
    if (lActive) Wait();
  }
  dataTables().closeAll();
  trace("Client Exchange Terminated at " + currentTimeText(), "R+/N");
  // Set last, so that whoever sees status 0 can count on the tables being closed.
  nStatus_ = 0;
}

void ClientExchange::poll(WorkArea& clients, WorkArea* zipCodes) {
  const fs::path folder = clientExchangeFolderPath();
  trace("Client Exchange Polling \"" + folder.string() + "/\" at " + currentTimeText(), "BG+/N");
  std::vector<fs::path> files;
  std::error_code ec;
  // The files are gathered before any is erased, so the listing never runs over a changing folder.
  // A missing or unreadable folder ends the loop without an exception.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (isExchangeFile(*it)) files.push_back(it->path());
  if (files.empty()) return;
  // Sorted by path to give a fixed order: when two files carry the same client, the later name has
  // the last word.
  std::sort(files.begin(), files.end());
  const Settings& s = settings();
  std::FILE* log = nullptr;
  if (s.lClientExchangeLog) {
    // Shared like the folder, and never written through a link.
    const int fd = tables::openSharedFile(folder / "Exchange.Log", O_WRONLY | O_APPEND);
    // After fdopen succeeds the stream owns the descriptor and fclose ends both; only its failure
    // leaves the descriptor to be closed here.
    if (fd >= 0 && !(log = ::fdopen(fd, "ab"))) ::close(fd);
  }
  // One flag for the whole poll: after a record that got no lock, its file and those after it stay
  // in the folder, to be merged again next time.
  bool okToErase = true;
  for (const fs::path& file : files) {
    if (!lActive) break;
    mergeFile(file, clients, zipCodes, okToErase, log);
  }
  if (log) std::fclose(log);
  if (s.lClientExchangeSound) hooks_.chimes();
}

void ClientExchange::mergeFile(const fs::path& file, WorkArea& clients, WorkArea* zipCodes, bool& okToErase,
                               std::FILE* log) {
  trace("VTX: Processing File " + shownPath(file.string()), "BG+/N");
  if (mayBeArriving(file)) return;
  const int fd = tables::openRegularFile(file, O_RDONLY);
  if (fd < 0) return;
  // The file's lock is let go before its descriptor closes, never by the close alone: a mount
  // may go on answering for a lock let go so.
  struct Held {
    int descriptor;
    ~Held() {
      ::flock(descriptor, LOCK_UN);
      ::close(descriptor);
    }
  } const held{fd};
  // Held from here to the erasure; a station that got the file before it was erased finds it gone
  // (another file, or none, under the name) once it holds the lock.
  struct stat opened {}, named {};
  // LOCK_NB leaves a file to the station holding it instead of waiting. Inode and device together
  // tell whether the name still means the file that was opened.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &opened) != 0 || ::lstat(file.c_str(), &named) != 0 ||
      opened.st_ino != named.st_ino || opened.st_dev != named.st_dev)
    return;
  std::string bytes;
  char buffer[8192];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(n));
  // A damaged or foreign file is refused whole and left where it is: read as records, its bytes
  // would make clients of their own.
  if (const std::string problem = exchangeFileProblem(bytes); !problem.empty()) {
    // refused_ lives as long as the object, so a stop and restart does not log the same file
    // again.
    if (!refused_.insert(fileIdentity(file, bytes.size())).second) return;
    const std::string what = "Refused File " + shownPath(file.string()) + ": " + problem;
    trace("VTX: " + what, "R+/N");
    if (log) {
      std::fputs((DTOC(Date::today()) + " @ " + currentTimeText() + ": " + what + "\r\n").c_str(), log);
      std::fflush(log);
    }
    return;
  }
  CsvFile csv(bytes);
  const size_t fieldCount = clients.fieldCount();
  std::vector<std::string> record;
  const std::string label = settings().cClientLabel;
  while (lActive && !csv.atEnd()) {
    READCSVLINE(csv, record, fieldCount);
    // mergeRecord reads up to index 16; a shorter record gets empty fields there instead of a read
    // past its end.
    record.resize(std::max<size_t>(record.size(), 17));
    // "ab12" becomes "0000AB12". An empty first field becomes eight zeros, which is why the next
    // test skips a blank line, without a log line.
    const std::string code = PadL(Upper(AllTrim(record[0])), 8, '0');
    if (code == "00000000") {
      trace("VTX: Null Record Encountered", "G+/N");
      continue;
    }
    std::string action;
    if (!validCode(code)) {
      trace("VTX: Rejected Client #" + code, "R+/N");
      // A rejected code does not keep the file from being erased; the same bytes would be rejected
      // at every poll.
      action = "Rejected";
    } else {
      bool appended = false;
      // The client holding the code, also one another program appended without the index: a code
      // no client holds is the only one a new client is added under.
      if (seekHeldCode(clients, code)) {
        action = "Updated";
        trace("VTX: Updated Client #" + code, "G+/N");
      } else if (clients.appendBlank()) {
        appended = true;
        clients.put("ClientID", TValue(code));
        action = "Added";
        trace("VTX: Added Client #" + code, "G+/N");
      }
      if ((appended || action == "Updated") && lockRecord(clients)) {
        mergeRecord(record, clients, zipCodes);
        clients.unlock(clients.recNo());
      } else {
        // Also reached when appendBlank failed, with action still empty. The file is kept so that
        // the record gets another chance.
        action = "No Lock";
        okToErase = false;
        if (appended) clients.unlock(clients.recNo());
      }
    }
    if (log) {
      const std::string line = AllTrim(DTOC(Date::today()) + " @ " + currentTimeText() + ": " + action + " " + label +
                                       " #" + code + " from " + shownPath(file.string()));
      std::fputs((line + "\r\n").c_str(), log);
      // Flushed line by line, so the log holds what was done even if a later record throws.
      std::fflush(log);
    }
  }
  // Erased while the lock is still held, since held is released on leaving the method. A file
  // broken off by Stop is later merged from its first record; clients it already added are then
  // found by code and updated.
  if (lActive && okToErase) ::unlink(file.c_str());
}

bool ClientExchange::lockRecord(WorkArea& clients) {
  if (clients.isLocked(clients.recNo())) return true;  // a new record, locked by its append
  int tries = kLockTries;
  while (lActive && tries > 0 && !clients.rlock()) {
    hooks_.clink();
    hooks_.sleep(kLockPauseHundredths);
    --tries;
  }
  // Nine failures and a success leave tries at 1; ten failures bring it to 0, which tells the two
  // apart.
  return lActive && tries > 0;
}

// Fields go by fixed position, not by a heading: the e-mail is 12, the birth date 13. The caller
// holds the record's lock.
void ClientExchange::mergeRecord(const std::vector<std::string>& r, WorkArea& clients, WorkArea* zipCodes) {
  const Settings& s = settings();
  static constexpr std::string_view kPhoneChars = "()- ";
  static constexpr std::string_view kZipChars = " ()-[]/\\ABCDEFGHIJKLMNOPQRSTUVWXYZ#@*!?$%&_:;}{<>.,";
  auto text = [&](std::string_view name, std::string value) { CLIENTUPDATE(clients, name, TValue(value)); };
  text("FirstName", TEXTPARSER(r[1], {}, TextKind::Name));
  text("LastName", TEXTPARSER(r[2], {}, TextKind::Name));
  text("DayPhone", TEXTPARSER(r[3], kPhoneChars));
  text("BusPhone", TEXTPARSER(r[4], kPhoneChars));
  text("Address1", TEXTPARSER(r[5]));
  text("Address2", TEXTPARSER(r[6]));
  text("City", TEXTPARSER(r[7], {}, TextKind::Place));
  text("State", Upper(TEXTPARSER(r[8])));
  text("ZipCode", Left(TEXTPARSER(r[9], kZipChars), 9));
  text("CellPhone", Left(TEXTPARSER(r[10], kPhoneChars), 10));
  text("Fax", Left(TEXTPARSER(r[11], kPhoneChars), 10));
  CLIENTUPDATE(clients, "DOB", TValue(CTOD(Trim(r[13]))));

  // The postal-code fill-in: an empty city from the postal-code table.
  if (zipCodes && zipCodes->fieldIndex("City") >= 0 && zipCodes->fieldIndex("State") >= 0 &&
      AllTrim(clients.get("City").text()).empty() && !AllTrim(clients.get("ZipCode").text()).empty()) {
    // The code looked up is the one now in the record, which may be older than this file. A hit
    // writes both columns directly, so a state merged above gives way to the table's.
    if (zipCodes->seek(TValue(AllTrim(clients.get("ZipCode").text())))) {
      clients.put("City", TValue(Trim(zipCodes->get("City").text())));
      clients.put("State", TValue(Trim(zipCodes->get("State").text())));
    }
  }

  const EMailField& e = s.aEMailField;
  // With an "@R" picture, its literal characters are taken out of the value: "@R (999) 999-9999"
  // leaves "()-", and "(555) 123-4567" becomes "555 1234567". Another picture leaves the value as
  // it came; without one, blanks go and letters become small.
  std::string eMail = r[12];
  if (e.pictureSet && e.picture.find("@R") != std::string::npos)
    eMail = removeChars(eMail, removeChars(Upper(e.picture), "@R9A!#X "));
  else if (!e.pictureSet)
    eMail = Lower(StrTran(eMail, " ", ""));
  text("EMail", eMail);

  // Spouse names are parsed when spouse data are shown, and stored as sent, padded to the column,
  // when only the spouse fields or date are configured. With neither, the spouse columns stay
  // untouched, the birth date included.
  if (s.Show_Spouse_Data) {
    text("SpouseFN", TEXTPARSER(r[14], {}, TextKind::Name));
    text("SpouseLN", TEXTPARSER(r[15], {}, TextKind::Name));
  } else if (!s.aSpouseFields.empty() || !s.cSpouseDate.empty()) {
    text("SpouseFN", PadR(r[14], static_cast<size_t>(fieldWidth(clients, "SpouseFN"))));
    text("SpouseLN", PadR(r[15], static_cast<size_t>(fieldWidth(clients, "SpouseLN"))));
  } else {
    return;
  }
  CLIENTUPDATE(clients, "SpouseDOB", TValue(CTOD(AllTrim(r[16]))));
}

ClientExchange* createClientExchange(ClientExchangeHooks hooks) {
  // Moves from hooks, which it holds by reference, so it may run only once and only during this
  // call.
  const auto make = [&] { return std::make_unique<ClientExchange>(std::move(hooks)); };
  return theExchange().create(settings().lIsClientExchange, make, quitHooks().autoExchangeStop, AUTOEXCHANGESTOP);
}

ClientExchange* oClientExchange() { return theExchange().get(); }

void destroyClientExchange() { theExchange().destroy(); }

// Once this returns, the run has closed its tables. Never call it on the exchange thread, which
// would then join itself.
void AUTOEXCHANGESTOP() {
  ++exchangeStops;
  ClientExchange* x = oClientExchange();
  if (!x || !settings().lIsClientExchange) return;
  x->Stop();
  x->join();
}

void AUTOEXCHANGESTART() {
  ++exchangeStarts;
  ClientExchange* x = oClientExchange();
  if (!x || !settings().lIsClientExchange) return;
  // Init must come first: with the flag still off, the new run would end without a poll.
  x->Init();
  x->start();
}

int autoExchangeStops() { return exchangeStops; }
int autoExchangeStarts() { return exchangeStarts; }

}  // namespace vt
