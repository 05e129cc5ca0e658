#pragma once
// Small helpers shared by the table engine tests.

#include <ostream>

#include "platform/tables/value.h"

namespace vt::tables {
// Readable values in test failure messages.
inline void PrintTo(const Value& v, std::ostream* os) { *os << describe(v); }
}  // namespace vt::tables

#include <array>
#include <charconv>
#include <cstdio>
#include <string>

#include "platform/tables/work_area.h"
#include "run_command.h"

namespace vt::tables::testing {

// Runs a shell command and returns what it printed; `status` gets its exit status.
inline std::string run(const std::string& command, int* status = nullptr) {
  return test::runCommand(command, status);
}

inline std::string peerScript() { return std::string(VT_TABLES_TEST_DIR) + "/dbf_peer.py"; }

inline uint32_t crc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline std::string hexed(const std::string& data) {
  static const char* kHex = "0123456789abcdef";
  auto hex = [](const std::string& s) {
    std::string out;
    for (unsigned char c : s) out += {kHex[c >> 4], kHex[c & 15]};
    return out;
  };
  if (data.size() <= 64) return hex(data);
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08x", crc32(data));
  return std::to_string(data.size()) + "~" + hex(data.substr(0, 16)) + "~" + crc;
}

// The same dump as dbf_peer.py's, made with our engine.
inline std::string dumpTable(const std::filesystem::path& path) {
  auto t = WorkArea::open(path, "dump", {true, true});
  std::string out;
  for (t->goTop(); !t->eof(); t->skip()) {
    out += t->deleted() ? '*' : ' ';
    for (size_t i = 0; i < t->fieldCount(); ++i) {
      const FieldInfo& f = t->field(int(i));
      Value v = t->get(int(i));
      out += "|" + f.name + "=";
      switch (v.type()) {
        case 'C':
          out += "C:" + hexed(v.text());
          break;
        case 'N': {
          char buf[64];
          auto r = std::to_chars(buf, buf + sizeof buf, v.number());
          std::string s(buf, r.ptr);
          if (s.find_first_of(".e") == std::string::npos) s += ".0";
          out += "N:" + s;
          break;
        }
        case 'D': out += v.date().isEmpty() ? std::string("U:") : "D:" + DTOS(v.date()); break;
        case 'L': out += std::string("L:") + (v.logical() ? "T" : "F"); break;
        default: out += "U:"; break;
      }
    }
    out += "\n";
  }
  return out;
}

}  // namespace vt::tables::testing
