#include "data/free_client_code.h"

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "core/xstring.h"
#include "data/codes_in_use.h"
#include "data/records_beside_index.h"
#include "data/table_seek.h"
#include "platform/tables/order.h"
#include "platform/tables/work_area.h"

namespace vt {

namespace {

using tables::Value;
using tables::WorkArea;

constexpr const char* kCodeTag = "ClientCode";
constexpr int kLastCounter = 9999;

// The counter of a code of `prefix` (its four digits after the prefix, blanks after them), 0 for a
// code of another prefix or with other characters where the digits stand.
int counterOf(std::string_view code, std::string_view prefix) {
  if (code.size() < 8 || code.compare(0, 4, prefix) != 0) return 0;
  if (code.find_first_not_of(' ', 8) != std::string_view::npos) return 0;
  int n = 0;
  for (const char c : code.substr(4, 4)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

bool hasTag(WorkArea& clients, std::string_view tag) {
  for (size_t n = 1; n <= clients.orderCount(); ++n)
    if (Upper(clients.order(n)->tagName()) == Upper(tag)) return true;
  return false;
}

std::string codeHere(const WorkArea& clients) {
  const Value v = clients.get("ClientID");
  return v.isText() ? v.text() : std::string();
}

int fieldWidth(const WorkArea& clients, std::string_view name) {
  const int i = clients.fieldIndex(name);
  return i < 0 ? 0 : clients.field(i).width;
}

// Runs `byOrder` with the ClientCode order controlling, or `byTable` (the table in its own order)
// where that order is not attached or its index was set aside as damaged, also when `byOrder` meets
// the damage. The caller puts the order back.
void withTheCodeOrder(WorkArea& clients, const std::function<void()>& byOrder, const std::function<void()>& byTable) {
  if (clients.indexesAside() || !hasTag(clients, kCodeTag)) return byTable();
  inTagOrder(clients, kCodeTag, [&] { clients.indexesAside() ? byTable() : byOrder(); });
}

// The records the ClientCode order (controlling) lacks: as the caller asked them, or asked now.
class BesideTheIndex {
 public:
  BesideTheIndex(WorkArea& clients, const AskedBesideTheIndex* asked)
      : keyIsCode_(Upper(AllTrim(clients.activeOrder()->keyExpression())) == "CLIENTID") {
    if (!asked) own_ = recordsBesideTheIndex(clients);
    records_ = asked ? &asked->records : &own_;
  }
  // Nothing where the order cannot tell what it lacks.
  const std::optional<std::vector<RecordBesideTheIndex>>& records() const { return *records_; }
  // The code one of them holds, as far as comparing it with `sought` (a code or a prefix) needs:
  // the record's key where the key is the code and `sought` is plain ASCII (which every code page
  // writes alike), else read from the record, on `clients`.
  std::string codeOf(WorkArea& clients, const RecordBesideTheIndex& r, std::string_view sought) const {
    if (keyIsCode_ && std::all_of(sought.begin(), sought.end(), [](char c) { return (c & 0x80) == 0; })) return r.key;
    clients.goTo(r.record);
    return codeHere(clients);
  }

 private:
  bool keyIsCode_;
  std::optional<std::vector<RecordBesideTheIndex>> own_;
  const std::optional<std::vector<RecordBesideTheIndex>>* records_ = nullptr;
};

// Deleted records hidden while a look runs; the order and the hiding as they were once it is done.
class LookScope {
 public:
  explicit LookScope(WorkArea& clients)
      : clients_(clients), order_(clients.orderNumber()), hidden_(clients.deletedHidden()) {
    clients_.setDeletedHidden(true);
  }
  ~LookScope() {
    if (!clients_.indexesAside()) clients_.setOrder(order_);
    clients_.setDeletedHidden(hidden_);
  }
  LookScope(const LookScope&) = delete;
  LookScope& operator=(const LookScope&) = delete;

 private:
  WorkArea& clients_;
  size_t order_;
  bool hidden_;
};

// One look for a prefix's lowest free counter.
class Look {
 public:
  Look(WorkArea& clients, std::string_view prefix, const FreeCodeLook& look)
      : clients_(clients), prefix_(prefix), look_(look) {}

  std::optional<FreeCode> run() {
    const uint32_t kept = clients_.recNo();
    const bool atEnd = clients_.eof();
    const LookScope scope(clients_);
    withTheCodeOrder(clients_, [&] { readTheOrder(); }, [&] { readTheTable(); });
    if (look_.passedOver) {
      moved_ = true;
      for (const auto& [n, record] : passed_) look_.passedOver(code(n), record);
    }
    if (moved_) clients_.goTo(atEnd ? clients_.recCount() + 1 : kept);
    if (next_ > kLastCounter) return std::nullopt;
    return FreeCode{code(next_), open_ && held_.upper_bound(next_) == held_.end()};
  }

 private:
  std::string code(int n) const { return prefix_ + PadL(std::to_string(n), 4, '0'); }

  void start() {
    next_ = std::clamp(look_.from, 1, kLastCounter + 1);
    open_ = true;
    held_.clear();
    passed_.clear();
  }

  // Steps `next_` past every counter the office's data name or a client the order does not lead to
  // holds.
  void passTakenOnes() {
    for (;;) {
      if (next_ > kLastCounter) return;
      if (look_.inUse && look_.inUse->names(prefix_, next_)) {
        passed(next_, 0);
      } else if (const auto it = held_.find(next_); it != held_.end()) {
        passed(next_, it->second);
      } else {
        return;
      }
      ++next_;
    }
  }

  void passed(int n, uint32_t record) {
    if (look_.passedOver) passed_.emplace_back(n, record);
  }

  // The order is walked from the prefix's counter `next_` on, each code of the prefix a live client
  // holds taken, until the first counter none holds: codes of a prefix stand together in code
  // order, their counters ascending.
  void readTheOrder() {
    start();
    const BesideTheIndex lacking(clients_, look_.asked);
    if (!lacking.records()) return readTheTable();
    for (const RecordBesideTheIndex& r : *lacking.records()) {
      if (r.deleted) continue;
      moved_ = true;
      if (const int n = counterOf(lacking.codeOf(clients_, r, prefix_), prefix_); n > 0) held_.emplace(n, r.record);
    }
    // A code of the prefix in the order: whether it settles the lowest free counter (false stops).
    const auto met = [&](std::string_view stored, uint32_t recno) {
      if (stored.compare(0, 4, prefix_) != 0) return false;  // past the prefix's codes
      const int n = counterOf(stored, prefix_);
      if (n == 0) return true;  // letters where the counter stands: no code made here is such
      passTakenOnes();
      if (next_ > kLastCounter) return false;
      if (n > next_) {
        open_ = false;
        return false;
      }
      if (n == next_) {
        passed(n, recno);
        ++next_;
      }
      return true;
    };
    const bool asciiPrefix = std::all_of(prefix_.begin(), prefix_.end(), [](char c) { return (c & 0x80) == 0; });
    const Value from(code(std::min(next_, kLastCounter)));
    if (asciiPrefix && Upper(AllTrim(clients_.activeOrder()->keyExpression())) == "CLIENTID") {
      // The keys hold the codes: a record is read only to see whether the client holding a code in
      // the way is deleted (its code free again).
      std::string record;
      const size_t codeWidth = static_cast<size_t>(fieldWidth(clients_, "ClientID"));
      clients_.walkKeys(from, [&](std::string_view key, uint32_t recno) {
        const std::string_view stored = key.substr(0, std::min(key.size(), codeWidth));
        if (stored.compare(0, 4, prefix_) == 0 && (look_.live == 0 || recno < look_.live)) {
          clients_.table().readRecord(recno, record);
          if (!record.empty() && record[0] == '*') return true;
        }
        return met(stored, recno);
      });
    } else {
      moved_ = true;
      for (clients_.seek(from, true); !clients_.eof() && met(codeHere(clients_), clients_.recNo());) clients_.skip();
    }
    passTakenOnes();
  }

  // Without the order: every live client's code of the prefix, read from the table in one pass.
  void readTheTable() {
    start();
    moved_ = true;
    clients_.setOrder(size_t(0));
    for (clients_.goTop(); !clients_.eof(); clients_.skip())
      if (const int n = counterOf(codeHere(clients_), prefix_); n > 0) held_.emplace(n, clients_.recNo());
    open_ = true;
    passTakenOnes();
  }

  WorkArea& clients_;
  const std::string prefix_;
  const FreeCodeLook& look_;
  int next_ = 1;
  bool open_ = true;
  bool moved_ = false;
  // Counters held by live clients that the walk of the order does not meet (all of them when the
  // table is read), with their records.
  std::map<int, uint32_t> held_;
  std::vector<std::pair<int, uint32_t>> passed_;
};

}  // namespace

std::optional<FreeCode> firstFreeClientCode(WorkArea& clients, std::string_view prefix, const FreeCodeLook& look) {
  return Look(clients, prefix, look).run();
}

AskedBesideTheIndex askBesideTheIndex(WorkArea& clients) {
  AskedBesideTheIndex asked;
  const uint32_t kept = clients.recNo();
  const bool atEnd = clients.eof();
  {
    const LookScope scope(clients);
    withTheCodeOrder(clients, [&] { asked.records = recordsBesideTheIndex(clients); }, [&] { asked.records.reset(); });
  }
  clients.goTo(atEnd ? clients.recCount() + 1 : kept);
  return asked;
}

bool seekHeldCode(WorkArea& clients, std::string_view code, const AskedBesideTheIndex* asked) {
  const std::string wanted = RTrim(code);
  uint32_t at = 0;
  {
    const LookScope scope(clients);
    const auto holds = [&] { return RTrim(codeHere(clients)) == wanted; };
    const auto byTable = [&] {
      at = 0;
      clients.setOrder(size_t(0));
      for (clients.goTop(); !clients.eof() && at == 0; clients.skip())
        if (holds()) at = clients.recNo();
    };
    const auto byOrder = [&] {
      at = 0;
      if (clients.seek(Value(PadR(wanted, size_t(std::max(fieldWidth(clients, "ClientID"), 1))))) && holds()) {
        at = clients.recNo();
        return;
      }
      const BesideTheIndex lacking(clients, asked);
      if (!lacking.records()) return byTable();
      for (const RecordBesideTheIndex& r : *lacking.records())
        if (!r.deleted && RTrim(lacking.codeOf(clients, r, wanted)) == wanted) {
          at = r.record;
          return;
        }
    };
    withTheCodeOrder(clients, byOrder, byTable);
  }
  clients.goTo(at != 0 ? at : clients.recCount() + 1);
  return at != 0;
}

}  // namespace vt
