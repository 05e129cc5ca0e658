#include "import/import_report.h"

#include <filesystem>

#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/services.h"
#include "core/qt_text.h"
#include "text/format.h"
#include "ui/common/memo_commands.h"

namespace vt {

namespace {

constexpr int kPrintWidth = 96;  // characters of a printed line in Arial 10 across the page

QTableWidgetItem* cell(const std::string& text) {
  auto* item = new QTableWidgetItem(toQt(text));
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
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
  window.setWindowTitle(toQt("  Import Report: " + std::filesystem::path(fileName).filename().string()));
  window.setWindowModality(Qt::ApplicationModal);
  window.resize(760, 420);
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
  table->setWordWrap(false);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setAlternatingRowColors(true);
  for (int i = 0; i < static_cast<int>(result.notes.size()); ++i) {
    const ImportNote& n = result.notes[static_cast<size_t>(i)];
    QTableWidgetItem* row = cell(std::to_string(n.row));
    row->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table->setItem(i, 0, row);
    table->setItem(i, 1, cell(n.field));
    table->setItem(i, 2, cell(n.read));
    table->setItem(i, 3, cell(n.stored));
    table->setItem(i, 4, cell(n.what));
  }
  table->resizeColumnsToContents();
  for (int c = 2; c <= 3; ++c) table->setColumnWidth(c, std::min(table->columnWidth(c), 220));
  table->horizontalHeader()->setStretchLastSection(true);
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
  window.exec();
}

std::function<void(QWidget*, const ImportResult&, const std::string&)>& importReportViewer() {
  static std::function<void(QWidget*, const ImportResult&, const std::string&)> viewer = showImportReport;
  return viewer;
}

}  // namespace vt
