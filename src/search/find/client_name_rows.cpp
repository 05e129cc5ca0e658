#include "search/find/client_name_rows.h"

#include <algorithm>

#include "data/lookups.h"
#include "data/records_beside_index.h"
#include "data/table_trouble.h"
#include "platform/tables/dbf_file.h"
#include "platform/tables/index_order.h"
#include "platform/tables/order.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"

namespace vt {

namespace {
constexpr int kStep = 64;
}

ClientNameRows::ClientNameRows(const std::filesystem::path& table) {
  for (const bool withIndex : {true, false}) {
    try {
      area_ = tables::WorkArea::open(table, "FindClientRows", {true, true, nullptr, withIndex});
      area_->setDeletedHidden(true);
      withoutIndex_ = !withIndex;
      if (withIndex) area_->setOrder("Name");
      countRows();
      problem_.clear();
      return;
    } catch (const tables::TableError& e) {
      problem_ = e.what();
      area_.reset();
      count_ = 0;
      anchors_.clear();
      anchorKeys_.clear();
      tableRows_.reset();
      // A damaged index: the rows are read from the table.
      if (!isDamagedIndex(e)) return;
    }
  }
}

idx::LockedIndex* ClientNameRows::indexFile() {
  auto* order = withoutIndex_ ? nullptr : dynamic_cast<tables::ExpressionOrder*>(area_->activeOrder());
  return order ? &order->indexFile().lockedFile() : nullptr;
}

bool ClientNameRows::indexChangedSinceCount() {
  idx::LockedIndex* file = indexFile();
  // Changes another handle made that this one read since (a drawing), or has not read yet.
  return file && (file->changesSeen() != countedIndexChanges_ || file->changedSinceRead());
}

void ClientNameRows::countRows() {
  // The stamp before the walk: a change meanwhile is seen at the next look.
  const tables::DbfFile::HeaderLook look = area_->table().lookAtHeader();
  countedAt_ = look.stamp;
  countedRecords_ = look.count;
  shownFirst_ = 0;
  shown_.clear();
  anchors_.clear();
  anchorKeys_.clear();
  // Where the tag may lack clients (or cannot tell), the rows are the table's, as the look-up
  // list reads them.
  if (withoutIndex_ || orderMayLackRecords(*area_).value_or(true)) {
    tableRows_.emplace(*area_, ClientRows::NameOrder{});
    count_ = tableRows_->size();
  } else {
    tableRows_.reset();
    area_->readAsOneMoment([&] {
      count_ = 0;
      anchors_.clear();
      anchorKeys_.clear();
      for (area_->goTop(); !area_->eof(); area_->skip()) {
        if (count_ % kStep == 0) {
          anchors_.push_back(area_->recNo());
          anchorKeys_.push_back(keyOfCurrent());
        }
        ++count_;
      }
    });
  }
  if (idx::LockedIndex* file = indexFile()) countedIndexChanges_ = file->changesSeen();
}

bool ClientNameRows::refreshIfChanged() {
  if (!area_) return false;
  try {
    const tables::DbfFile::HeaderLook look = area_->table().lookAtHeader();
    if (look.stamp == countedAt_ && look.count == countedRecords_ && !indexChangedSinceCount()) return false;
    countRows();
  } catch (const tables::TableError& e) {
    problem_ = e.what();
    return false;
  }
  return true;
}

ClientNameRows::~ClientNameRows() = default;

std::string ClientNameRows::keyOfCurrent() { return area_->activeOrder()->keyOf(*area_); }

void ClientNameRows::goToAnchor(size_t a) {
  // Row 1 is the top of the order, also when another station renamed a client to go before the
  // first one.
  if (a == 0) area_->goTop();
  else area_->goTo(anchors_[a]);
}

void ClientNameRows::newDrawing(int shownRows) {
  shownRows_ = std::max(1, shownRows);
  shownFirst_ = 0;
  shown_.clear();
}

const ClientNameRows::ShownRow* ClientNameRows::shown(int row) {
  if (row < 1 || row > count_ || !area_) return nullptr;
  if (shownFirst_ == 0 || row < shownFirst_ || row >= shownFirst_ + shownRows_) readShown(row);
  const size_t i = size_t(row - shownFirst_);
  return i < shown_.size() ? &shown_[i] : nullptr;
}

void ClientNameRows::readShown(int first) {
  shownFirst_ = first;
  const size_t a = size_t(first - 1) / kStep;
  const int wanted = std::min(shownRows_, count_ - first + 1);
  area_->readAsOneMoment([&] {
    shown_.clear();
    goToAnchor(a);
    if (const int ahead = first - (int(a) * kStep + 1); ahead > 0) area_->skip(ahead);
    for (int i = 0; i < wanted && !area_->eof(); ++i) {
      if (i > 0) area_->skip();
      if (area_->eof()) break;
      shown_.push_back({area_->recNo(), CLIENTLASTNAMEFIRST(*area_)});
    }
  });
}

// Rows read from the table are at hand whole: a drawing takes them from there.
uint32_t ClientNameRows::recordAt(int row) {
  if (tableRows_) return row >= 1 && row <= count_ ? tableRows_->record(row) : 0;
  const ShownRow* r = shown(row);
  return r ? r->record : 0;
}

std::string ClientNameRows::displayName(int row) {
  if (tableRows_) return row >= 1 && row <= count_ ? std::string(tableRows_->name(row)) : std::string();
  const ShownRow* r = shown(row);
  return r ? r->name : std::string();
}

int ClientNameRows::rowOf(uint32_t recno) {
  refreshIfChanged();
  if (recno == 0 || count_ == 0 || !area_) return 0;
  if (tableRows_) return tableRows_->rowOf(recno);
  area_->goTo(recno);
  if (area_->eof() || area_->deleted()) return 0;
  const std::string key = keyOfCurrent();
  // The last anchor whose key is below the record's: the record lies after it.
  auto it = std::lower_bound(anchorKeys_.begin(), anchorKeys_.end(), key);
  size_t a = it == anchorKeys_.begin() ? 0 : size_t(it - anchorKeys_.begin()) - 1;
  goToAnchor(a);
  for (int row = int(a) * kStep + 1; row <= count_ && !area_->eof(); ++row, area_->skip()) {
    if (area_->recNo() == recno) return row;
  }
  return 0;
}

}  // namespace vt
