#include "search/find/client_name_rows.h"

#include <algorithm>

#include "data/lookups.h"
#include "platform/tables/order.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"

namespace vt {

namespace {
constexpr int kStep = 64;
}

ClientNameRows::ClientNameRows(const std::filesystem::path& table) {
  try {
    area_ = tables::WorkArea::open(table, "FindClientRows", {true, true});
    area_->setDeletedHidden(true);
    area_->setOrder("Name");
    const tables::WorkArea::WalkScope inOneGo(*area_);
    for (area_->goTop(); !area_->eof(); area_->skip()) {
      if (count_ % kStep == 0) {
        anchors_.push_back(area_->recNo());
        anchorKeys_.push_back(keyOfCurrent());
      }
      ++count_;
    }
  } catch (const tables::TableError& e) {
    problem_ = e.what();
    area_.reset();
    count_ = 0;
    anchors_.clear();
    anchorKeys_.clear();
  }
  row_ = 0;
}

ClientNameRows::~ClientNameRows() = default;

std::string ClientNameRows::keyOfCurrent() { return area_->activeOrder()->keyOf(*area_); }

bool ClientNameRows::walkTo(int row) {
  if (row < 1 || row > count_) return false;
  if (row_ < 1 || row < row_ || row - row_ > kStep) {
    const size_t a = size_t(row - 1) / kStep;
    area_->goTo(anchors_[a]);
    row_ = int(a) * kStep + 1;
  }
  if (row > row_) area_->skip(row - row_);
  row_ = row;
  if (area_->eof()) {
    row_ = 0;
    return false;
  }
  return true;
}

uint32_t ClientNameRows::recordAt(int row) { return walkTo(row) ? area_->recNo() : 0; }

std::string ClientNameRows::displayName(int row) { return walkTo(row) ? CLIENTLASTNAMEFIRST(*area_) : std::string(); }

int ClientNameRows::rowOf(uint32_t recno) {
  if (recno == 0 || count_ == 0 || !area_) return 0;
  area_->goTo(recno);
  row_ = 0;
  if (area_->eof() || area_->deleted()) return 0;
  const std::string key = keyOfCurrent();
  // The last anchor whose key is below the record's: the record lies after it.
  auto it = std::lower_bound(anchorKeys_.begin(), anchorKeys_.end(), key);
  size_t a = it == anchorKeys_.begin() ? 0 : size_t(it - anchorKeys_.begin()) - 1;
  area_->goTo(anchors_[a]);
  for (int row = int(a) * kStep + 1; row <= count_ && !area_->eof(); ++row, area_->skip()) {
    if (area_->recNo() == recno) {
      row_ = row;
      return row;
    }
  }
  row_ = 0;
  return 0;
}

}  // namespace vt
