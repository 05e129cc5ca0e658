/*
 * Collects the birthday lines in one walk over the client table and writes them as UTF-8 through a
 * file that takes its final name at commit. The scan knows nothing of files: it hands lines and
 * progress steps to callbacks, and the writer's callback gathers the lines into blocks.
 */
#include "mail/labels/birthday_file.h"

#include <QLocale>
#include <fstream>

#include "app/settings.h"
#include "app/system_log.h"
#include "core/codepage.h"
#include "core/xstring.h"
#include "data/background_threads.h"
#include "data/client_record.h"
#include "data/data_files.h"
#include "mail/labels/label_text.h"
#include "platform/tables/folder.h"

namespace vt::labels {

// The remainder wraps before the 1 is added: November gives 11 + 1 = 12, December 0 + 1 = 1.
int birthdayMonth(Date today) { return today.month() % 12 + 1; }

std::string birthdayMonthName(int month) {
  return QLocale().standaloneMonthName(month, QLocale::LongFormat).toStdString();
}

void birthdayScan(tables::WorkArea& clients, int month, const Settings& s,
                  const std::function<void(const std::string&)>& line, const std::function<void()>& step) {
  const int dob = clients.fieldIndex("DOB");
  const int spouseDob = clients.fieldIndex("SpouseDOB");
  // A missing field (negative index), a value that is no date and an empty date all count as no
  // match.
  const auto bornIn = [&clients, month](int field) {
    if (field < 0) return false;
    const tables::Value v = clients.get(field);
    return v.isDate() && !v.date().isEmpty() && v.date().month() == month;
  };
  const ClientRecordReader reader(clients);
  const tables::WorkArea::WalkScope inOneGo(clients);
  for (clients.goTop(); !clients.eof(); clients.skip()) {
    if (bornIn(dob) || bornIn(spouseDob))
      for (const std::string& text : birthdayLines(reader.read(clients), month, s)) line(text);
    if (step) step();
  }
}

bool writeBirthdayFile(const std::filesystem::path& path, int month, const std::function<void()>& step) {
  // Written beside the name and put in its place: a link or pipe planted there is never opened.
  if (tables::holdsOtherThanFile(path)) return false;
  tables::FileInPlace file(path);
  if (file.fd() < 0) return false;
  std::string out;
  bool written = true;
  auto writeLine = [&out, &written, &file](const std::string& line) {
    out += toUtf8(RTrim(line)) + "\r\n";
    // Flushes from 64 KiB on. After a failed write `written` stays false and later blocks are
    // dropped, while the scan still runs to its end.
    if (out.size() >= (size_t(64) << 10)) {
      written = written && writeWholeFile(file.fd(), out);
      out.clear();
    }
  };
  writeLine(birthdayHeader());
  {
    // Declared before `reopen` because destructors run in reverse: the tables must be open again
    // before `stopped` goes.
    BackgroundThreadsStopped stopped;
    struct Reopen {
      ~Reopen() { OPENSYSTEMDATAFILES(); }
    } reopen;
    const Settings& s = settings();
    if (tables::WorkArea* clients = dataTables().find("Clients")) birthdayScan(*clients, month, s, writeLine, step);
  }
  // Without a client table the file holds the header alone. The commit is reached after every
  // write has succeeded.
  return written && writeWholeFile(file.fd(), out) && file.commit();
}

}  // namespace vt::labels
