/*
 * Drives a table view whose cursor is the number in cargo, not Qt's current index. Moves the
 * program asks for run a source callback (skip, goTop, goBottom) that changes cargo, and showCargo
 * then brings Qt's current row and the scroll position into line. Moves by the user arrive through
 * moveCursor or currentChanged, go through the same callbacks and set marked_, which reportMarked
 * turns into one itemMarked once Qt has finished with the event. While moving_ is set,
 * currentChanged ignores changes, so the two directions do not feed each other. Painting reads
 * cargo, colPos and the column callbacks directly.
 */
#include "platform/gui/browse.h"

#include <QAbstractTableModel>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include "core/qt_text.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/keys.h"
#include "platform/gui/widgets.h"

namespace vt {

// The rows and columns as Qt sees them: row i is the source's position i + 1.
class BrowseModel : public QAbstractTableModel {
 public:
  explicit BrowseModel(Browse* browse) : QAbstractTableModel(browse), browse_(browse) {}

  // A valid parent gives 0 because a table's cells have no children. Without a row source, or with
  // a negative last position, the table counts as empty.
  int rowCount(const QModelIndex& parent = {}) const override {
    if (parent.isValid() || !browse_->lastPosition) return 0;
    return std::max(0, browse_->lastPosition());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : browse_->columnCount();
  }
  QVariant data(const QModelIndex& index, int role) const override {
    BrowseColumn* c = browse_->column(index.column() + 1);
    if (!c) return {};
    if (role == Qt::DisplayRole && c->data) return toQt(c->data(index.row() + 1));
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable) : Qt::NoItemFlags;
  }
  // A reset drops Qt's current index and selection, so callers follow it with applyColumnLooks and
  // showCargo to restore the widths and the cursor.
  void reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  Browse* browse_;
};

namespace {

// Paints each cell in its column's colours and font: the cursor row in the highlight colours,
// the others in the colour callback's pair (or the column's own colours). The cursor row also
// gets a frame, black outside and white inside, which shows on any colour an office gives its
// entries, also one that equals the highlight colour.
class ColumnDelegate : public QStyledItemDelegate {
 public:
  explicit ColumnDelegate(Browse* browse) : QStyledItemDelegate(browse), browse_(browse) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    BrowseColumn* c = browse_->column(index.column() + 1);
    if (!c) return;
    const int row = index.row() + 1;
    long fg = c->dataFg;
    long bg = c->dataBg;
    // The callback's pair replaces both column colours, even where it means to change only one.
    if (c->colors) {
      auto [f, b] = c->colors(row);
      fg = f;
      bg = b;
    }
    const int col = index.column() + 1;
    // In cursor mode 2 only column colPos and column 1 count as cursor cells; in the other modes
    // the whole row does.
    const bool cursorCell = browse_->cursorMode != 2 || col == browse_->colPos || col == 1;
    const bool cursorHere = row == browse_->cargo && cursorCell;
    // Taken before the highlight replaces bg, since the contrast test below compares the cursor's
    // colour with the row's own.
    const QColor rowBack = colorOf(bg);
    if (cursorHere) {
      fg = c->hiliteFg;
      bg = c->hiliteBg;
    }
    QColor back = colorOf(bg);
    QColor fore = colorOf(fg);
    // A cursor on a row of (nearly) its own colour, as a break in the cursor's pink, takes a
    // deeper shade of it, so that it shows on every row and not by its frame alone.
    if (cursorHere && c->readableText && back.isValid() && rowBack.isValid() && contrastRatio(back, rowBack) < 1.5)
      back = back.darker(170);
    // Comes after the darkening, so the text is judged against the shade that is really painted.
    if (c->readableText && back.isValid() && fore.isValid()) fore = readableOn(fore, back);
    painter->save();
    painter->fillRect(option.rect, back.isValid() ? back : QColor(Qt::white));
    if (auto f = fontFromName(c->font)) painter->setFont(*f);
    painter->setPen(fore.isValid() ? fore : QColor(Qt::black));
    QRect text = option.rect.adjusted(3, 0, -2, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    // Goes by the row alone: in cursor mode 2 the frame still runs across all columns, while just
    // the cursor cells are highlighted. It is drawn last so that neither fill nor text covers it.
    if (row == browse_->cargo) frameCursorCell(painter, option.rect, index);
    painter->restore();
  }

