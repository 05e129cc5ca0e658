#include "clients/client_rows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <tuple>

#include "app/services.h"
#include "app/settings.h"
#include "core/xstring.h"
#include "data/client_record.h"
#include "data/lookups.h"
#include "data/records_beside_index.h"
#include "platform/tables/code_page_mark.h"
#include "platform/tables/dbf_file.h"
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

// A row of the pass, put in the tag's order by its key (equal keys by record number): the key's
// bytes as three numbers read most significant byte first, compared as numbers in the order of
// the bytes (a comparison of the bytes themselves took most of the sort). Its code and name are
// the pass's `at`th.
struct KeyedRow {
  uint64_t key[3];
  uint32_t record;
  uint32_t at;
  bool operator<(const KeyedRow& o) const {
    if (key[0] != o.key[0]) return key[0] < o.key[0];
    if (key[1] != o.key[1]) return key[1] < o.key[1];
    if (key[2] != o.key[2]) return key[2] < o.key[2];
    return record < o.record;
  }
};
static_assert(kNameKeyLength == sizeof KeyedRow::key);

// The tag's key of a client: "Last, First" (First alone without a last name), padded to the key's
// length with blanks, in capitals.
void nameKey(std::string_view firstName, std::string_view trimmedLastName, uint64_t (&key)[3]) {
  char bytes[kNameKeyLength];
  size_t n = 0;
  const auto put = [&](std::string_view part) {
    const size_t m = std::min(part.size(), kNameKeyLength - n);
    std::memcpy(bytes + n, part.data(), m);
    n += m;
  };
  if (!trimmedLastName.empty()) {
    put(trimmedLastName);
    put(", ");
  }
  put(firstName);
  std::memset(bytes + n, ' ', kNameKeyLength - n);
  unsigned char beyondAscii = 0;
  for (char& c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    beyondAscii |= b & 0x80;
    c = static_cast<char>(b - (unsigned(b - 'a') < 26 ? 32 : 0));
  }
  if (beyondAscii)
    for (char& c : bytes) c = static_cast<char>(upperByte(static_cast<unsigned char>(c)));
  for (size_t i = 0; i < 3; ++i) {
    uint64_t word;
    std::memcpy(&word, bytes + 8 * i, sizeof word);
    key[i] = __builtin_bswap64(word);
  }
}

std::string codeOf(tables::WorkArea& clients) { return RTrim(clients.get("ClientID").text()); }

}  // namespace

ClientRows::ClientRows(tables::WorkArea& clients) : clients_(clients) { read(); }

ClientRows::ClientRows(tables::WorkArea& clients, NameOrder) : clients_(clients), nameOrder_(true) { read(); }

void ClientRows::read() {
  records_.clear();
  at_.clear();
  codes_.clear();
  names_.clear();
  tables::IndexOrder* order = clients_.activeOrder();
  const int first = clients_.fieldIndex("FirstName");
  const int last = clients_.fieldIndex("LastName");
  const int id = clients_.fieldIndex("ClientID");
  const bool byName = nameOrder_ || (order && Upper(order->tagName()) == "NAME" && order->keyExpression() == kNameKey);
  if (byName && first >= 0 && last >= 0 && id >= 0) {
    // One pass over the table in large reads, the keys computed as the tag computes them and put
    // in the tag's order (equal keys by record number): the same rows as a walk of the tag, without
    // reading the records one at a time. The pass is made again while a record was written or a
    // key changed meanwhile.
    std::vector<KeyedRow> keyed;
    // The names' bytes are taken from the records where the table's text is the program's as it
    // stands.
    const tables::FieldInfo& firstField = clients_.field(first);
    const tables::FieldInfo& lastField = clients_.field(last);
    const tables::FieldInfo& idField = clients_.field(id);
    const auto asStored = [&](const tables::FieldInfo& f) {
      return f.varLengthBit < 0 && ((f.flags & 0x04) != 0 || clients_.table().codePage().identity());
    };
    const bool namesAsStored = asStored(firstField) && asStored(lastField);
    clients_.readAsOneMoment([&] {
      keyed.clear();
      codes_.clear();
      names_.clear();
      tables::SequentialScan scan(clients_.table());
      tables::Value firstValue, lastValue;
      keyed.reserve(scan.count());
      codes_.ends.reserve(scan.count());
      names_.ends.reserve(scan.count());
      codes_.bytes.reserve(size_t(scan.count()) * 8);
      names_.bytes.reserve(size_t(scan.count()) * 20);
      const bool hideDeleted = clients_.deletedHidden();
      while (scan.next()) {
        const std::string_view record = scan.record();
        if (hideDeleted && record[0] == '*') continue;
        std::string_view firstName, lastName;
        if (namesAsStored) {
          firstName = record.substr(firstField.offset, size_t(firstField.width));
          lastName = RTrimmed(record.substr(lastField.offset, size_t(lastField.width)));
        } else {
          firstValue = scan.fieldValue(first);
          lastValue = scan.fieldValue(last);
          firstName = firstValue.text();
          lastName = RTrimmed(lastValue.text());
        }
        KeyedRow& row = keyed.emplace_back();
        nameKey(firstName, lastName, row.key);
        row.record = scan.recordNumber();
        row.at = uint32_t(names_.ends.size());
        codes_.add(RTrimmed(record.substr(idField.offset, idField.width)));
        appendLastNameFirst(names_.bytes, firstName, lastName);
        names_.ends.push_back(uint32_t(names_.bytes.size()));
      }
    });
    std::sort(keyed.begin(), keyed.end());
    if (nameOrder_) {
      keys_.clear();
      keys_.reserve(keyed.size());
      for (const KeyedRow& row : keyed) {
        std::string& key = keys_.emplace_back(kNameKeyLength, ' ');
        for (size_t i = 0; i < kNameKeyLength; ++i) key[i] = char(row.key[i / 8] >> (8 * (7 - i % 8)) & 0xFF);
      }
    }
    records_.resize(keyed.size());
    at_.resize(keyed.size());
    for (size_t row = 0; row < keyed.size(); ++row) {
      records_[row] = keyed[row].record;
      at_[row] = keyed[row].at;
    }
  } else {
    KeepPlace keep{clients_};
    clients_.readAsOneMoment([&] {
      records_.clear();
      codes_.clear();
      names_.clear();
      for (clients_.goTop(); !clients_.eof(); clients_.skip()) {
        records_.push_back(clients_.recNo());
        codes_.add(codeOf(clients_));
        names_.add(CLIENTLASTNAMEFIRST(clients_));
      }
    });
    at_.resize(records_.size());
    for (size_t row = 0; row < at_.size(); ++row) at_[row] = uint32_t(row);
  }
  rowOfRecord_.assign(records_.empty() ? 0 : *std::max_element(records_.begin(), records_.end()) + 1, 0);
  for (size_t i = 0; i < records_.size(); ++i) rowOfRecord_[records_[i]] = static_cast<int>(i) + 1;
}

