#include "platform/tables/variant_codec.h"

#include <cstring>

#include "platform/tables/table_error.h"

namespace vt::tables {
namespace {

constexpr int kMaxDepth = 32;

void putU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
}

void encodeItem(std::string& out, const Value& v, int depth) {
  if (depth > kMaxDepth) throw TableError(TableErrc::BadValue, "list nested too deeply to store");
  switch (v.type()) {
    case 'U': out += 'U'; break;
    case 'C':
      out += 'C';
      putU32(out, uint32_t(v.text().size()));
      out += v.text();
      break;
    case 'N': {
      out += 'N';
      double d = v.number();
      unsigned char b[8];
      std::memcpy(b, &d, 8);
      out.append(reinterpret_cast<const char*>(b), 8);
      break;
    }
    case 'D': out += 'D'; out += DTOS(v.date()); break;
    case 'L': out += 'L'; out += v.logical() ? 'T' : 'F'; break;
    case 'A':
      out += 'A';
      putU32(out, uint32_t(v.list().size()));
      for (const Value& item : v.list()) encodeItem(out, item, depth + 1);
      break;
  }
}

class Reader {
 public:
  explicit Reader(std::string_view b) : b_(b) {}
  bool atEnd() const { return pos_ == b_.size(); }

  Value item(int depth) {
    if (depth > kMaxDepth) fail("nested too deeply");
    switch (byte()) {
      case 'U': return Value();
      case 'C': {
        uint32_t n = u32();
        return Value(std::string(take(n)));
      }
      case 'N': {
        std::string_view raw = take(8);
        double d;
        std::memcpy(&d, raw.data(), 8);
        return Value(d);
      }
      case 'D': {
        std::string_view raw = take(8);
        if (raw == "        ") return Value(Date());
        Date d = STOD(raw);
        if (d.isEmpty()) fail("bad date");
        return Value(d);
      }
      case 'L': {
        char c = byte();
        if (c != 'T' && c != 'F') fail("bad logical");
        return Value(c == 'T');
      }
      case 'A': {
        uint32_t n = u32();
        if (n > b_.size() - pos_) fail("list longer than its data");
        ValueList list;
        list.reserve(n);
        for (uint32_t i = 0; i < n; ++i) list.push_back(item(depth + 1));
        return Value(std::move(list));
      }
    }
    fail("unknown type");
  }

  std::string_view take(size_t n) {
    if (n > b_.size() - pos_) fail("cut short");
    std::string_view s = b_.substr(pos_, n);
    pos_ += n;
    return s;
  }

 private:
  char byte() { return take(1)[0]; }
  uint32_t u32() {
    std::string_view s = take(4);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(static_cast<unsigned char>(s[i])) << (8 * i);
    return v;
  }
  [[noreturn]] void fail(const char* why) {
    throw TableError(TableErrc::CorruptMemo, std::string("stored variant value: ") + why);
  }

  std::string_view b_;
  size_t pos_ = 0;
};

}  // namespace

std::string encodeVariant(const Value& v) {
  std::string out = "V1";
  encodeItem(out, v, 0);
  return out;
}

Value decodeVariant(std::string_view bytes) {
  Reader r(bytes);
  if (r.take(2) != "V1") throw TableError(TableErrc::CorruptMemo, "stored variant value: unknown form");
  Value v = r.item(0);
  if (!r.atEnd()) throw TableError(TableErrc::CorruptMemo, "stored variant value: trailing bytes");
  return v;
}

}  // namespace vt::tables
