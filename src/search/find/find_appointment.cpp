#include "search/find/find_appointment.h"

#include <algorithm>
#include <exception>

#include "core/xstring.h"
#include "data/data_files.h"
#include "data/lookups.h"
#include "platform/tables/cdx_index.h"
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
  struct Visit {
    uint32_t recno;
    uint32_t rank;
    bool match = false;
  };
  std::vector<Visit> visits;
  if (sw.future && !sw.past)
    area->seek(tables::Value(DTOS(options_.today)), true);
  else
    area->goTop();
  const int dateField = area->fieldIndex("ApptDate");
  const int personField = area->fieldIndex("AcctID");
  const int textField = area->fieldIndex("Schedule");
  for (; !area->eof(); area->skip()) {
    const Date date = STOD(area->get(dateField).text());
    if (!SEARCHCHECK(stopAsked(), sw, options_.cutOff, date)) break;
    visits.push_back({area->recNo(), uint32_t(visits.size())});
  }
  if (visits.empty()) return;

  // The texts, read in record order in large runs.
  std::vector<Visit*> byRecord;
  byRecord.reserve(visits.size());
  for (Visit& v : visits) byRecord.push_back(&v);
  std::sort(byRecord.begin(), byRecord.end(), [](const Visit* a, const Visit* b) { return a->recno < b->recno; });
  tables::SequentialScan pass(area->table());
  size_t next = 0;
  while (next < byRecord.size() && pass.next()) {
    if (pass.recordNumber() != byRecord[next]->recno) continue;
    Visit& v = *byRecord[next++];
    if (stopAsked()) break;
    ++examined_;
    if (!pass.isDeleted() && dayMentions(pass.memoText(textField), cClientCode)) v.match = true;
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
