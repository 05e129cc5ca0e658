#include "search/find/find_appointment.h"

#include <algorithm>
#include <exception>

#include "core/xstring.h"
#include "data/data_files.h"
#include "data/lookups.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/order.h"
#include "platform/tables/sequential_scan.h"
#include "platform/tables/work_area.h"

namespace vt {

bool SEARCHCHECK(bool stopped, const SearchSwitches& switches, Date cutOff, Date date) {
  return !stopped && (switches.future || date <= cutOff);
}

std::string searchHitText(Date date, std::string_view personCode, const DateFormat& format) {
  return weekdayName(date.dow()).substr(0, 3) + ". " + DTOC(date, format) + " with " + PERSONNAME(personCode, 2);
}

bool dayMentions(std::string_view dayText, std::string_view code) {
  if (AllTrim(code).empty()) return false;
  return dayText.find(code) != std::string_view::npos;
}

namespace {

// Whether the order's keys begin with the date field's text (the schedule's date order keys on
// the date, then the person), so that a walk can take each record's date from its key.
bool keyLeadsWithDate(tables::IndexOrder& order, const tables::FieldInfo& date) {
  if (date.type != 'C' || date.width != 8) return false;
  std::string key = Upper(order.keyExpression());
  std::erase(key, ' ');
  const std::string name = Upper(date.name);
  return key == name || key.starts_with(name + "+");
}

}  // namespace

FindAppointment::FindAppointment(std::string code, Options options)
    : cClientCode(std::move(code)), options_(std::move(options)), format_(dateFormat()) {
  format_.century = false;
  if (options_.scheduleTable.empty()) options_.scheduleTable = dataFile("VTLData.DBF");
}

FindAppointment::~FindAppointment() {
  Stop();
  join();
}

void FindAppointment::Start() { thread_ = std::thread([this] { Execute(); }); }

void FindAppointment::join() {
  if (thread_.joinable()) thread_.join();
}

FindAppointment& FindAppointment::Stop() {
  stop_.store(true, std::memory_order_relaxed);
  return *this;
}

void FindAppointment::Execute() {
  hits_.clear();
  try {
    scan();
  } catch (const std::exception& e) {
    // An unreadable table or order ends the scan without hits; the window tells the reason.
    hits_.clear();
    failure_ = e.what();
  }
  nStatus.store(-1, std::memory_order_release);
}

void FindAppointment::scan() {
  const SearchSwitches sw = options_.switches;
  auto area = tables::WorkArea::open(options_.scheduleTable, "Schedule", {true, true});
  area->setDeletedHidden(true);
  area->setOrder("ByDate");

  // The walk: the records the scan visits, in date order, up to the first one SEARCHCHECK ends.
  // The order's keys begin with the date, so the walk reads the index alone; records marked
  // deleted are among its entries and are left out when the texts are read.
  struct Visit {
    uint32_t recno;
    bool match = false;
  };
  std::vector<Visit> visits;
  const tables::Value from = sw.future && !sw.past ? tables::Value(DTOS(options_.today)) : tables::Value();
  const int dateField = area->fieldIndex("ApptDate");
  const int personField = area->fieldIndex("AcctID");
  const int textField = area->fieldIndex("Schedule");
  const auto visit = [&](Date date, uint32_t recno) {
    if (!SEARCHCHECK(stopAsked(), sw, options_.cutOff, date)) return false;
    visits.push_back({recno});
    return true;
  };
  if (keyLeadsWithDate(*area->activeOrder(), area->field(dateField))) {
    area->walkKeys(from, [&](std::string_view key, uint32_t recno) {
      return visit(STOD(std::string(key.substr(0, 8))), recno);
    });
  } else {
    if (from.isNil())
      area->goTop();
    else
      area->seek(from, true);
    for (; !area->eof(); area->skip())
      if (!visit(STOD(area->get(dateField).text()), area->recNo())) break;
  }
  if (visits.empty()) return;

  // The texts, read in record order in large runs. A record met twice by the walk (another station
  // moved it meanwhile) is searched once; an entry past the table's end names no record.
  std::vector<Visit*> byRecord;
  byRecord.reserve(visits.size());
  for (Visit& v : visits) byRecord.push_back(&v);
  std::stable_sort(byRecord.begin(), byRecord.end(),
                   [](const Visit* a, const Visit* b) { return a->recno < b->recno; });
  tables::SequentialScan pass(area->table());
  size_t next = 0;
  while (next < byRecord.size() && pass.next()) {
    const uint32_t recno = pass.recordNumber();
    while (next < byRecord.size() && byRecord[next]->recno < recno) ++next;
    if (next == byRecord.size() || byRecord[next]->recno != recno || pass.isDeleted()) continue;
    if (stopAsked()) break;
    ++examined_;
    const bool match = dayMentions(pass.memoText(textField), cClientCode);
    for (; next < byRecord.size() && byRecord[next]->recno == recno; ++next) byRecord[next]->match = match;
    if (options_.onRecord) options_.onRecord(*this);
  }

  // Latest first: the walk's order reversed.
  for (auto it = visits.rbegin(); it != visits.rend(); ++it) {
    if (!it->match) continue;
    area->goTo(it->recno);
    SearchHit hit;
    hit.date = STOD(area->get(dateField).text());
    hit.personCode = area->get(personField).text();
    hit.text = searchHitText(hit.date, hit.personCode, format_);
    hit.personNotListed = hit.text.find('\xAF') != std::string::npos;
    hit.recno = it->recno;
    hits_.push_back(std::move(hit));
  }
}

}  // namespace vt
