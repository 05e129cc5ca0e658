// vantrel-sample-office FOLDER: fills a data folder that holds a settings file with the sample
// office (clients, this week's and next week's bookings). scripts/run calls it for a new demo.
#include <QCoreApplication>
#include <clocale>
#include <cstdio>

#include "main/sample_office.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DATA_FOLDER\n", argv[0]);
    return 2;
  }
  const vt::SampleOfficeResult r = vt::makeSampleOffice(argv[1], vt::Date::today());
  if (!r.ok) {
    std::fprintf(stderr, "sample office: %s\n", r.error.c_str());
    return 1;
  }
  std::printf("sample office: %d clients, %d days booked in %s\n", r.clients, r.days, argv[1]);
  return 0;
}
