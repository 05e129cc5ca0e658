#pragma once
// A list read again and again while another station keeps moving one of its records about the
// order (a child process giving it one text after another), and the check of each reading: every
// record listed once, and the rows in the order of the texts they show. The tests that use it
// reach the stations' header of the table engine's tests.

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "stations.h"

namespace vt::test {

// Another station gives record `record` of `table` (shared, its own index attached) the texts
// of `field` in turn, one save after another, until stop() ends it.
class MovingElsewhere {
 public:
  MovingElsewhere(const std::filesystem::path& table, uint32_t record, std::string field,
                  std::vector<std::string> texts, std::filesystem::path stopFile)
      : stopFile_(std::move(stopFile)) {
    child_ = tables::startChild([&] {
      auto a = tables::WorkArea::open(table, "Elsewhere", {true, false});
      if (!tables::openStructuralIndex(*a)) return 2;
      for (size_t n = 0; !std::filesystem::exists(stopFile_); ++n) {
        a->goTo(record);
        if (!a->rlock()) continue;
        a->put(field, tables::Value(texts[n % texts.size()]));
        a->unlock();
      }
      return 0;
    });
  }
  ~MovingElsewhere() { stop(); }
  MovingElsewhere(const MovingElsewhere&) = delete;
  MovingElsewhere& operator=(const MovingElsewhere&) = delete;
  bool started() const { return child_ > 0; }
  // Ends the other station; its exit status (0: it moved the record until told to stop).
  int stop() {
    if (child_ <= 0) return status_;
    { std::ofstream(stopFile_.string()) << "stop"; }
    status_ = tables::endOfChild(child_);
    child_ = 0;
    return status_;
  }

 private:
  std::filesystem::path stopFile_;
  pid_t child_ = 0;
  int status_ = -1;
};

// What is wrong with `rows` ({record, text shown}) as a list of records 1 to `records`: "" when
// every one is listed once and no text comes before the one above it.
inline std::string listFaults(const std::vector<std::pair<int, std::string>>& rows, int records) {
  std::string wrong;
  std::vector<int> seen(size_t(records) + 1, 0);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = rows[i].first;
    if (r >= 1 && r <= records) ++seen[size_t(r)];
    else wrong += " record " + std::to_string(r) + " listed;";
    if (i > 0 && rows[i].second < rows[i - 1].second)
      wrong += " " + rows[i - 1].second + " before " + rows[i].second + ";";
  }
  for (int r = 1; r <= records; ++r)
    if (seen[size_t(r)] != 1) wrong += " record " + std::to_string(r) + " x" + std::to_string(seen[size_t(r)]) + ";";
  return wrong;
}

// Reads a list of records 1 to `records` again and again (`read` gives its rows, {record, text
// shown}) until the moving record `mover` was seen with a new text `wantedMoves` times, or a
// reading was wrong: what the first wrong reading showed ("" when none was), and the moves seen.
struct Readings {
  std::string wrong;
  int moves = 0;
};
inline Readings readAgainAndAgain(const std::function<std::vector<std::pair<int, std::string>>()>& read, int records,
                                  int mover, int wantedMoves) {
  Readings seen;
  std::string moverWas;
  for (int reading = 0; reading < 100000 && seen.moves < wantedMoves && seen.wrong.empty(); ++reading) {
    const std::vector<std::pair<int, std::string>> rows = read();
    for (const auto& [record, text] : rows)
      if (record == mover && text != moverWas) moverWas = text, ++seen.moves;
    if (const std::string faults = listFaults(rows, records); !faults.empty())
      seen.wrong = "reading " + std::to_string(reading) + ":" + faults;
  }
  return seen;
}

}  // namespace vt::test
