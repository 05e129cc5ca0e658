#include "clients/client_rows.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "app/settings.h"
#include "core/xstring.h"
#include "data/lookups.h"
#include "platform/tables/order.h"
#include "platform/tables/sequential_scan.h"
#include "platform/tables/work_area.h"

namespace vt {

namespace {

// Puts the table back where it stood (its end included).
struct KeepPlace {
  tables::WorkArea& area;
  uint32_t record = area.recNo();
  bool atEnd = area.eof();
  ~KeepPlace() { area.goTo(atEnd ? area.recCount() + 1 : record); }
};

// The tag Name's key, which the rows compute themselves from the record's bytes.
const std::string kNameKey = R"(Upper(PadR(IIf(Empty(LastName),"",Trim(LastName)+", ")+FirstName,24)))";
constexpr size_t kNameKeyLength = 24;

struct KeyedRow {
  std::array<char, kNameKeyLength> key;
  uint32_t record;
  std::string code;
};

std::string codeOf(tables::WorkArea& clients) { return RTrim(clients.get("ClientID").text()); }

}  // namespace

ClientRows::ClientRows(tables::WorkArea& clients) : clients_(clients) {
  tables::IndexOrder* order = clients.activeOrder();
  const int first = clients.fieldIndex("FirstName");
  const int last = clients.fieldIndex("LastName");
  const int id = clients.fieldIndex("ClientID");
  if (order && Upper(order->tagName()) == "NAME" && order->keyExpression() == kNameKey && first >= 0 && last >= 0 &&
      id >= 0) {
    // One pass over the table in large reads, the keys computed as the tag computes them and put
    // in the tag's order (equal keys by record number): the same rows as a walk of the tag, without
    // reading the records one at a time.
    const tables::FieldInfo& f = clients.field(first);
    const tables::FieldInfo& l = clients.field(last);
    const tables::FieldInfo& idField = clients.field(id);
    std::vector<KeyedRow> keyed;
    tables::SequentialScan scan(clients.table());
    keyed.reserve(scan.count());
    std::string key;
    while (scan.next()) {
      if (clients.deletedHidden() && scan.isDeleted()) continue;
      const std::string_view record = scan.record();
      std::string_view lastName = record.substr(l.offset, l.width);
      while (!lastName.empty() && lastName.back() == ' ') lastName.remove_suffix(1);
      key.assign(lastName);
      if (!key.empty()) key += ", ";
      key.append(record.substr(f.offset, f.width));
      key.resize(kNameKeyLength, ' ');
      KeyedRow row;
      const std::string upper = Upper(key);
      std::copy(upper.begin(), upper.end(), row.key.begin());
      row.record = scan.recordNumber();
      std::string_view code = record.substr(idField.offset, idField.width);
      while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
      row.code.assign(code);
      keyed.push_back(std::move(row));
    }
    std::sort(keyed.begin(), keyed.end(), [](const KeyedRow& a, const KeyedRow& b) {
      const int c = std::memcmp(a.key.data(), b.key.data(), kNameKeyLength);
      return c < 0 || (c == 0 && a.record < b.record);
    });
    records_.reserve(keyed.size());
    codes_.reserve(keyed.size());
    for (KeyedRow& row : keyed) {
      records_.push_back(row.record);
      codes_.push_back(std::move(row.code));
    }
  } else {
    KeepPlace keep{clients};
    for (clients.goTop(); !clients.eof(); clients.skip()) {
      records_.push_back(clients.recNo());
      codes_.push_back(codeOf(clients));
    }
  }
  names_.resize(records_.size());
}

bool ClientRows::stillListed(int row) {
  if (row < 1 || row > size()) return false;
  KeepPlace keep{clients_};
  // A deleted record is read too, so that its mark (or the retired key) tells that it is gone.
  const tables::ShowDeleted all(clients_);
  clients_.goTo(record(row));
  return !clients_.eof() && !clients_.deleted() && codeOf(clients_) == codes_[static_cast<size_t>(row - 1)];
}

std::string clientRowChangedText(const std::optional<std::string>& shownName) {
  const std::string who = shownName && !AllTrim(*shownName).empty() ? "\"" + AllTrim(*shownName) + "\""
                                                                    : "The " + settings().cClientLabel + " Chosen";
  return who + "|Was Removed or Changed at Another Station.||The List Was Read Again.";
}

int ClientRows::rowOf(uint32_t record) const {
  const auto it = std::find(records_.begin(), records_.end(), record);
  return it == records_.end() ? 0 : static_cast<int>(it - records_.begin()) + 1;
}

const std::string& ClientRows::name(int row) {
  std::optional<std::string>& n = names_[static_cast<size_t>(row - 1)];
  if (!n) {
    KeepPlace keep{clients_};
    clients_.goTo(record(row));
    n = CLIENTLASTNAMEFIRST(clients_);
  }
  return *n;
}

}  // namespace vt