 private:
  // The cursor frame's part in one cell: its top and bottom, and its ends in the first and the
  // last column.
  static void frameCursorCell(QPainter* painter, const QRect& cell, const QModelIndex& index) {
    const bool first = index.column() == 0;
    const bool last = index.column() == index.model()->columnCount() - 1;
    const QColor tones[] = {Qt::black, Qt::white};
    // Pass 0 draws black on the cell's edge, pass 1 white one pixel further in. The sides are
    // inset only in the first and last column, so the lines of neighbouring cells join: a middle
    // cell spanning x 100 to 199 gets both its white lines over that full width.
    for (int inset = 0; inset < 2; ++inset) {
      const QColor& tone = tones[inset];
      const int left = cell.left() + (first ? inset : 0);
      const int right = cell.right() - (last ? inset : 0);
      painter->fillRect(QRect(QPoint(left, cell.top() + inset), QPoint(right, cell.top() + inset)), tone);
      painter->fillRect(QRect(QPoint(left, cell.bottom() - inset), QPoint(right, cell.bottom() - inset)), tone);
      if (first) painter->fillRect(QRect(QPoint(left, cell.top() + inset), QPoint(left, cell.bottom() - inset)), tone);
      if (last) painter->fillRect(QRect(QPoint(right, cell.top() + inset), QPoint(right, cell.bottom() - inset)), tone);
    }
  }

  Browse* browse_;
};

}  // namespace

BrowseColumn::BrowseColumn() = default;

// Only code 105 reads `text`; the others read `number`. New colours and fonts show at the next
// paint, but a width or row height waits until applyColumnLooks runs.
void BrowseColumn::setPresentation(int code, long number, std::string_view text) {
  switch (code) {
    case 101: dataFg = number; break;
    case 102: dataBg = number; break;
    case 103: hiliteFg = number; break;
    case 104: hiliteBg = number; break;
    case 105: font = std::string(text); break;
    case 106: width = static_cast<int>(number); break;
    case 107: rowHeight = static_cast<int>(number); break;
    default: break;
  }
}

