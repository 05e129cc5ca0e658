#include "clients/client_rows.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "app/services.h"
#include "app/settings.h"
#include "core/xstring.h"
#include "data/client_record.h"
#include "data/lookups.h"
#include "platform/tables/code_page_mark.h"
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
// the bytes (a comparison of the bytes themselves took most of the sort). Its code and name stand
// at `at` in the pass's order until they are moved to their rows.
struct KeyedRow {
  std::array<uint64_t, 3> key;
  uint32_t record;
  uint32_t at;
  bool operator<(const KeyedRow& o) const { return key != o.key ? key < o.key : record < o.record; }
};
static_assert(kNameKeyLength == 3 * sizeof(uint64_t));

std::string codeOf(tables::WorkArea& clients) { return RTrim(clients.get("ClientID").text()); }

}  // namespace

ClientRows::ClientRows(tables::WorkArea& clients) : clients_(clients) { read(); }

void ClientRows::read() {
  records_.clear();
  codes_.clear();
  names_.clear();
  tables::IndexOrder* order = clients_.activeOrder();
  const int first = clients_.fieldIndex("FirstName");
  const int last = clients_.fieldIndex("LastName");
  const int id = clients_.fieldIndex("ClientID");
  if (order && Upper(order->tagName()) == "NAME" && order->keyExpression() == kNameKey && first >= 0 && last >= 0 &&
      id >= 0) {
    // One pass over the table in large reads, the keys computed as the tag computes them and put
    // in the tag's order (equal keys by record number): the same rows as a walk of the tag, without
    // reading the records one at a time. The pass is made again while a record was written or a
    // key changed meanwhile.
    std::vector<KeyedRow> keyed;
    // The names' bytes are taken from the records where the table's text is the program's as it
    // stands.
    const tables::FieldInfo& firstField = clients_.field(first);
    const tables::FieldInfo& lastField = clients_.field(last);
    const auto asStored = [&](const tables::FieldInfo& f) {
      return f.varLengthBit < 0 && ((f.flags & 0x04) != 0 || clients_.table().codePage().identity());
    };
    const bool namesAsStored = asStored(firstField) && asStored(lastField);
    clients_.readAsOneMoment([&] {
      keyed.clear();
      codes_.clear();
      names_.clear();
      const tables::FieldInfo& idField = clients_.field(id);
      tables::SequentialScan scan(clients_.table());
      tables::Value firstValue, lastValue;
      keyed.reserve(scan.count());
      codes_.reserve(scan.count());
      names_.reserve(scan.count());
      while (scan.next()) {
        if (clients_.deletedHidden() && scan.isDeleted()) continue;
        std::string_view firstName, lastName;
        if (namesAsStored) {
          firstName = scan.record().substr(firstField.offset, size_t(firstField.width));
          lastName = RTrimmed(scan.record().substr(lastField.offset, size_t(lastField.width)));
        } else {
          firstValue = scan.fieldValue(first);
          lastValue = scan.fieldValue(last);
          firstName = firstValue.text();
          lastName = RTrimmed(lastValue.text());
        }
        KeyedRow row{{}, scan.recordNumber(), uint32_t(codes_.size())};
        size_t n = 0;
        const auto keyOf = [&](std::string_view part) {
          for (size_t i = 0; i < part.size() && n < kNameKeyLength; ++i, ++n)
            row.key[n / 8] = row.key[n / 8] << 8 | upperByte(static_cast<unsigned char>(part[i]));
        };
        if (!lastName.empty()) {
          keyOf(lastName);
          keyOf(", ");
        }
        keyOf(firstName);
        for (; n < kNameKeyLength; ++n) row.key[n / 8] = row.key[n / 8] << 8 | ' ';
        keyed.push_back(row);
        codes_.emplace_back(RTrimmed(scan.record().substr(idField.offset, idField.width)));
        names_.push_back(lastNameFirst(firstName, lastName, false));
      }
    });
    std::sort(keyed.begin(), keyed.end());
    // Each code and name to its row, cycle by cycle in place.
    records_.resize(keyed.size());
    constexpr uint32_t kPlaced = UINT32_MAX;
    for (size_t row = 0; row < keyed.size(); ++row) {
      records_[row] = keyed[row].record;
      if (keyed[row].at == kPlaced) continue;
      size_t to = row;
      for (size_t from = keyed[to].at; from != row; from = keyed[to].at) {
        std::swap(codes_[to], codes_[from]);
        std::swap(names_[to], names_[from]);
        keyed[to].at = kPlaced;
        to = from;
      }
      keyed[to].at = kPlaced;
    }
  } else {
    KeepPlace keep{clients_};
    clients_.readAsOneMoment([&] {
      records_.clear();
      codes_.clear();
      names_.clear();
      for (clients_.goTop(); !clients_.eof(); clients_.skip()) {
        records_.push_back(clients_.recNo());
        codes_.push_back(codeOf(clients_));
        names_.push_back(CLIENTLASTNAMEFIRST(clients_));
      }
    });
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
  // The code alone does not tell: the next client of the same name prefix is given the code of a
  // client deleted before it, and may take its record too.
  return !clients_.eof() && !clients_.deleted() && codeOf(clients_) == codes_[static_cast<size_t>(row - 1)] &&
         CLIENTLASTNAMEFIRST(clients_) == name(row);
}

bool ClientRows::chosenStillListed(int row, QWidget* window) {
  if (stillListed(row)) return true;
  // Over the list's own window, as the other notices: another station's window may stand beside.
  alertOverWindow(window, clientRowChangedText(row >= 1 && row <= size() ? name(row) : std::string()), 1004,
                  "Whistle.Wav");
  KeepPlace keep{clients_};
  read();
  return false;
}

std::string clientRowChangedText(const std::string& shownName) {
  const std::string who = !AllTrim(shownName).empty() ? "\"" + AllTrim(shownName) + "\""
                                                      : "The " + settings().cClientLabel + " Chosen";
  return who + "|Was Removed or Changed at Another Station.||The List Was Read Again.";
}

int ClientRows::rowOf(uint32_t record) const {
  return record < rowOfRecord_.size() ? rowOfRecord_[record] : 0;
}

}  // namespace vt
