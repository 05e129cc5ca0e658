#include "clients/client_store.h"

#include <functional>
#include <map>
#include <optional>

#include "app/services.h"
#include "app/settings.h"
#include "clients/client_editor_state.h"
#include "clients/client_exchange_file.h"
#include "core/xstring.h"
#include "data/client_codes.h"
#include "data/client_record.h"
#include "data/codes_in_use.h"
#include "data/free_client_code.h"
#include "data/lookups.h"
#include "data/table_defs.h"
#include "data/table_seek.h"
#include "data/table_trouble.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "ui/fields/picture_format.h"

namespace vt {

namespace {

using tables::Value;
using tables::ShowDeleted;
using tables::UnlockAtEnd;
using tables::WorkArea;

constexpr const char* kCodeTag = "ClientCode";
constexpr std::string_view kAllTaken = "********";

std::string text(const WorkArea& area, std::string_view name) {
  if (area.eof()) return {};
  const Value v = area.get(name);
  return v.isText() ? v.text() : std::string();
}

// The empty value of a field's type.
Value emptyValueOf(char type) {
  switch (type) {
    case 'N': case 'F': case 'I': case 'Y': case 'B': return Value(0);
    case 'D': return Value(Date());
    case 'L': return Value(false);
    default: return Value(std::string());
  }
}

// Runs the puts of `change` as one write of the record and its entries: all of them are stored,
// or (an error raised) none.
void putAllOrNone(WorkArea& area, const std::function<void()>& change) {
  WorkArea::PutScope scope(area);
  try {
    change();
    area.commit();
  } catch (...) {
    area.discard();
    throw;
  }
}

// A value as the table holds it, for comparing: a text cut to its column and without trailing
// blanks, a date as yyyymmdd, a logical as T or F.
std::string comparable(const WorkArea& area, std::string_view column, const Value& v) {
  if (v.isText()) {
    const int i = area.fieldIndex(column);
    const bool character = i >= 0 && area.field(i).type == 'C';
    return Trim(character ? Left(v.text(), static_cast<size_t>(area.field(i).width)) : v.text());
  }
  if (v.isDate()) return DTOS(v.date());
  if (v.isLogical()) return v.logical() ? "T" : "F";
  if (v.isNumber()) return std::to_string(v.number());
  return {};
}

// A value as the user reads it in a question.
std::string readable(const Value& v) {
  if (v.isText()) return AllTrim(v.text());
  if (v.isDate()) return v.date().isEmpty() ? std::string() : DTOC(v.date());
  if (v.isLogical()) return v.logical() ? "Yes" : "No";
  if (v.isNumber()) return std::to_string(v.number());
  return {};
}

// A column as the editor captions its field.
std::string columnLabel(std::string_view column) {
  const Settings& s = settings();
  const std::string& label = s.cClientLabel;
  static const std::map<std::string, std::string, std::less<>> kLabels = {
      {"Address2", "Address Line 2"}, {"City", "City"},           {"State", "State"},
      {"ZipCode", "Zip Code"},        {"DayPhone", "Home Phone"}, {"BusPhone", "Work Phone"},
      {"Fax", "Fax Number"},          {"DOB", "Date of Birth"},   {"PrefPhone", "Preferred Phone"},
      {"Comments", "Notes"},          {"Alert", "Alert"},         {"UserData", "User-Defined Fields"}};
  if (column == "FirstName") return s.Allow_Company_Names ? "Company/First Name" : "First Name";
  if (column == "LastName") return label + " Last Name";
  if (column == "Address1") return label + (s.lIsUnitedKingdom ? " Road" : " Address");
  if (column == "CellPhone") return s.lIsAustralian ? "Mobile Phone" : "Cell Phone";
  if (column == "EMail") return AllTrim(s.aEMailField.caption);
  if (!s.Show_Spouse_Data) {
    if (column == "SpouseFN" && !s.aSpouseFields.empty()) return AllTrim(s.aSpouseFields[0].caption);
    if (column == "SpouseLN" && s.aSpouseFields.size() >= 2) return AllTrim(s.aSpouseFields[1].caption);
    if (column == "SpouseDOB" && !s.cSpouseDate.empty()) return AllTrim(s.cSpouseDate);
  }
  if (column == "SpouseFN") return "Spouse First Name";
  if (column == "SpouseLN") return "Spouse Last Name";
  if (column == "SpouseDOB") return "Spouse DOB";
  const auto found = kLabels.find(column);
  return found == kLabels.end() ? std::string(column) : found->second;
}

// A value as the editor shows it: a telephone number in its picture.
std::string columnValue(std::string_view column, const Value& v) {
  const Settings& s = settings();
  const std::string text = readable(v);
  if (text.empty() || !v.isText()) return text;
  if (column == "DayPhone" || column == "BusPhone" || column == "Fax") return formatText(text, s.aPhonePicture[0]);
  if (column == "CellPhone") return formatText(text, s.aPhonePicture[1]);
  return text;
}

}  // namespace

ClientSnapshot clientSnapshot(const WorkArea& clients) {
  ClientSnapshot snapshot;
  if (clients.eof()) return snapshot;
  for (size_t i = 0; i < clients.fieldCount(); ++i) {
    const std::string name = clients.field(static_cast<int>(i)).name;
    snapshot.emplace(name, clients.get(name));
  }
  return snapshot;
}

std::string clientDeletedText() {
  return "This " + settings().cClientLabel + " Was Deleted at Another Station|While You Were Editing!|" +
         "Your Changes Were Not Saved.";
}

std::string clientReplacedText(const std::string& storedName) {
  // The record cannot tell a rename from a deletion and a new client of the same prefix: say both.
  const std::string now =
      AllTrim(storedName).empty() ? std::string() : "It Is Now \"" + boxLiteral(AllTrim(storedName)) + "\".|";
  return "This " + settings().cClientLabel + " Was Changed or Replaced|at Another Station While You Were Editing!|" +
         now + "Your Changes Were Not Saved.";
}

std::string otherStationChangesText(const std::vector<std::string>& labels) {
  std::string list;
  for (size_t i = 0; i < labels.size(); ++i) list += (i ? ", " : "") + labels[i];
  return "Another Station Changed this " + settings().cClientLabel + " While You Were Editing:|" + list +
         "|Those Changes Were Kept Together with Yours.";
}

std::string conflictQuestion(const ClientConflict& c) {
  const auto shown = [](const std::string& v) { return v.empty() ? std::string("(empty)") : boxLiteral(v); };
  return "Another Station Changed the " + c.label + " of this " + settings().cClientLabel +
         "|While You Were Editing!|Yours:  " + shown(c.mine) + "|Theirs:  " + shown(c.theirs) +
         "|Which Should Be Kept?";
}

ClientStoreHooks ClientStoreHooks::program() {
  ClientStoreHooks h;
  h.fillEmpty();
  // Over the editor's own window: another station's window may stand beside it.
  h.alert = [](const std::string& message) { alertOverWindow(clientEditorState().oWindow, message, 1004, "Whistle.Wav"); };
  h.exportClient = [](bool isNew) { CLIENTEXCHANGEEXPORT(isNew); };
  h.keepMine = [](const ClientConflict& c) {
    return confirmOverWindow(clientEditorState().oWindow, conflictQuestion(c), 1004, "Whistle.Wav",
                             {kKeepMine, kTakeTheirs});
  };
  h.notice = [](const std::string& text) { alertOverWindow(clientEditorState().oWindow, text, 1004, "Whistle.Wav"); };
  return h;
}

std::string clientCodePrefix(std::string_view firstName, std::string_view lastName) {
  return client_codes::prefixOf(std::string(lastName) + std::string(firstName), client_codes::kEditorStrip);
}

std::string saveFailedText(const std::string& reason) {
  return "The " + settings().cClientLabel + " Could Not Be Saved!|" + reason + "|Nothing of this Save Was Stored.";
}

std::string noCodeLeftText() {
  return "No " + settings().cClientLabel + " Code Is Left for this Name!|The Record Was Not Added.";
}

std::string notAddedText() {
  return "New " + settings().cClientLabel + " Record Could Not Be Added|to the Database at this Time!|Please Try Again Later.";
}

std::string notAddedHeadline() { return "New " + settings().cClientLabel + " Record Could Not Be Added!"; }

std::string codeNotGivenHeadline(const std::string& shownName) {
  return "\"" + boxLiteral(AllTrim(shownName)) + "\" Could Not Be Given a " + settings().cClientLabel + " Code!";
}

std::string noCodeLeftForText(const std::string& shownName) {
  const std::string& label = settings().cClientLabel;
  return codeNotGivenHeadline(shownName) + "|No " + label + " Code Is Left for this Name.|Correct the Name in the " +
         label + " Editor and Choose Update:|the " + label + " Is Then Given a Code.";
}

std::string saveRefusedText(const tables::TableError& error) {
  return heldFileOf(error).empty() ? saveFailedText(error.what()) : saveTroubleText(error);
}

ClientStore::ClientStore(WorkArea& clients, ClientStoreHooks hooks) : clients_(clients), hooks_(std::move(hooks)) {
  hooks_.fillEmpty();
  const ClientStoreHooks defaults = ClientStoreHooks::program();
  if (!hooks_.alert) hooks_.alert = defaults.alert;
  if (!hooks_.exportClient) hooks_.exportClient = defaults.exportClient;
  if (!hooks_.keepMine) hooks_.keepMine = defaults.keepMine;
  if (!hooks_.notice) hooks_.notice = defaults.notice;
}

void ClientStore::trace(const std::string& line, const std::string& colour) {
  if (hooks_.debugging()) hooks_.trace(line, colour);
}

bool ClientStore::seekCode(std::string_view code) {
  const size_t controlling = clients_.orderNumber();
  const bool found = seekOnTag(clients_, kCodeTag, PadR(code, 8), {"ClientID"});
  // (An index found damaged meanwhile was set aside: the table stays in its natural order.)
  if (!clients_.indexesAside()) clients_.setOrder(controlling);
  return found;
}

std::string ClientStore::NEWCLIENTCODE(std::string_view firstName, std::string_view lastName,
                                       const CodesInUse* inUse) {
  const std::string prefix = clientCodePrefix(firstName, lastName);
  std::optional<CodesInUse> gathered;
  if (!inUse) inUse = &gathered.emplace(CodesInUse::ofTheOffice(prefix));
  FreeCodeLook look;
  look.inUse = inUse;
  if (hooks_.debugging()) {
    // Each code passed over is traced with its holder: a client, or the office's days, to-do lists
    // and claims, which still name a client no longer on file.
    look.passedOver = [&](const std::string& code, uint32_t record) {
      if (record == 0) return trace(code + " named outside the " + settings().cClientLabel + " file", "R+/N");
      clients_.goTo(record);
      trace(code + " " + AllTrim(text(clients_, "LastName")) + ", " + AllTrim(text(clients_, "FirstName")), "R+/N");
    };
  }
  const std::optional<FreeCode> free = firstFreeClientCode(clients_, prefix, look);
  if (!free) return std::string(kAllTaken);
  trace(free->code + " " + AllTrim(lastName) + ", " + AllTrim(firstName), "G+/N");
  return free->code;
}

bool ClientStore::CLIENTRECORDLOCKED() {
  tableHeldThroughout_ = true;
  for (int tries = 1; tries <= kClientTries; ++tries) {
    if (clients_.rlock()) return true;
    tableHeldThroughout_ = tableHeldThroughout_ && clients_.tableLockedElsewhere();
    trace("* Client Record Not Locked, Retrying...", "RG+/N");
    hooks_.pause(kClientPauseHundredths);
  }
  return false;
}

bool ClientStore::CLIENTRECORDAPPENDED() {
  for (int tries = 1; tries <= kClientTries; ++tries) {
    if (clients_.appendBlank()) return true;
    trace("* Client Append Failed, Retrying...", "R+/N");
    hooks_.clink();
    hooks_.pause(kClientPauseHundredths);
  }
  return false;
}

bool ClientStore::CLIENTRECORDRECALLED() {
  const uint32_t was = clients_.recNo();
  ShowDeleted show(clients_);
  const std::string retired = PadR(kRetiredKey, 8);
  if (!seekCode(retired) || text(clients_, "ClientID") != retired) {
    clients_.goTo(was);
    return false;
  }
  if (!CLIENTRECORDLOCKED()) return false;
  // The lock re-read the record: one that another station took back meanwhile no longer carries
  // the retired key, and is not blanked again.
  if (text(clients_, "ClientID") != retired) {
    clients_.unlock(clients_.recNo());
    return false;
  }
  putAllOrNone(clients_, [&] {
    clients_.recall();
    for (size_t i = 0; i < clients_.fieldCount(); ++i)
      clients_.put(static_cast<int>(i), emptyValueOf(clients_.field(static_cast<int>(i)).type));
  });
  return true;
}

std::optional<CodesInUse> ClientStore::codesInUse(std::string_view firstName, std::string_view lastName,
                                                  const std::string& headline, const std::string& unknownWhy) {
  // The codes the office's days, to-do lists and claims name are read before the lock: they do
  // not change with the client table, and the other stations wait for none of it.
  CodesInUse inUse = CodesInUse::ofTheOffice(clientCodePrefix(firstName, lastName));
  if (inUse.whole()) return inUse;
  // A day another station is stopped in the middle of writing may book any code: nothing is
  // chosen until every day was read, as when the table itself is in use.
  trace("* Days In Use at Another Station, No Code Chosen", "R+/N");
  // Waiting cures a day in the middle of its write; a station stopped there has to be woken,
  // and a day that reads wrong left out by a repair: the user is told which.
  const std::string why = inUse.notWholeText(headline);
  hooks_.alert(why.empty() ? unknownWhy : why);
  return std::nullopt;
}

bool ClientStore::tableLocked() {
  for (int tries = 1; tries <= kClientTries; ++tries) {
    if (clients_.flock()) return true;
    trace("* Client File Not Locked, Retrying...", "RG+/N");
    hooks_.pause(kClientPauseHundredths);
  }
  return false;
}

std::string ClientStore::recordLockRefusal() const {
  // The table's lock held at another station through every try takes every record's with it.
  return tableHeldThroughout_ ? saveTroubleText(clients_.lockRefusal())
                              : "New " + settings().cClientLabel + " Record Could Not Be Lock!|Please Try Again Later.";
}

bool ClientStore::takeNewRecord(const ClientForm& form, std::string& code) {
  const std::optional<CodesInUse> inUse = codesInUse(form.firstName, form.lastName, notAddedHeadline(), notAddedText());
  if (!inUse) return false;
  // The code is chosen and its record taken under the file lock, so that no other station can
  // choose the same code meanwhile.
  if (tableLocked()) {
    code = NEWCLIENTCODE(form.firstName, form.lastName, &*inUse);
    if (code == kAllTaken) {
      clients_.unlock();
      hooks_.alert(noCodeLeftText());
      return false;
    }
    if (CLIENTRECORDRECALLED()) {
      trace("Deleted Client Record Recalled!", "BG+/N");
      return true;
    }
    if (CLIENTRECORDAPPENDED()) {
      trace("New Client Record Appended!", "G+/N");
      return true;
    }
  }
  // The table's lock (or its header's, for the append) held through every try: a station stopped
  // while it held it.
  clients_.unlock();
  hooks_.alert(saveTroubleText(clients_.lockRefusal()));
  return false;
}

std::optional<std::string> ClientStore::giveCode(uint32_t record, std::string_view shownName, std::string_view outcome) {
  UnlockAtEnd unlock{clients_};
  std::optional<std::string> code;
  try {
    writingPastDamagedIndex(clients_, [&] { code = giveCodeUnderLock(record, shownName, outcome); });
  } catch (const tables::TableError& e) {
    hooks_.alert(heldFileOf(e).empty() ? codeNotGivenHeadline(std::string(shownName)) + "|" + e.what()
                                       : saveTroubleText(e));
    return std::nullopt;
  }
  return code;
}

std::optional<std::string> ClientStore::giveCodeUnderLock(uint32_t record, std::string_view shownName,
                                                          std::string_view outcome) {
  const std::string shown(shownName);
  const std::string headline = codeNotGivenHeadline(shown);
  // The client as shown, on its record: its code when it has one by now (another station gave it
  // one), else its name for the prefix.
  const auto storedCode = [&]() -> std::optional<std::string> {
    if (record == 0 || record > clients_.recCount()) return std::nullopt;
    clients_.goTo(record);
    const std::string code = RTrim(text(clients_, "ClientID"));
    if (!holdsClient(clients_, code, shown)) return std::nullopt;
    return code;
  };
  std::optional<std::string> code = storedCode();
  if (code && code->empty()) {
    const std::string first = text(clients_, "FirstName"), last = text(clients_, "LastName");
    const std::optional<CodesInUse> inUse = codesInUse(first, last, headline, headline + "|Please Try Again Later.");
    if (!inUse) return std::nullopt;
    if (!tableLocked()) {
      hooks_.alert(saveTroubleText(clients_.lockRefusal()));
      return std::nullopt;
    }
    // Chosen under the table's lock, as a new client's, and written under the record's.
    const std::string chosen = NEWCLIENTCODE(first, last, &*inUse);
    if (chosen == kAllTaken) {
      hooks_.alert(noCodeLeftForText(shown));
      return std::nullopt;
    }
    clients_.goTo(record);
    if (!CLIENTRECORDLOCKED()) {
      hooks_.alert(recordLockRefusal());
      return std::nullopt;
    }
    // The lock read the record again.
    code = storedCode();
    if (code && code->empty()) {
      if (!writeColumns({{"ClientID", Value(chosen)}})) return std::nullopt;
      trace(chosen + " Given to " + shown, "G+/N");
      code = chosen;
    }
  }
  if (!code) hooks_.notice(clientChangedText(shown, outcome));
  return code;
}

ClientStore::Columns ClientStore::columnsOf(const ClientForm& form, const ClientEditorState& state,
                                            const std::string& code) const {
  const Settings& s = settings();
  Columns c;
  c.emplace_back("ClientID", Value(code));
  c.emplace_back("FirstName", Value(form.firstName));
  c.emplace_back("LastName", Value(form.lastName));
  c.emplace_back("Address1", Value(AllTrim(form.address1)));
  c.emplace_back("Address2", Value(AllTrim(form.address2)));
  c.emplace_back("City", Value(AllTrim(form.city)));
  c.emplace_back("State", Value(s.lIsUnitedKingdom ? std::string(" ") : form.state));
  c.emplace_back("ZipCode", Value(form.zipCode));
  c.emplace_back("DayPhone", Value(form.dayPhone));
  c.emplace_back("BusPhone", Value(form.busPhone));
  c.emplace_back("CellPhone", Value(form.cellPhone));
  c.emplace_back("Fax", Value(form.fax));
  c.emplace_back("EMail", Value(form.eMail));
  c.emplace_back("DOB", Value(form.dob));
  if (state.lPrefPhoneField) c.emplace_back("PrefPhone", Value(form.phonePreference));
  if (state.lClientNotesField) c.emplace_back("Comments", Value(form.comments));
  if (state.lClientAlertField) c.emplace_back("Alert", Value(state.nClientAlert == 2));
  if (s.Show_Spouse_Data) {
    const auto* first = std::get_if<std::string>(&form.spouse.first);
    const auto* last = std::get_if<std::string>(&form.spouse.second);
    const auto* date = std::get_if<Date>(&form.spouse.date);
    c.emplace_back("SpouseFN", Value(first ? *first : std::string()));
    c.emplace_back("SpouseLN", Value(last ? *last : std::string()));
    c.emplace_back("SpouseDOB", Value(date ? *date : Date()));
  } else {
    for (auto& column : spouseColumns(form.spouse)) c.push_back(std::move(column));
  }
  if (state.lClientFieldsInUse) c.emplace_back("UserData", Value(form.userData));
  return c;
}

bool ClientStore::lockStoredClient(const std::string& code) {
  clients_.setDeletedHidden(true);
  // The client the form shows, sought again: a look-up may have moved the table meanwhile.
  if (!seekCode(code)) {
    hooks_.notice(clientDeletedText());
    return false;
  }
  const bool locked = CLIENTRECORDLOCKED();
  if (!locked || text(clients_, "ClientID") != code) {
    if (locked) tableHeldThroughout_ = false;
    const std::string refused = recordLockRefusal();
    clients_.unlock();
    hooks_.alert(refused);
    return false;
  }
  trace("Client Record Has Been Locked!", "G+/N");
  return true;
}

bool ClientStore::sameClient(const ClientSnapshot& loaded) {
  // A client is its code and its name, as every list shows it: the code alone is given again to
  // the next client of the same name prefix once its client is deleted.
  for (const char* column : {"FirstName", "LastName"}) {
    const auto was = loaded.find(column);
    if (was == loaded.end() || clients_.fieldIndex(column) < 0) continue;
    if (comparable(clients_, column, clients_.get(column)) != comparable(clients_, column, was->second)) return false;
  }
  return true;
}

bool ClientStore::saveStoredClient(const ClientForm& form, const ClientEditorState& state, const std::string& code) {
  const Columns mine = columnsOf(form, state, code);
  // The user's answers, each for the other station's value it was given against.
  std::map<std::string, std::pair<std::string, bool>, ColumnNameLess> answers;
  for (;;) {
    UnlockAtEnd unlock{clients_};
    if (!lockStoredClient(code)) return false;
    if (!form.loaded) return writeColumns(mine);
    const ClientSnapshot& loaded = *form.loaded;
    if (!sameClient(loaded)) {
      // Another station renamed the client shown, or deleted it and the next client of the same
      // name prefix took its record and its code: nothing of this form is stored onto that client.
      hooks_.notice(clientReplacedText(CLIENTLASTNAMEFIRST(clients_)));
      return false;
    }
    std::vector<std::pair<std::string, Value>> written;
    std::vector<std::string> theirsKept;
    std::vector<ClientConflict> open;
    for (const auto& [column, value] : mine) {
      const auto was = loaded.find(column);
      const std::string stored = comparable(clients_, column, clients_.get(column));
      const std::string before = was == loaded.end() ? stored : comparable(clients_, column, was->second);
      const std::string wanted = comparable(clients_, column, value);
      if (stored == before || stored == wanted) {
        written.emplace_back(column, value);
      } else if (wanted == before) {
        theirsKept.push_back(columnLabel(column));  // only the other station changed it
      } else if (const auto a = answers.find(column); a != answers.end() && a->second.first == stored) {
        if (a->second.second) written.emplace_back(column, value);
        else theirsKept.push_back(columnLabel(column));
      } else {
        open.push_back({column, columnLabel(column), columnValue(column, value), columnValue(column, clients_.get(column))});
        answers[column].first = stored;
      }
    }
    if (!open.empty()) {
      // Nobody waits on this station's lock while the user thinks: ask, then look again, since
      // the record may have changed once more meanwhile.
      clients_.unlock();
      for (const ClientConflict& c : open) answers[c.column].second = hooks_.keepMine(c);
      continue;
    }
    if (!writeColumns(written)) return false;
    clients_.unlock();
    if (!theirsKept.empty()) hooks_.notice(otherStationChangesText(theirsKept));
    return true;
  }
}

bool ClientStore::writeColumns(const Columns& columns) {
  try {
    writingPastDamagedIndex(clients_, [&] {
      putAllOrNone(clients_, [&] {
        for (const auto& [column, value] : columns) clients_.put(column, value);
      });
    });
  } catch (const tables::TableError& e) {
    hooks_.alert(saveRefusedText(e));
    return false;
  }
  return true;
}

bool ClientStore::SAVECLIENTDATA(const ClientForm& form, const ClientEditorState& state, bool& lNewClientAdded) {
  lNewClientAdded = false;
  // A view-only user changes nothing, whatever reached the save.
  if (settings().IsViewOnly || AllTrim(form.firstName).empty()) {
    hooks_.clink();
    return false;
  }
  if (state.lIsNewClient) {
    UnlockAtEnd unlock{clients_};
    std::string code;
    try {
      bool taken = false;
      writingPastDamagedIndex(clients_, [&] { taken = takeNewRecord(form, code); });
      if (!taken) return false;
    } catch (const tables::TableError& e) {
      hooks_.alert(saveRefusedText(e));
      return false;
    }
    if (!writeColumns(columnsOf(form, state, code))) {
      // The record taken for the client goes back among the retired ones, for the next new client.
      try {
        clients_.put("ClientID", Value(PadR(kRetiredKey, 8)));
        clients_.deleteRecord();
      } catch (const tables::TableError&) {
      }
      return false;
    }
    lNewClientAdded = true;
  } else {
    std::string code = PadR(form.clientId, 8);
    // A client another program wrote without a code is given one first, as a new client is.
    if (AllTrim(code).empty() && form.loaded) {
      const auto name = [&](const char* column) {
        const auto v = form.loaded->find(column);
        return v == form.loaded->end() || !v->second.isText() ? std::string() : v->second.text();
      };
      const std::optional<std::string> given =
          giveCode(form.record, lastNameFirst(name("FirstName"), name("LastName")), "Your Changes Were Not Saved.");
      if (!given) return false;
      code = PadR(*given, 8);
    }
    if (!saveStoredClient(form, state, code)) return false;
  }
  const int exportMode = settings().nClientExchangeExport;
  if (exportMode != 0 && (exportMode > 1 || state.lIsNewClient)) hooks_.exportClient(state.lIsNewClient);
  return true;
}

}  // namespace vt
