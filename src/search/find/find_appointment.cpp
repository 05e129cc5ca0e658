#include "search/find/find_appointment.h"

#include <algorithm>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <exception>
#include <optional>

#include "core/codepage.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "data/lookups.h"
#include "data/table_trouble.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/order.h"
#include "platform/tables/sequential_scan.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"

namespace vt {

bool SEARCHCHECK(bool stopped, const SearchSwitches& switches, Date cutOff, Date date) {
  return !stopped && (switches.future || date <= cutOff);
}

std::string searchHitText(Date date, std::string_view personCode, const DateFormat& format) {
  return weekdayName(date.dow()).substr(0, 3) + ". " + DTOC(date, format) + " with " + PERSONNAME(personCode, 2);
}

namespace {

// Whether one of the places marked in `candidates` (bit i: text + i) holds the part, whose first
// and last bytes are known to be there.
[[gnu::noinline]] bool holdsAt(const char* text, std::string_view part, unsigned candidates) {
  for (; candidates != 0; candidates &= candidates - 1)
    if (std::memcmp(text + __builtin_ctz(candidates) + 1, part.data() + 1, part.size() - 2) == 0) return true;
  return false;
}

#if defined(__x86_64__)
// Thirty-two places at a time are tested for the part's first and last byte together, which the
// letters common in the texts rarely pass, and only those places are compared in full. Returns
// where a plain search must go on from (the last places, too near the end for a whole block).
[[gnu::target("avx2")]] size_t holdsWide(std::string_view text, std::string_view part, bool& found) {
  const size_t n = part.size();
  const __m256i first = _mm256_set1_epi8(part.front());
  const __m256i last = _mm256_set1_epi8(part.back());
  size_t at = 0;
  for (; at + n - 1 + 32 <= text.size(); at += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + at));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + at + n - 1));
    const auto candidates =
        unsigned(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
    if (candidates != 0 && holdsAt(text.data() + at, part, candidates)) {
      found = true;
      return at;
    }
  }
  return at;
}
#endif

// Whether `text` holds `part` (not empty).
bool holds(std::string_view text, std::string_view part) {
  if (part.size() > text.size()) return false;
  size_t at = 0;
#if defined(__x86_64__)
  if (part.size() >= 2) {
    // Processors without AVX2 search with find() alone.
    static const bool wide = __builtin_cpu_supports("avx2");
    bool found = false;
    if (wide) at = holdsWide(text, part, found);
    if (found) return true;
  }
#endif
  return text.find(part, at) != std::string_view::npos;
}

}  // namespace

