#include "clients/client_exchange_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "app/debug_console.h"
#include "app/run_context.h"
#include "app/system_log.h"
#include "app/settings.h"
#include "core/codepage.h"
#include "core/csv_record.h"
#include "core/date.h"
#include "core/xstring.h"
#include "data/client_codes.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "platform/tables/folder.h"
#include "platform/tables/work_area.h"

namespace vt {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTextColumns[] = {"ClientID", "FirstName", "LastName", "DayPhone", "BusPhone",
                                        "Address1", "Address2",  "City",     "State",    "ZipCode",
                                        "CellPhone", "Fax",      "EMail"};

std::string textField(const tables::WorkArea& clients, const char* name) {
  std::string value;
  if (!clients.eof() && clients.fieldIndex(name) >= 0) {
    const tables::Value v = clients.get(name);
    if (v.isText()) value = v.text();
  }
  return "\"" + StrTran(AllTrim(value), "\"", "'") + "\"";
}

std::string dateField(const tables::WorkArea& clients, const char* name) {
  if (clients.eof() || clients.fieldIndex(name) < 0) return {};
  const tables::Value v = clients.get(name);
  return v.isDate() && !v.date().isEmpty() ? DTOC(v.date()) : std::string();
}

// The names a client's file may take: its code's first name, and a few more for codes whose names
// other clients' files hold.
constexpr int kExchangeNames = 9;

// Whether the file at `path` is the exchange file of the client of `clientId`: a regular file whose
// record names that code.
bool holdsClient(const fs::path& path, std::string_view clientId) {
  std::string bytes;
  if (!tables::readRegularFile(path, bytes)) return false;
  CsvFile csv(bytes);
  std::vector<std::string> fields;
  READCSVLINE(csv, fields);
  return !fields.empty() && AllTrim(fields[0]) == AllTrim(clientId);
}

struct ExchangeName {
  std::string file;
  bool thisClients = false;  // the client's own file stands there (to be replaced)
};

// The name the file of the client of `clientId` goes under: the code's name that holds the
// client's file already, else the first one nothing stands at; nothing when the code leaves no
// name, or every name is another client's (or holds what is no file).
std::optional<ExchangeName> exchangeNameFor(const fs::path& folder, std::string_view clientId) {
  std::optional<ExchangeName> free;
  for (int n = 1; n <= kExchangeNames; ++n) {
    const std::optional<std::string> name = clientExchangeFileName(clientId, n);
    if (!name) return std::nullopt;
    struct stat st {};
    if (::lstat((folder / *name).c_str(), &st) != 0) {
      if (!free && errno == ENOENT) free = ExchangeName{*name, false};
    } else if (holdsClient(folder / *name, clientId)) {
      return ExchangeName{*name, true};
    }
  }
  return free;
}

}  // namespace

std::string clientExchangeLine(const tables::WorkArea& clients) {
  std::string line;
  for (const char* name : kTextColumns) line += textField(clients, name) + ",";
  line += dateField(clients, "DOB") + ",";
  line += textField(clients, "SpouseFN") + ",";
  line += textField(clients, "SpouseLN") + ",";
  line += dateField(clients, "SpouseDOB") + "\r\n";
  return line;
}

std::optional<std::string> clientExchangeFileName(std::string_view clientId, int n) {
  std::string kept;
  for (char c : clientId)
    if (client_codes::isLetterOrDigit(static_cast<unsigned char>(c))) kept += c;
  if (kept.empty()) return std::nullopt;
  return toUtf8(kept) + (n > 1 ? "-" + std::to_string(n) : std::string()) + ".VTO";
}

fs::path clientExchangeFolder() {
  Settings& s = settingsForUpdate();
  if (s.cClientExchangeFolder.empty()) {
    s.cClientExchangeFolder = "Data Exchange";
    const fs::path folder = dataFolder() / s.cClientExchangeFolder;
    std::error_code ec;
    // The office's stations share it like the data folder.
    if (!fs::exists(folder, ec) && tables::makeSharedFolder(folder)) DEBUG("VTX: Created Data Exchange Folder!");
    return folder;
  }
  const fs::path named(StrTran(s.cClientExchangeFolder, "\\", "/"));
  return named.is_absolute() ? named : dataFolder() / named;
}

std::optional<fs::path> CLIENTEXCHANGEEXPORT(tables::WorkArea& clients, bool lIsNewClient) {
  const std::string colour = lIsNewClient ? "G+/N" : "BG+/N";
  const fs::path folder = clientExchangeFolder();
  std::string id;
  if (!clients.eof()) id = clients.get("ClientID").text();
  std::optional<ExchangeName> name = exchangeNameFor(folder, id);
  if (!name) {
    DEBUG("VTX: No File for Client Code \"" + id + "\"", "R+/N");
    return std::nullopt;
  }
  const fs::path temporary = folder / ("~" + name->file + ".tmp");
  // The temporary file is this export's own: whatever stands under its name (a dead export's
  // leftover, a link planted there) goes, and a new one is made, shared like the folder.
  ::unlink(temporary.c_str());
  const int fd = tables::openSharedFile(temporary, O_WRONLY, true);
  bool written = fd >= 0 && writeWholeFile(fd, clientExchangeLine(clients));
  if (fd >= 0 && ::close(fd) != 0) written = false;
  if (written) {
    written = false;
    // Another station may put a file under a free name meanwhile: the names are looked at again.
    for (int tries = 0; tries < kExchangeNames && name && !written; ++tries) {
      const fs::path target = folder / name->file;
      written = name->thisClients ? ::rename(temporary.c_str(), target.c_str()) == 0
                                  : tables::renameNoReplace(temporary, target);
      if (!written && errno != EEXIST) break;
      if (!written) name = exchangeNameFor(folder, id);
    }
  }
  if (!written) ::unlink(temporary.c_str());
  DEBUG("VTX: " + shownPath(name ? name->file : std::string()) + " Sent to " + settings().cClientExchangeFolder, colour);
  if (!written) return std::nullopt;
  return folder / name->file;
}

void CLIENTEXCHANGEEXPORT(bool lIsNewClient) {
  if (tables::WorkArea* clients = dataTables().find(kClientAlias)) CLIENTEXCHANGEEXPORT(*clients, lIsNewClient);
}

}  // namespace vt