bool ClientRows::stillListed(int row) {
  if (row < 1 || row > size()) return false;
  KeepPlace keep{clients_};
  // A deleted record is read too, so that its mark (or the retired key) tells that it is gone.
  const tables::ShowDeleted all(clients_);
  clients_.goTo(record(row));
  return holdsClient(clients_, code(row), name(row));
}

bool ClientRows::chosenStillListed(int row, QWidget* window) {
  if (stillListed(row)) return true;
  // Over the list's own window, as the other notices: another station's window may stand beside.
  alertOverWindow(window, clientRowChangedText(row >= 1 && row <= size() ? name(row) : std::string_view()), 1004,
                  "Whistle.Wav");
  KeepPlace keep{clients_};
  read();
  return false;
}

std::string clientRowChangedText(std::string_view shownName) {
  return clientChangedText(std::string(shownName), "The List Was Read Again.");
}

int ClientRows::firstRowBeginning(std::string_view upperText) const {
  const std::string_view wanted = upperText.substr(0, std::min(upperText.size(), kNameKeyLength));
  // The keys are in order, so those that begin with the text stand together from the first of them.
  const auto at = std::lower_bound(keys_.begin(), keys_.end(), wanted, [](const std::string& key, std::string_view text) {
    return std::string_view(key).substr(0, text.size()) < text;
  });
  if (at == keys_.end() || !at->starts_with(wanted)) return 0;
  return static_cast<int>(at - keys_.begin()) + 1;
}

namespace {

// The last text no client's name began with, in a table as its header stood then: a longer text
// typed after it (each key after a miss) misses as well, without the table being read again.
struct KnownMiss {
  std::filesystem::path table;
  bool deletedHidden = false;
  tables::DbfFile::HeaderLook header;
  std::string text;
};
thread_local std::optional<KnownMiss> knownMiss;

}  // namespace

bool seekNameBesideTheIndex(tables::WorkArea& clients, std::string_view upperText) {
  if (clients.seek(tables::Value(upperText))) return true;
  // No key of the tag begins with more than its own length.
  if (upperText.size() > kNameKeyLength) return false;
  const tables::DbfFile::HeaderLook header = clients.table().lookAtHeader();
  if (knownMiss && knownMiss->table == clients.path() && knownMiss->deletedHidden == clients.deletedHidden() &&
      knownMiss->header.count == header.count && knownMiss->header.stamp == header.stamp &&
      upperText.starts_with(knownMiss->text))
    return false;
  const auto missed = [&] {
    knownMiss = KnownMiss{clients.path(), clients.deletedHidden(), header, std::string(upperText)};
    return false;
  };
  uint32_t record = 0;
  // The clients the tag lacks (none, without a read of the table, where it holds an entry for each
  // record): the first of them in the tag's order whose key begins with the text.
  if (const auto lacking = recordsBesideTheIndex(clients)) {
    const RecordBesideTheIndex* first = nullptr;
    for (const RecordBesideTheIndex& r : *lacking) {
      if ((r.deleted && clients.deletedHidden()) || !r.key.starts_with(upperText)) continue;
      if (!first || std::tie(r.key, r.record) < std::tie(first->key, first->record)) first = &r;
    }
    if (!first) return missed();
    record = first->record;
  } else {
    // An order that cannot tell what it lacks: the table is read as a list reads it.
    KeepPlace keep{clients};
    const ClientRows rows(clients, ClientRows::NameOrder{});
    const int row = rows.firstRowBeginning(upperText);
    if (row == 0) return missed();
    record = rows.record(row);
  }
  clients.goTo(record);
  if (clients.eof()) return false;
  if (writeClientIndexAnew(clients, codeOf(clients)) && clients.seek(tables::Value(upperText))) return true;
  clients.goTo(record);
  return !clients.eof();
}

int ClientRows::rowOf(uint32_t record) const {
  return record < rowOfRecord_.size() ? rowOfRecord_[record] : 0;
}

}  // namespace vt
