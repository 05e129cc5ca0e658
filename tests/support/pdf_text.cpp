/*
 * Runs poppler's command-line tools on a PDF and turns their output into plain text, placed words
 * or a page count. Each call starts its own command through runCommand and reads the file afresh;
 * only the compiled patterns are kept between calls. The plain text has its ligatures spelled out,
 * while a word's text only has its XML entities decoded, so one word can differ between the two.
 */
#include "pdf_text.h"

#include <regex>
#include <sstream>

#include "run_command.h"

namespace vt::test {

namespace {

// The quotes keep the shell from splitting a path at a space, as in "Print 0001.pdf".
std::string quoted(const std::filesystem::path& p) {
  std::string q = "'";
  q += p.string();
  q += '\'';
  return q;
}

std::string unescape(std::string s) {
  const std::pair<const char*, const char*> entities[] = {{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"},
                                                          {"&quot;", "\""}, {"&apos;", "'"}};
  for (const auto& [from, to] : entities)
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
      s.replace(at, std::string(from).size(), to);
  return s;
}

// The typographic ligatures a font may draw for "ff", "fi", "fl", "ffi" and "ffl", as the letters.
std::string withoutLigatures(std::string s) {
  const std::pair<const char*, const char*> ligatures[] = {{"\xEF\xAC\x80", "ff"}, {"\xEF\xAC\x81", "fi"},
                                                           {"\xEF\xAC\x82", "fl"}, {"\xEF\xAC\x83", "ffi"},
                                                           {"\xEF\xAC\x84", "ffl"}};
  // Each ligature is three bytes of UTF-8, hence the fixed length replaced.
  for (const auto& [from, to] : ligatures)
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at))
      s.replace(at, 3, to);
  return s;
}

}  // namespace

std::string pdfText(const std::filesystem::path& pdf) {
  return withoutLigatures(runCommand("pdftotext -layout " + quoted(pdf) + " - 2>/dev/null"));
}

std::vector<PdfWord> pdfWords(const std::filesystem::path& pdf) {
  const std::string xml = runCommand("pdftotext -bbox " + quoted(pdf) + " - 2>/dev/null");
  // A literal "<" arrives as an entity, so the text runs up to the closing tag.
  static const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::vector<PdfWord> out;
  int page = 0;
  std::istringstream lines(xml);
  for (std::string line; std::getline(lines, line);) {
    // Counted before the words that follow, so the first page's words get 1.
    if (line.find("<page ") != std::string::npos) ++page;
    std::smatch m;
    if (std::regex_search(line, m, word))
      out.push_back({page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), unescape(m[5])});
  }
  return out;
}

int pdfPageCount(const std::filesystem::path& pdf) {
  const std::string info = runCommand("pdfinfo " + quoted(pdf) + " 2>/dev/null");
  std::smatch m;
  static const std::regex pages(R"(Pages:\s+([0-9]+))");
  // No "Pages:" line, as for an unreadable file, gives 0.
  return std::regex_search(info, m, pages) ? std::stoi(m[1]) : 0;
}

}  // namespace vt::test
