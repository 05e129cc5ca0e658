#include "clients/client_exchange_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "app/debug_console.h"
#include "app/run_context.h"
#include "app/system_log.h"
#include "app/settings.h"
#include "core/date.h"
#include "core/xstring.h"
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

std::optional<std::string> clientExchangeFileName(std::string_view clientId) {
  std::string kept;
  for (char c : clientId)
    if (std::isalnum(static_cast<unsigned char>(c))) kept += c;
  if (kept.empty()) return std::nullopt;
  return kept + ".VTO";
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
  const std::optional<std::string> name = clientExchangeFileName(id);
  if (!name) {
    DEBUG("VTX: No File for Client Code \"" + id + "\"", "R+/N");
    return std::nullopt;
  }
  const fs::path target = folder / *name;
  const fs::path temporary = folder / ("~" + *name + ".tmp");
  // The temporary file is this export's own: whatever stands under its name (a dead export's
  // leftover, a link planted there) goes, and a new one is made, shared like the folder.
  ::unlink(temporary.c_str());
  const int fd = tables::openSharedFile(temporary, O_WRONLY, true);
  bool written = fd >= 0 && writeWholeFile(fd, clientExchangeLine(clients));
  if (fd >= 0 && ::close(fd) != 0) written = false;
  std::error_code ec;
  if (written) fs::rename(temporary, target, ec);
  if (!written || ec) {
    written = false;
    fs::remove(temporary, ec);
  }
  DEBUG("VTX: " + *name + " Sent to " + settings().cClientExchangeFolder, colour);
  if (!written) return std::nullopt;
  return target;
}

void CLIENTEXCHANGEEXPORT(bool lIsNewClient) {
  if (tables::WorkArea* clients = dataTables().find(kClientAlias)) CLIENTEXCHANGEEXPORT(*clients, lIsNewClient);
}

}  // namespace vt
