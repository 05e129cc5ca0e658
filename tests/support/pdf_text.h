#pragma once
// Reads a printed PDF back with poppler's pdftotext: the plain text, and each word with its box in
// points (1/72 inch) from the page's top-left corner.
#include <filesystem>
#include <string>
#include <vector>

namespace vt::test {

struct PdfWord {
  int page = 0;  // from 1
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  std::string text;
};

// The text of every page (pdftotext -layout), pages separated by form feeds; ligatures such as
// "ﬁ" read as their letters.
std::string pdfText(const std::filesystem::path& pdf);
std::vector<PdfWord> pdfWords(const std::filesystem::path& pdf);
// The number of pages; 0 when the file is no readable PDF.
int pdfPageCount(const std::filesystem::path& pdf);

// Points for a length in 0.1 mm.
inline double pointsFromTenths(double tenths) { return tenths * 72.0 / 254.0; }

}  // namespace vt::test
