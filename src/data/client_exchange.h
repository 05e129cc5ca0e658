#pragma once
// The client-exchange thread: on the exchange user's station it looks into the exchange folder once
// per poll period, merges every record of every "*.VTX" file (any letter case) into the client
// table, writes one line per record into "Exchange.Log" in the folder and erases each merged file.
//
// The thread has its own work areas (the client table and the postal-code table) and uses absolute
// paths only; it never changes the process's current folder. A file is held under an exclusive
// lock from its open to its erasure, so two stations polling one folder merge it once; a file
// changed in the last two seconds may still be arriving and waits for the next poll.
//
// The GUI thread steers it with AUTOEXCHANGESTOP (returns once the run has ended) and
// AUTOEXCHANGESTART (a new run of the same object); long operations on the tables pair the two.

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/tables/value.h"

namespace vt::tables {
class WorkArea;
}

namespace vt {

struct ClientExchangeHooks {
  // Sleeps the hundredths of a second (the three seconds between lock tries).
  std::function<void(int hundredths)> sleep;
  std::function<void()> clink;
  std::function<void()> chimes;
  // Hooks left empty do what the program does.
  static ClientExchangeHooks program();
};

class ClientExchange {
 public:
  explicit ClientExchange(ClientExchangeHooks hooks = {});
  ~ClientExchange();  // stops the run and waits for it
  ClientExchange(const ClientExchange&) = delete;
  ClientExchange& operator=(const ClientExchange&) = delete;

  // Makes the object active again; returns it.
  ClientExchange& Init();
  // Begins a run on a thread of its own, unless a run is still active.
  void start();
  // Asks the run to end; returns at once.
  ClientExchange& Stop();
  // The pause between polls: `nClientExchangeDelay` seconds, over at once when stopped.
  ClientExchange& Wait();
  // 1 while a run is active, 0 otherwise.
  int Status() const { return nStatus_.load(); }
  // Waits until the run has ended.
  void join();

  // One poll over the folder on the calling thread's open tables (a run does this on its own
  // thread; tests call it directly). `zipCodes` is the postal-code table, when one is open.
  void poll(tables::WorkArea& clients, tables::WorkArea* zipCodes);

  std::atomic<bool> lActive{false};

 private:
  void Execute();
  void mergeFile(const std::filesystem::path& file, tables::WorkArea& clients, tables::WorkArea* zipCodes,
                 bool& okToErase, std::FILE* log);
  void mergeRecord(const std::vector<std::string>& record, tables::WorkArea& clients, tables::WorkArea* zipCodes);
  bool lockRecord(tables::WorkArea& clients);

  ClientExchangeHooks hooks_;
  // The files refused so far (name, size and time of change), logged once each.
  std::set<std::string> refused_;
  std::atomic<int> nStatus_{0};
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable stopped_;
};

// Why the bytes are no client-exchange file (a zero byte, a control byte, UTF-16 text, a line
// that is no record), in words; empty for a file of the expected form.
std::string exchangeFileProblem(std::string_view bytes);

// The exchange folder: `cClientExchangeFolder` with "\" read as "/", relative to the data folder.
std::filesystem::path clientExchangeFolderPath();

// CLIENTUPDATE: writes the value into the named column of the current client record (the caller
// holds its lock); with `nClientExchangeUpdate` 1 an empty value writes nothing, and a column the
// table lacks is skipped.
void CLIENTUPDATE(tables::WorkArea& clients, std::string_view name, const tables::Value& value);

// The process's exchange object: created once, with its first run started, when
// `lIsClientExchange` is on (null otherwise).
ClientExchange* createClientExchange(ClientExchangeHooks hooks = {});
ClientExchange* oClientExchange();
void destroyClientExchange();

// The control operations; each does nothing unless `lIsClientExchange` is on and the object exists.
void AUTOEXCHANGESTOP();
void AUTOEXCHANGESTART();
// How often the two were called since the start (for tests of the pairing).
int autoExchangeStops();
int autoExchangeStarts();

}  // namespace vt
