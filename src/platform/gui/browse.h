#pragma once
// The browse: a table over a virtual row source. It owns no data. Its rows are numbered 1 to the
// source's last position, and it keeps the number of its cursor row in `cargo`; every cursor move
// (keys, clicks, the wheel, a count asked for by the program) goes through the source's skip
// callback, which decides how far the cursor really moves. Each column reads the row being drawn
// through its data and colour callbacks, so a change of the data shows at the next paint.
//
// The browse has one cursor row (highlighted across all its columns; with cursor mode 2 a cursor
// cell instead: the cell of the cursor row in column `colPos`, with the first column's cell of that
// row, so the week and group grids show the time of the cursor too), a vertical scroll bar only
// that does not track its thumb while dragged, and no headers of its own. It tells the program:
//   navigate    before it moves its cursor by a key (the code says how); returning false keeps it
//               from moving (the program moved the cursor itself),
//   itemMarked  after the cursor came to rest on a row by a key or a click,
//   itemSelected on a double click or Enter,
//   rightClick  with the position inside the browse (from its lower-left corner) and the row,
//   wheel       with the wheel's distance; without it the wheel moves the cursor one row.
//   drawing     before each drawing of its rows, so that a source that reads the rows of a drawing
//               together reads them afresh for it.

#include <QTableView>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gui/geometry.h"

namespace vt {

class BrowseModel;

// Navigation codes the browse reports.
namespace nav {
inline constexpr int kDown = 1;
inline constexpr int kUp = 2;
inline constexpr int kPageDown = 3;
inline constexpr int kPageUp = 4;
inline constexpr int kTop = 5;
inline constexpr int kBottom = 6;
}  // namespace nav

// A browse column: a data callback (the text of row r, code-page text) and an optional colour
// callback ({foreground, background} colour numbers of row r), with its presentation.
class BrowseColumn {
 public:
  BrowseColumn();
  virtual ~BrowseColumn() = default;

  std::function<std::string(int row)> data;
  std::function<std::pair<long, long>(int row)> colors;

  // One presentation entry (the codes of a browse column: 101 text colour, 102 background, 103
  // and 104 those of the cursor row, 105 the font as a compound name, 106 the width, 107 the row
  // height). Codes the browse has no use for are ignored.
  void setPresentation(int code, long number, std::string_view text = {});

  long dataFg = -1;
  long dataBg = -2;
  long hiliteFg = -2;
  long hiliteBg = 9;
  std::string font;
  int width = 100;
  int rowHeight = 16;
  // The text is drawn readable on every background: a text colour too close to its cell's
  // background gives way to black or white (see readableOn).
  bool readableText = false;
  // The class name tests see ("XbpColumn", or a derived column's).
  std::string className = "XbpColumn";
};

class Browse : public QTableView {
 public:
  explicit Browse(QWidget* parent, Pos pos, Size size);
  ~Browse() override;

  // The row source.
  std::function<int(int n, Browse& browse)> skip;
  std::function<void(Browse& browse)> goTop;
  std::function<void(Browse& browse)> goBottom;
  std::function<int()> lastPosition;

  // Makes the row source rows 1 to count() (read anew at every move), kept by the cargo alone: the
  // cursor stays within them, on row 1 while there is none. `rested`, when given, is told the
  // cursor's row after every move while there are rows (to bring a table along, for one).
  void setRows(std::function<int()> count, std::function<void(int row)> rested = {});

  // Notifications (see above).
  std::function<bool(int code)> navigate;
  std::function<void()> itemMarked;
  std::function<void()> itemSelected;
  std::function<void(Pos pos, int row)> rightClick;
  std::function<void(int distance)> wheel;
  std::function<void()> drawing;

  // The cursor row, 1 to the last position.
  int cargo = 1;
  // Cursor mode 1: the whole row; 2: one cell, moved between columns by Left and Right.
  int cursorMode = 1;
  // The cursor's column (1 the first) in cursor mode 2.
  int colPos = 1;
  // The column of the last right click (1-based; 0 outside the cells).
  int rightClickColumn = 0;

  // Columns are shown in the order added; the browse keeps them.
  void addColumn(std::unique_ptr<BrowseColumn> column);
  int columnCount() const { return static_cast<int>(columns_.size()); }
  BrowseColumn* column(int n) const;  // 1-based
  // Deletes the last column (DelColumn); the cursor column stays within the columns left.
  void deleteColumn();

  // Moves the cursor by n rows through the skip callback; returns the rows moved.
  int moveCursorBy(int n);
  void moveToTop();
  void moveToBottom();
  // Moves the cursor cell n columns right (left when negative), within the columns.
  void moveColumnBy(int n);
  // Re-reads the row count and every row (a new day was loaded); the cursor stays at cargo.
  void refreshAll();
  // Shows the cursor row where the cargo says and makes it visible ("let the browse settle").
  void stabilize();

  // The cursor's line among the visible rows (1 at the top) and the number of visible rows.
  int rowPos() const;
  int rowCount() const;

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void applyColumnLooks();
  void showCargo();
  void reportMarked();

  BrowseModel* model_;
  std::vector<std::unique_ptr<BrowseColumn>> columns_;
  bool moving_ = false;   // the program moves the cursor: no notifications
  bool marked_ = false;   // the user moved the cursor: itemMarked is due
};

}  // namespace vt
