/*
 * Prepares the tables of a label run and prints from them. The visible clients are copied into a
 * work table that gets its own index, so the sort order never touches the client table's indexes.
 * A restart walks that copy and counts labels to find its sheet. LabelPrinter then takes the
 * copy's current record, builds its text, stores the text in the label table, draws it and moves
 * on, so the copy's position is the state that links these steps.
 */
#include "mail/labels/label_run_tables.h"

#include "core/xstring.h"
#include "data/client_record.h"
#include "mail/labels/label_text.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/expression.h"
#include "platform/tables/folder.h"
#include "platform/tables/table_error.h"
#include "print/report_fonts.h"

namespace vt::labels {

namespace fs = std::filesystem;
using tables::Value;
using tables::WorkArea;

namespace {

// A missing field or one that does not hold text gives an empty string, so the key can still be
// made.
std::string fieldText(const tables::RecordContext& r, const char* name) {
  const int i = r.fieldIndex(name);
  if (i < 0) return {};
  const Value v = r.fieldValue(i);
  return v.isText() ? v.text() : std::string();
}

}  // namespace

std::string labelSortKey(int sortOrder) {
  // Both keys are 24 characters long: 5 of the postal code and 19 of the name make 24. John Smith
  // in 12345-6789 gets "12345SMITH,JOHN" and blanks; clients who share the first five digits are
  // sorted by name.
  return sortOrder == kSortByZipCode ? "Left(ZipCode,5)+LabelIndex(19)" : "LabelIndex(24)";
}

void registerLabelIndex() {
  tables::registerExpressionFunction(
      "LabelIndex", 1, 1, [](const tables::RecordContext& r, const std::vector<Value>& args) {
        // The length comes from the index expression, so a value that is not a number is refused
        // before it is cast.
        if (!args.at(0).isNumber()) throw tables::TableError(tables::TableErrc::BadExpression, "LabelIndex() needs a length");
        return Value(LABELINDEX(fieldText(r, "FirstName"), fieldText(r, "LastName"), static_cast<int>(args[0].number())));
      });
}

LabelWorkFiles labelWorkFiles(const fs::path& folder) {
  return {folder / kLabelTableName, folder / "VTLabels.NTX", folder / (std::string(kSortedCopyName) + ".DBF"),
          folder / (std::string(kSortedCopyName) + ".CDX")};
}

void removeSortedCopy(const LabelWorkFiles& files) {
  tables::removeAnyCase(files.copy);
  tables::removeAnyCase(files.copyIndex);
}

void removeLabelWorkFiles(const LabelWorkFiles& files) {
  tables::removeAnyCase(files.labels);
  tables::removeAnyCase(files.labelsIndex);
  removeSortedCopy(files);
}

void createLabelTable(const fs::path& path) {
  WorkArea::create(path, {{"Name", 'C', 80, 0}, {"Address_1", 'C', 80, 0}, {"Address_2", 'C', 80, 0}, {"CityStZip", 'C', 80, 0}},
                   tables::realFiles(), tables::TableLayout::DBase3);
}

void appendLabelRecord(WorkArea& labels, const LabelRecord& record) {
  if (!labels.appendBlank())
    throw tables::TableError(tables::TableErrc::AppendConflict, labels.alias() + ": the label record could not be added");
  // Releases the lock when the function is left, also if one of the puts below throws.
  tables::UnlockAtEnd unlock{labels};
  labels.put("Name", Value(record.name));
  labels.put("Address_1", Value(record.address1));
  labels.put("Address_2", Value(record.address2));
  labels.put("CityStZip", Value(record.cityStZip));
}

std::unique_ptr<WorkArea> makeSortedCopy(WorkArea& clients, const LabelWorkFiles& files, int sortOrder,
                                         const std::function<void()>& step) {
  registerLabelIndex();
  const size_t order = clients.orderNumber();
  const bool hidden = clients.deletedHidden();
  // Puts the client table back as it was found, also when the copying throws. The position comes
  // last, after the filter and the order that were in force when it was noted.
  struct Restore {
    WorkArea& clients;
    size_t order;
    bool hidden;
    uint32_t recno;
    bool eof;
    ~Restore() {
      clients.setDeletedHidden(hidden);
      clients.setOrder(order);
      clients.goTo(eof ? 0 : recno);  // 0 lies outside the table: its end
    }
  } restore{clients, order, hidden, clients.recNo(), clients.eof()};
  clients.setDeletedHidden(true);
  clients.setOrder(0);
  const WorkArea::CopyFields fields{
      {"FirstName", "LastName", "Address1", "Address2", "City", "State", "ZipCode", "SpouseFN", "SpouseLN"},
      kClientRecordField};
  // Returning true copies every record visited; `step` serves the progress display and has no say
  // in the choice.
  clients.copyTo(files.copy, fields, [&step](WorkArea&) {
    if (step) step();
    return true;
  });
  // The copy's index is made afresh: one a broken run left behind would otherwise be taken as the
  // new copy's own at the open.
  tables::removeAnyCase(files.copyIndex);
  auto copy = WorkArea::open(files.copy, kSortedCopyAlias, tables::OpenOptions{false, false});
  tables::indexOn(*copy, labelSortKey(sortOrder), "LABELS", {}, false, files.copyIndex);
  // Goes to the first record in key order, where printing or the search for a restart client
  // begins.
  copy->goTop();
  return copy;
}

int advanceToRestart(WorkArea& copy, uint32_t clientRecno, const std::function<bool()>& cancelled,
                     const std::function<void()>& step) {
  int sheet = 1;
  int count = 0;
  const int at = copy.fieldIndex(kClientRecordField);
  if (at < 0) throw tables::TableError(tables::TableErrc::NoSuchField, copy.alias() + ": no " + kClientRecordField);
  for (copy.goTop(); !copy.eof() && !(cancelled && cancelled()); copy.skip()) {
    // The test comes before the count, so the chosen client is not counted. For the 31st client 30
    // labels are passed, the count reaches a full sheet, and the result is 2.
    if (static_cast<uint32_t>(copy.get(at).number()) == clientRecno) break;
    if (++count == kLabelRows * kLabelColumns) {
      ++sheet;
      // Starts counting the next sheet, so `count` stays below a full sheet between passes.
      count = 0;
    }
    if (step) step();
  }
  return sheet;
}

LabelPrinter::LabelPrinter(PrintSurface& ps, const Settings& s)
    : ps_(ps),
      settings_(s),
      bold_(CREATEFONT(ps, "Verdana", 10, true)),
      regular_(CREATEFONT(ps, "Verdana", 10)),
      offset_(labelOffset(s)) {
  sheet_.top = labelTop(ps.paperSizes(), s);
}

bool LabelPrinter::printNext(WorkArea& copy, WorkArea& labels) {
  if (copy.eof()) return false;
  // The position moves on before the label is drawn, so cell() below is already the place of this
  // label.
  if (sheet_.advance()) ps_.newPage();
  const LabelData label = CLIENTLABELDATA(currentClientRecord(copy), settings_);
  // The record is stored before the drawing: if it cannot be added, the exception leaves before
  // the label is drawn or counted.
  appendLabelRecord(labels, label.record);
  drawLabel(ps_, sheet_.cell(), label, offset_, bold_, regular_);
  ++printed_;
  // Moves on last, because the text was read from the current record. The caller's loop depends on
  // this step to reach the end.
  copy.skip();
  return true;
}

}  // namespace vt::labels
