/*
 * Finds clients by ID in the calling thread's client table and turns their stored fields into the
 * texts that slots show. The table look-up moves the work area to the client's record and hands
 * the raw strings to clientFacts(), which does the layout without touching a table. The cache
 * stands in front of another directory and asks it once for each ID, keeping misses as well as
 * hits.
 */
#include "views/common/client_table_directory.h"

#include "app/settings.h"
#include "core/xstring.h"
#include "data/client_record.h"
#include "data/lookups.h"
#include "platform/tables/work_area.h"
#include "data/table_seek.h"

namespace vt {

ClientTableDirectory::Options ClientTableDirectory::Options::from(const Settings& s, PhoneFormat format) {
  Options o;
  o.primaryPhone = s.nPrimary_Phone;
  o.phonePictures = s.aPhonePicture;
  o.format = std::move(format);
  return o;
}

ClientTableDirectory::ClientTableDirectory(tables::WorkArea& clients, Options options)
    : clients_(clients), options_(std::move(options)) {}

bool ClientTableDirectory::find(std::string_view clientId, ClientFacts& out) {
  clients_.setDeletedHidden(true);
  // The table may still stand on this client from an earlier look-up, which saves the seek.
  bool onIt = !clients_.eof() && clients_.get("ClientID").text() == clientId;
  if (!onIt && !seekOnTag(clients_, "ClientCode", clientId, {"ClientID"})) return false;
  if (Trim(clients_.get("ClientID").text()) != Trim(clientId)) return false;

  static constexpr std::string_view kPhoneFields[4] = {"DayPhone", "BusPhone", "CellPhone", "Fax"};
  std::array<std::string, 4> phones;
  for (size_t i = 0; i < 4; ++i) phones[i] = clients_.get(kPhoneFields[i]).text();
  out = clientFacts(clients_.get("FirstName").text(), clients_.get("LastName").text(), clients_.get("City").text(),
                    phones, options_);
  // Looked up at the first client found, then kept for the life of this object.
  if (commentsField_ == -2) commentsField_ = clients_.fieldIndex("Comments");
  out.hasNotes = commentsField_ >= 0 && !AllTrim(clients_.get("Comments").text()).empty();
  return true;
}

bool ClientTableDirectory::stillNamed(std::string_view clientId, std::string_view name) {
  return clientStillOnFile(clients_, clientId, name);
}

ClientFacts clientFacts(std::string_view firstName, std::string_view lastName, std::string_view city,
                        const std::array<std::string, 4>& phones, const ClientTableDirectory::Options& options) {
  ClientFacts out;
  out.name = lastNameFirst(firstName, lastName);
  out.city = Trim(city);
  for (size_t i = 0; i < 4; ++i) {
    std::string number = Trim(phones[i]);
    // Only index 2, the cell phone, takes the second picture.
    const std::string& picture = options.phonePictures[i == 2 ? 1 : 0];
    out.phones[i] = number.empty() ? std::string() : options.format ? options.format(number, picture) : number;
  }
  const int primary = options.primaryPhone;
  // The setting counts from 1: 2 picks phones[1], the business number, and a value outside 1 to 4
  // gives an empty text.
  out.primaryPhone = primary >= 1 && primary <= 4 ? out.phones[static_cast<size_t>(primary - 1)] : std::string();
  return out;
}

bool ClientFactsCache::find(std::string_view clientId, ClientFacts& out) {
  auto it = known_.find(clientId);
  if (it == known_.end()) {
    Known k;
    k.found = source_.find(clientId, k.facts);
    it = known_.emplace(std::string(clientId), std::move(k)).first;
  }
  // On a miss `out` keeps what the caller had in it.
  if (it->second.found) out = it->second.facts;
  return it->second.found;
}

}  // namespace vt
