#include "views/common/view_reload.h"

#include <exception>

namespace vt {

void ColumnOfView::pauseRefresh() {
  if (!batch_) view_.pauseRefresh();
}

void ColumnOfView::resumeRefresh() {
  if (!batch_) view_.resumeRefresh();
}

void ColumnOfView::setTitle() {
  if (!batch_) view_.setTitle();
}

void ColumnOfView::redraw() {
  if (batch_)
    redrawn_ = true;
  else
    view_.redrawReadDays();
}

void ColumnOfView::cue(Cue c) {
  if (batch_ && c == Cue::Cricket)
    cricket_ = true;
  else
    view_.cue(c);
}

void ColumnOfView::cannotRead(const std::vector<UnreadableDay>& days) {
  if (batch_)
    unreadable_.insert(unreadable_.end(), days.begin(), days.end());
  else
    view_.cannotRead(days);
}

namespace {

// Tells the unreadable days the columns' batches held back, in one notice.
void tellUnreadable(const std::vector<ViewColumn>& columns, ColumnsView& view) {
  std::vector<UnreadableDay> days;
  for (const ViewColumn& c : columns) {
    if (!c.view) continue;
    std::vector<UnreadableDay> more = c.view->takeUnreadable();
    days.insert(days.end(), more.begin(), more.end());
  }
  if (!days.empty()) view.cannotRead(days);
}

}  // namespace

void beginRefreshBatch(const std::vector<ViewColumn>& columns) {
  for (const ViewColumn& c : columns)
    if (c.view) c.view->beginBatch();
}

void endRefreshBatch(const std::vector<ViewColumn>& columns, ColumnsView& view) {
  bool redraw = false;
  bool cricket = false;
  for (const ViewColumn& c : columns) {
    if (!c.view) continue;
    redraw = redraw || c.view->redrawn();
    cricket = cricket || c.view->cricket();
    c.view->endBatch();
  }
  if (redraw) view.redrawReadDays();
  if (cricket) view.cue(Cue::Cricket);
  tellUnreadable(columns, view);
}

int reloadColumns(const std::vector<ViewColumn>& columns, int mode, ColumnsView& view) {
  if (mode != 2) view.pauseRefresh();
  if (mode < 2 || mode == 4) view.setTitle();
  int changed = 0;
  std::exception_ptr failed;
  for (const ViewColumn& c : columns) {
    if (!c.column || !c.view) continue;
    const std::string stampBefore = c.column->rememberedStamp;
    c.view->beginBatch();
    try {
      loadColumn(*c.column, mode, {}, c.context);
    } catch (...) {
      // A day that could not be read: the other columns are read all the same, and the error is
      // told once they are drawn.
      if (!failed) failed = std::current_exception();
    }
    // The set-up's first load redraws nothing by itself: a day read then counts by its stamp.
    if (c.view->redrawn() || (mode == 0 && c.column->rememberedStamp != stampBefore)) ++changed;
    c.view->endBatch();
  }
  if (changed > 0) view.redrawReadDays();
  if (mode == 2 && changed > 0) view.cue(Cue::Cricket);
  if (mode == 3 && changed == 0) view.cue(Cue::Ding);
  if (mode != 2) view.resumeRefresh();
  tellUnreadable(columns, view);
  if (failed) std::rethrow_exception(failed);
  return changed;
}

}  // namespace vt
