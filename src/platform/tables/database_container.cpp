#include "platform/tables/database_container.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "core/xstring.h"
#include "platform/tables/byte_order_p.h"
#include "platform/tables/folder.h"
#include "platform/tables/table_error.h"

namespace vt::tables {

namespace {

// Far past any container (its records are a few hundred bytes each).
constexpr size_t kLargestContainer = size_t(256) << 20;

struct Column {
  char type = 0;
  std::uint32_t offset = 0;
  std::uint32_t width = 0;
};

}  // namespace

std::filesystem::path containerPath(const std::filesystem::path& table, std::string_view backlink) {
  std::string link(backlink.substr(0, backlink.find('\0')));
  link = AllTrim(link);
  if (link.empty()) return {};
  for (char& c : link)
    if (c == '\\') c = '/';
  return resolveCase(table.parent_path() / link);
}

std::vector<std::string> containerFieldNames(const std::filesystem::path& container,
                                             const std::filesystem::path& table) {
  // A container is small (a few hundred records): read it whole, and only as a file. The other
  // program may have given it a link; a folder, pipe or device at its name (which would fail the
  // open, or hold it for ever) leaves the table its short names, and is named.
  std::error_code ec;
  std::filesystem::path file = container;
  if (std::filesystem::is_symlink(container, ec)) file = std::filesystem::canonical(container, ec);
  std::string bytes;
  if (ec || !readRegularFile(file, bytes, kLargestContainer)) {
    if (!ec && errno == EINVAL) {
      const bool folder = std::filesystem::is_directory(file, ec);
      tableNoticeOnce("container " + container.string() + " of " + table.string(),
                      container.string() + ": " + (folder ? "a folder" : "no file (a pipe, socket or device)") +
                          " stood at the name of the database container of " + table.string() +
                          "; its fields keep their short names");
    }
    return {};
  }
  if (bytes.size() < 33) return {};
  const auto* u = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::uint32_t count = bytes::getLE32(u + 4);
  const std::uint32_t headerSize = bytes::getLE16(u + 8);
  const std::uint32_t recordSize = bytes::getLE16(u + 10);
  if (headerSize > bytes.size() || recordSize < 2 ||
      headerSize + std::uint64_t(count) * recordSize > bytes.size())
    return {};
  Column objectId, parentId, objectType, objectName;
  std::uint32_t offset = 1;
  for (std::uint32_t at = 32; at + 32 <= headerSize && u[at] != 0x0D; at += 32) {
    std::size_t n = 0;
    while (n < 11 && u[at + n] != 0) ++n;
    const std::string name = Upper(std::string(bytes.data() + at, n));
    const Column c{static_cast<char>(u[at + 11]), offset, u[at + 16]};
    offset += c.width;
    if (name == "OBJECTID") objectId = c;
    else if (name == "PARENTID") parentId = c;
    else if (name == "OBJECTTYPE") objectType = c;
    else if (name == "OBJECTNAME") objectName = c;
  }
  if (offset > recordSize || objectId.type != 'I' || parentId.type != 'I' || objectType.type != 'C' ||
      objectName.type != 'C')
    return {};
  auto text = [&](const char* rec, const Column& c) {
    return Upper(AllTrim(std::string(rec + c.offset, c.width)));
  };
  auto number = [&](const char* rec, const Column& c) {
    return bytes::getLE32(reinterpret_cast<const unsigned char*>(rec + c.offset));
  };
  const std::string wanted = Upper(table.stem().string());
  bool haveTable = false;
  std::uint32_t tableId = 0;
  std::vector<std::string> names;
  for (std::uint32_t r = 0; r < count; ++r) {
    const char* rec = bytes.data() + headerSize + std::size_t(r) * recordSize;
    if (rec[0] == '*') continue;
    const std::string type = text(rec, objectType);
    if (!haveTable && type == "TABLE" && text(rec, objectName) == wanted) {
      haveTable = true;
      tableId = number(rec, objectId);
    } else if (haveTable && type == "FIELD" && number(rec, parentId) == tableId) {
      names.push_back(text(rec, objectName));
    }
  }
  return names;
}

}  // namespace vt::tables