bool dayMentions(std::string_view dayText, std::string_view code) {
  if (AllTrim(code).empty()) return false;
  return holds(dayText, code);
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

std::string searchTroubleText(const std::exception& error) {
  if (const auto* e = dynamic_cast<const tables::TableError*>(&error))
    if (!heldFileOf(*e).empty() || isInUseElsewhere(*e) || e->code() == tables::TableErrc::CorruptHeader ||
        e->code() == tables::TableErrc::CorruptMemo)
      return tableTroubleText(*e);
  return shownPath(error.what());
}

void FindAppointment::Execute() {
  hits_.clear();
  unreadable_.clear();
  // The days this search cannot read, on its own thread: they go to the window with the hits.
  DayReading reading;
  try {
    scan();
    unreadable_ = reading.take();
  } catch (const std::exception& e) {
    // An unreadable table or order ends the scan without hits; the window tells the reason.
    hits_.clear();
    reading.take();
    failure_ = searchTroubleText(e);
  }
  nStatus.store(-1, std::memory_order_release);
}

void FindAppointment::scan() {
  const SearchSwitches sw = options_.switches;
  std::unique_ptr<tables::WorkArea> area;
  try {
    area = tables::WorkArea::open(options_.scheduleTable, "Schedule", {true, true});
    area->setDeletedHidden(true);
    area->setOrder("ByDate");
  } catch (const tables::TableError& e) {
    // An index damaged under the running station: the days are read without it (and the user is
    // told, once, as every part of the station tells it).
    if (!isDamagedIndex(e)) throw;
    area = tables::WorkArea::open(options_.scheduleTable, "Schedule", {true, true, nullptr, false});
    area->setDeletedHidden(true);
    setDamagedIndexAside(*area, e);
  }

  // The walk: the records the scan visits, in date order, up to the first one SEARCHCHECK ends.
  // The order's keys begin with the date, so the walk reads the index alone; records marked
  // deleted are among its entries and are left out when the texts are read.
  std::vector<uint32_t> visits;
  const tables::Value from = sw.future && !sw.past ? tables::Value(DTOS(options_.today)) : tables::Value();
  const int dateField = area->fieldIndex("ApptDate");
  const int personField = area->fieldIndex("AcctID");
  const int textField = area->fieldIndex("Schedule");
  uint32_t lastRecno = 0;
  const auto visit = [&](std::string_view date, uint32_t recno) {
    // Looking forward, every date passes: the date is read only when the search looks back.
    if (!SEARCHCHECK(stopAsked(), sw, options_.cutOff, sw.future ? Date() : STOD(date))) return false;
    visits.push_back(recno);
    lastRecno = std::max(lastRecno, recno);
    return true;
  };
  if (!area->activeOrder()) {
    // Without the index the records are read in the table's order and put in the date order's
    // (date, person, record), which the walk on the index would have met them in.
    std::vector<std::pair<std::string, uint32_t>> dated;
    const std::string first = from.isNil() ? std::string() : from.text();
    for (area->goTop(); !area->eof() && !stopAsked(); area->skip()) {
      std::string key = area->get(dateField).text() + area->get(personField).text();
      if (key >= first) dated.emplace_back(std::move(key), area->recNo());
    }
    std::sort(dated.begin(), dated.end());
    for (const auto& [key, recno] : dated)
      if (!visit(std::string_view(key).substr(0, 8), recno)) break;
  } else if (keyLeadsWithDate(*area->activeOrder(), area->field(dateField))) {
    area->walkKeys(from, [&](std::string_view key, uint32_t recno) { return visit(key.substr(0, 8), recno); });
  } else {
    if (from.isNil())
      area->goTop();
    else
      area->seek(from, true);
    for (; !area->eof(); area->skip())
      if (!visit(area->get(dateField).text(), area->recNo())) break;
  }
  if (visits.empty()) return;

  // The texts, read in the order of their place in the memo file (in place from its mapping where
  // it has one), so that days saved again in any order are read one after another: the hits are
  // put in the walk's order after. A record met twice by the walk (another station moved it
  // meanwhile) is searched once; an entry past the table's end names no record. A memo file that
  // shrank under its mapping meanwhile has the pass made again from reads of the file.
  enum : uint8_t { kSkip, kVisit, kMatch };
  std::vector<uint8_t> state(size_t(lastRecno) + 1, kSkip);
  for (const uint32_t recno : visits) state[recno] = kVisit;
  for (const bool inPlace : {true, false}) {
    // The days a pass made again meets are its own: the first may have met the memo file cut
    // short under its mapping, not a day that cannot be read.
    DayReading thisPass;
    examined_ = 0;
    for (uint8_t& s : state)
      if (s == kMatch) s = kVisit;
    tables::SequentialScan pass(area->table(), size_t(1) << 20, inPlace);
    pass.readMemosOf([&](uint32_t recno, std::string_view record) {
      return recno <= lastRecno && state[recno] != kSkip && record[0] != '*';
    });
    pass.inMemoOrder(textField);
    while (pass.next()) {
      const uint32_t recno = pass.recordNumber();
      if (recno > lastRecno || state[recno] != kVisit || pass.isDeleted()) continue;
      if (stopAsked()) break;
      ++examined_;
      const std::optional<std::string_view> text = dayText(pass, textField);
      if (text && dayMentions(*text, cClientCode)) state[recno] = kMatch;
      if (options_.onRecord) options_.onRecord(*this);
    }
    if (pass.intact()) break;
    thisPass.take();
  }

  // Latest first: the walk's order reversed.
  for (auto it = visits.rbegin(); it != visits.rend(); ++it) {
    if (state[*it] != kMatch) continue;
    area->goTo(*it);
    SearchHit hit;
    hit.date = STOD(area->get(dateField).text());
    hit.personCode = area->get(personField).text();
    hit.text = searchHitText(hit.date, hit.personCode, format_);
    hit.personNotListed = hit.text.find('\xAF') != std::string::npos;
    hit.recno = *it;
    hits_.push_back(std::move(hit));
  }
}

}  // namespace vt
