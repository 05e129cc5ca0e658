#include "platform/tables/code_page_mark.h"

#include <iconv.h>

#include <map>
#include <mutex>

#include "core/codepage.h"

namespace vt::tables {
namespace {

struct MarkEntry {
  uint8_t mark;
  int codePage;
};
constexpr MarkEntry kMarks[] = {
    {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x04, 10000}, {0x64, 852},  {0x65, 866},
    {0x66, 865},  {0x67, 861},  {0x6A, 737},  {0x6B, 857},   {0x7C, 874},  {0x7D, 1255},
    {0x7E, 1256}, {0x96, 10007}, {0x97, 10029}, {0x98, 10006}, {0xC8, 1250}, {0xC9, 1251},
    {0xCA, 1254}, {0xCB, 1253}, {0xCC, 1257}};

std::string iconvName(int cp) {
  switch (cp) {
    case 10000: return "MACINTOSH";
    case 10007: return "MAC-CYRILLIC";
    case 10029: return "MAC-CENTRALEUROPE";
    case 10006: return "MAC-GREEK";
    default: return "CP" + std::to_string(cp);
  }
}

}  // namespace

struct ConverterBuilder {
  static CodePageConverter build(int cp) {
    CodePageConverter c;
    for (int b = 0; b < 256; ++b) c.in_[b] = c.out_[b] = static_cast<unsigned char>(b);
    if (cp == 437 || cp == 0) return c;
    iconv_t cd = iconv_open("UTF-8", iconvName(cp).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return c;
    c.identity_ = false;
    for (int b = 0x80; b < 256; ++b) {
      char src = static_cast<char>(b);
      char utf8[8] = {};
      char* inp = &src;
      size_t inLeft = 1;
      char* outp = utf8;
      size_t outLeft = sizeof utf8;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      unsigned char mapped = '?';
      if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1)) {
        bool ok = true;
        std::string in437 = fromUtf8(std::string_view(utf8, sizeof utf8 - outLeft), '?', &ok);
        if (ok && in437.size() == 1) mapped = static_cast<unsigned char>(in437[0]);
      }
      c.in_[b] = mapped;
    }
    iconv_close(cd);
    // The way back: the first source byte that reads as each 437 byte; others become '?'.
    for (int b = 0x80; b < 256; ++b) c.out_[b] = '?';
    for (int b = 0xFF; b >= 0x80; --b)
      if (c.in_[b] != '?' && c.in_[b] >= 0x80) c.out_[c.in_[b]] = static_cast<unsigned char>(b);
    return c;
  }
};

int CodePageConverter::codePageOfMark(uint8_t mark) {
  for (auto m : kMarks)
    if (m.mark == mark) return m.codePage;
  return 0;
}

const CodePageConverter& CodePageConverter::forMark(uint8_t mark) {
  static std::mutex mutex;
  static std::map<int, CodePageConverter> cache;
  int cp = codePageOfMark(mark);
  std::lock_guard<std::mutex> guard(mutex);
  auto it = cache.find(cp);
  if (it == cache.end()) it = cache.emplace(cp, ConverterBuilder::build(cp)).first;
  return it->second;
}

void CodePageConverter::toProgram(std::string& bytes) const {
  if (identity_) return;
  for (char& c : bytes) c = static_cast<char>(in_[static_cast<unsigned char>(c)]);
}

void CodePageConverter::fromProgram(std::string& bytes) const {
  if (identity_) return;
  for (char& c : bytes) c = static_cast<char>(out_[static_cast<unsigned char>(c)]);
}

}  // namespace vt::tables