Browse::Browse(QWidget* parent, Pos pos, Size size) : QTableView(parent), model_(new BrowseModel(this)) {
  setClassName(this, "XbpBrowse");
  // No row source or column is set yet, so the model reports an empty table here.
  setModel(model_);
  setItemDelegate(new ColumnDelegate(this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  setShowGrid(false);
  setWordWrap(false);
  setFrameShape(QFrame::NoFrame);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  verticalScrollBar()->setTracking(false);
  setFocusPolicy(Qt::StrongFocus);
  setPosAndSize(this, pos, size);
}

Browse::~Browse() = default;

// Returns null outside 1 to columnCount(); the model and the delegate rely on that for indexes
// without a column.
BrowseColumn* Browse::column(int n) const {
  if (n < 1 || n > columnCount()) return nullptr;
  return columns_[size_t(n - 1)].get();
}

void Browse::addColumn(std::unique_ptr<BrowseColumn> c) {
  columns_.push_back(std::move(c));
  // The reset must come first: the header has to know the new column before applyColumnLooks can
  // set its width.
  model_->reset();
  applyColumnLooks();
  showCargo();
}

void Browse::deleteColumn() {
  if (columns_.empty()) return;
  columns_.pop_back();
  model_->reset();
  // With colPos 3 and two columns left this gives 2; with none left it gives 1.
  colPos = std::clamp(colPos, 1, std::max(1, columnCount()));
  applyColumnLooks();
  showCargo();
}

// All rows share one height, that of the last column added, or 16 without columns.
void Browse::applyColumnLooks() {
  int height = 16;
  for (size_t i = 0; i < columns_.size(); ++i) {
    setColumnWidth(int(i), columns_[i]->width);
    height = columns_[i]->rowHeight;
  }
  // The header's own minimum could otherwise keep small row heights from taking effect.
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(height);
}

// Replaces all four source callbacks. They hold copies of `count` and `rested`, so whatever those
// refer to must outlive their use by the browse.
void Browse::setRows(std::function<int()> count, std::function<void(int row)> rested) {
  // Clamps the wanted row and returns the distance really moved: with 10 rows and the cargo on 8,
  // a skip of 5 lands on 10 and returns 2. Without rows the cargo becomes 1 and `rested` is not
  // called.
  const auto land = [count, rested](Browse& b, int row) {
    const int rows = count();
    const int to = std::clamp(row, 1, std::max(1, rows));
    const int moved = to - b.cargo;
    b.cargo = to;
    if (rested && rows > 0) rested(to);
    return moved;
  };
  lastPosition = count;
  skip = [land](int n, Browse& b) { return land(b, b.cargo + n); };
  goTop = [land](Browse& b) { land(b, 1); };
  goBottom = [land, count](Browse& b) { land(b, count()); };
}

// Returns what the source reports, which may be less than n. Neither navigate nor itemMarked is
// called for such a move.
int Browse::moveCursorBy(int n) {
  if (!skip) return 0;
  int done = skip(n, *this);
  showCargo();
  return done;
}

void Browse::moveToTop() {
  if (goTop) goTop(*this);
  showCargo();
}

void Browse::moveToBottom() {
  if (goBottom) goBottom(*this);
  showCargo();
}

// Qt's current index is left alone: the delegate finds the cursor cell by colPos, so a repaint is
// enough.
void Browse::moveColumnBy(int n) {
  colPos = std::clamp(colPos + n, 1, std::max(1, columnCount()));
  viewport()->update();
}

bool Browse::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Paint && drawing) drawing();
  return QTableView::viewportEvent(event);
}

void Browse::refreshAll() {
  model_->reset();
  applyColumnLooks();
  showCargo();
  viewport()->update();
}

void Browse::stabilize() {
  showCargo();
  viewport()->update();
}

void Browse::showCargo() {
  const int rows = model_->rowCount();
  if (rows <= 0 || model_->columnCount() <= 0) return;
  // Clamped for display only; a cargo beyond the rows is not written back.
  const int r = std::clamp(cargo, 1, rows) - 1;
  QModelIndex index = model_->index(r, 0);
  // Without this flag, currentChanged would take the change for a click and call skip again.
  moving_ = true;
  if (selectionModel()->currentIndex().row() != r || !selectionModel()->isRowSelected(r))
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  moving_ = false;
  scrollTo(index);
  viewport()->update();
}

// The top row counts from 0 and the cargo from 1, so their difference is already a line number
// from 1: cargo 12 with row 11 (index 10) on top gives 2. A cursor scrolled out of view gives a
// number outside the page.
int Browse::rowPos() const {
  int top = rowAt(0);
  if (top < 0) return 1;
  // Scrolled to its end, the page shows its last row whole at the bottom edge and a sliver of the
  // row above the first whole one at the top: that row is not on the page.
  if (rowViewportPosition(top) < 0 && top + 1 < model_->rowCount()) ++top;
  return cargo - top;
}

// Counts whole rows only: a viewport of 100 pixels with rows of 16 gives 6. moveCursor uses this
// as its page size.
int Browse::rowCount() const {
  const int h = verticalHeader()->defaultSectionSize();
  return h > 0 ? viewport()->height() / h : 0;
}

