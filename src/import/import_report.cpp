#include "import/import_report.h"

#include <algorithm>
#include <filesystem>

#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/services.h"
#include "core/qt_text.h"
#include "text/format.h"
#include "ui/common/memo_commands.h"

namespace vt {

namespace {

constexpr int kPrintWidth = 96;  // characters of a printed line in Arial 10 across the page

QTableWidgetItem* cell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

QTableWidgetItem* cell(const std::string& text) { return cell(toQt(text)); }

constexpr int kWhat = 4;  // the "What Happened" column

// Rows whose "What Happened" text is wider than its column get the height of the text wrapped in
// it; the others stay one line high. Only the rows that need it are measured twice, so a report of
// thousands of rows stays quick to show and to resize.
void fitWhatHappened(QTableWidget* table) {
  const int room = table->columnWidth(kWhat) - 2 * table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) - 6;
  const QFontMetrics metrics(table->font());
  const int line = table->verticalHeader()->defaultSectionSize();
  for (int r = 0; r < table->rowCount(); ++r) {
    const QTableWidgetItem* item = table->item(r, kWhat);
    const bool wide = item && metrics.horizontalAdvance(item->text()) > room;
    if (wide)
      table->resizeRowToContents(r);
    else if (table->rowHeight(r) != line)
      table->setRowHeight(r, line);
  }
}

}  // namespace

void printImportReport(const ImportResult& result, const std::string& fileName) {
  std::vector<std::string> lines;
  for (const std::string& line : importReportLines(result, fileName)) {
    if (line.empty()) {
      lines.push_back(line);
      continue;
    }
    bool first = true;
    for (const std::string& part : memoLines(line, kPrintWidth)) {
      lines.push_back(first ? part : "      " + part);
      first = false;
    }
  }
  if (auto& print = memoPrinter()) print(lines);
}

void showImportReport(QWidget* owner, const ImportResult& result, const std::string& fileName) {
  QDialog window(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  window.setObjectName("ImportReport");
  window.setWindowTitle(toQt("  Import Report: " + shownPath(std::filesystem::path(fileName).filename().string())));
  window.setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(&window);

  auto* counts = new QLabel(toQt(importCountsLine(result)), &window);
  counts->setObjectName("oCounts");
  QFont bold("Arial", 11);
  bold.setBold(true);
  counts->setFont(bold);
  layout->addWidget(counts);

  auto* table = new QTableWidget(static_cast<int>(result.notes.size()), 5, &window);
  table->setObjectName("oNotes");
  table->setHorizontalHeaderLabels({"Row", "Field", "As Read", "As Stored", "What Happened"});
  table->verticalHeader()->hide();
  table->setWordWrap(true);
  table->setTextElideMode(Qt::ElideRight);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setAlternatingRowColors(true);
  table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  for (int i = 0; i < static_cast<int>(result.notes.size()); ++i) {
    const ImportNote& n = result.notes[static_cast<size_t>(i)];
    QTableWidgetItem* row = cell(std::to_string(n.row));
    row->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table->setItem(i, 0, row);
    table->setItem(i, 1, cell(n.field));
    // What the file held, also where the table's characters could not hold it.
    table->setItem(i, 2, n.readUtf8.empty() ? cell(n.read) : cell(QString::fromUtf8(n.readUtf8)));
    table->setItem(i, 3, cell(n.stored));
    table->setItem(i, kWhat, cell(n.what));
    for (int c = 2; c <= 3; ++c) table->item(i, c)->setToolTip(table->item(i, c)->text());
  }
  // The values are kept to one line each (their whole text in the tool tip); "What Happened" gets
  // the room it needs as far as the screen allows, and wraps where it still does not fit.
  table->resizeColumnsToContents();
  for (int c = 2; c <= 3; ++c) table->setColumnWidth(c, std::min(table->columnWidth(c), 220));
  int wanted = 2 * table->frameWidth() + table->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
  for (int c = 0; c <= kWhat; ++c) wanted += table->columnWidth(c);
  const QRect screen = owner && owner->screen() ? owner->screen()->availableGeometry()
                                                : QGuiApplication::primaryScreen()->availableGeometry();
  const QMargins margins = layout->contentsMargins();
  const int width = std::clamp(wanted + margins.left() + margins.right(), 760, std::max(760, screen.width() * 9 / 10));
  window.resize(width, 420);
  // The stretched column never gets narrower than it was when the stretch began: it starts small,
  // so that it takes the room the window has and no more.
  table->setColumnWidth(kWhat, table->horizontalHeader()->minimumSectionSize());
  table->horizontalHeader()->setStretchLastSection(true);
  QObject::connect(table->horizontalHeader(), &QHeaderView::sectionResized, table, [table](int section, int, int) {
    if (section == kWhat) fitWhatHappened(table);
  });
  layout->addWidget(table, 1);
  if (result.notes.empty()) {
    table->hide();
    auto* none = new QLabel("Every value was stored as it was read.", &window);
    none->setObjectName("oNothingChanged");
    layout->addWidget(none, 1, Qt::AlignTop);
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* print = new QPushButton("&Print", &window);
  print->setObjectName("oPrintButton");
  print->setToolTip("Print this Report");
  auto* close = new QPushButton("&Close", &window);
  close->setObjectName("oCloseButton");
  close->setDefault(true);
  for (QPushButton* b : {print, close}) {
    b->setMinimumWidth(90);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);
  QObject::connect(print, &QPushButton::clicked, &window, [&] {
    PLAYSOUND("Click.Wav");
    printImportReport(result, fileName);
  });
  QObject::connect(close, &QPushButton::clicked, &window, [&] {
    PLAYSOUND("Click.Wav");
    window.accept();
  });
  close->setFocus();
  // Once the window has its size: the stretched column may already have been its final width.
  QTimer::singleShot(0, table, [table] { fitWhatHappened(table); });
  window.exec();
}

std::function<void(QWidget*, const ImportResult&, const std::string&)>& importReportViewer() {
  static std::function<void(QWidget*, const ImportResult&, const std::string&)> viewer = showImportReport;
  return viewer;
}

}  // namespace vt