// Qt calls this for a cursor key and makes the returned index current. Up, down, page and end
// moves ask navigate first and then go through the source; Left and Right change only colPos, and
// only in cursor mode 2.
QModelIndex Browse::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
  int code = 0;
  switch (action) {
    case MoveDown: code = nav::kDown; break;
    case MoveUp: code = nav::kUp; break;
    case MovePageDown: code = nav::kPageDown; break;
    case MovePageUp: code = nav::kPageUp; break;
    case MoveHome: code = nav::kTop; break;
    case MoveEnd: code = nav::kBottom; break;
    case MoveLeft:
    case MoveRight:
      if (cursorMode == 2) {
        const int before = colPos;
        moveColumnBy(action == MoveLeft ? -1 : 1);
        marked_ = marked_ || colPos != before;
      }
      return currentIndex();
    default: return currentIndex();
  }
  // On false the program has dealt with the key itself, so the source is not called and no
  // itemMarked falls due here.
  if (navigate && !navigate(code)) return currentIndex();
  // At least 1, so that the page keys still move in a browse lower than one row.
  const int page = std::max(1, rowCount());
  auto skipBy = [this](int n) {
    if (skip) skip(n, *this);
  };
  moving_ = true;
  switch (code) {
    case nav::kDown: skipBy(1); break;
    case nav::kUp: skipBy(-1); break;
    case nav::kPageDown: skipBy(page); break;
    case nav::kPageUp: skipBy(-page); break;
    case nav::kTop: if (goTop) goTop(*this); break;
    case nav::kBottom: if (goBottom) goBottom(*this); break;
  }
  moving_ = false;
  // Set even when the source could not move, so a key at the last row still leads to itemMarked.
  // When Qt then makes the returned index current, currentChanged finds the row equal to the cargo
  // and does not skip a second time.
  marked_ = true;
  // The view makes the index it is given current: in a grid of cells it must name the cursor's
  // column, or the row move would take the cursor back to the first column.
  return model_->index(std::max(0, cargo - 1), cursorMode == 2 ? std::max(0, colPos - 1) : 0);
}

void Browse::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (moving_ || !current.isValid()) return;
  // The user put the cursor on a row directly (a click): move the cargo there through the source.
  if (cursorMode == 2 && current.column() + 1 != colPos) {
    colPos = current.column() + 1;
    marked_ = true;
  }
  const int to = current.row() + 1;
  // A click on row 9 with the cargo on 4 asks for a skip of 5. If the source stops elsewhere,
  // showCargo in reportMarked moves the highlight to where the cargo really is.
  if (to != cargo && skip) skip(to - cargo, *this);
  marked_ = true;
}

void Browse::reportMarked() {
  if (!marked_) return;
  // Cleared before the callback, so that a nested call from itemMarked does not report the same
  // move again.
  marked_ = false;
  showCargo();
  if (itemMarked) itemMarked();
}

void Browse::keyPressEvent(QKeyEvent* event) {
  const int code = keyCodeOf(*event);
  // Enter is kept from the table view and reports the selection alone, without itemMarked.
  if (code == key::kEnter) {
    if (itemSelected) itemSelected();
    return;
  }
  QTableView::keyPressEvent(event);
  reportMarked();
}

void Browse::mousePressEvent(QMouseEvent* event) {
  // Other buttons never reach the table view, so a right click leaves the cursor where it is.
  if (event->button() != Qt::LeftButton) {
    event->accept();
    return;
  }
  QTableView::mousePressEvent(event);
  reportMarked();
}

void Browse::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);
  // Reported first, so the program knows the row before itemSelected acts on it.
  reportMarked();
  if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid() && itemSelected)
    itemSelected();
}

void Browse::wheelEvent(QWheelEvent* event) {
  const int distance = event->angleDelta().y();
  event->accept();
  // A purely horizontal turn has no vertical distance and moves nothing.
  if (distance == 0) return;
  if (wheel) {
    wheel(distance);
    return;
  }
  // One row for each event, however large its distance; turning away from the user moves up.
  moveCursorBy(distance > 0 ? -1 : 1);
}

void Browse::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  if (!rightClick) return;
  QModelIndex index = indexAt(event->pos());
  rightClickColumn = index.isValid() ? index.column() + 1 : 0;
  // Qt measures y from the top, so it is turned round: in a browse 200 high, y 30 becomes 170. Row
  // 0 means the click hit no cell.
  rightClick({event->pos().x(), height() - event->pos().y()}, index.isValid() ? index.row() + 1 : 0);
}

}  // namespace vt
