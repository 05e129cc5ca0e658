#pragma once
// Saving a client record of the shared client table.
//
// Stations share the table, so a record is written only under its lock, and no lock outlives a
// save. A new client's code is chosen and its record taken (a retired record reused, else one
// appended) while the table's file lock is held, so two stations saving clients of one name at
// once never pick the same code. A stored client is sought again by its code before its record
// is locked: the save writes the client the form shows, wherever a look-up left the table.
//
// Locks and appends that fail are retried 20 times half a second apart; the pause, the cue, the
// trace, the alert and the exchange-file export are hooks, so that tests count the tries instead
// of waiting for them.
//
// A form loaded from a stored client carries the record as it was loaded. Under the record lock
// the save compares it with the record as stored now: what another station changed meanwhile in
// a field this form left alone is kept, and the user is told which fields those were; a field
// both changed is the user's choice, asked with no lock held; a client deleted meanwhile is
// told and not made again, and so is one whose record and code another client took meanwhile
// (a client is its code and its name).

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "clients/client_names.h"
#include "core/date.h"
#include "data/try_hooks.h"
#include "platform/tables/value.h"

namespace vt::tables {
class TableError;
class WorkArea;
}

namespace vt {

struct ClientEditorState;
class CodesInUse;

// Column names compared as the table compares them: in any letter case.
struct ColumnNameLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      const char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
      const char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
      if (x != y) return x < y;
    }
    return a.size() < b.size();
  }
};

// A stored client's record as read at one moment, column by column.
using ClientSnapshot = std::map<std::string, tables::Value, ColumnNameLess>;
ClientSnapshot clientSnapshot(const tables::WorkArea& clients);

// A field that both this form and another station changed since the form was loaded.
struct ClientConflict {
  std::string column;
  std::string label;   // the field as the user knows it ("City", "Home Phone")
  std::string mine;    // the value this form would store
  std::string theirs;  // the value the other station stored
};

// What the client editor's form holds, as the save writes it.
struct ClientForm {
  std::string clientId;  // the code of the client shown (update mode)
  std::string firstName, lastName;
  std::string address1, address2, city, state, zipCode;
  std::string dayPhone, busPhone, cellPhone, fax;
  std::string eMail;  // as PUTEMAILFIELD makes it
  Date dob;
  std::string phonePreference;  // "D", "B", "C", "F" or empty
  std::string comments;
  // With spouse data shown: first and last name (text) and the date; else the user fields.
  SpouseValues spouse;
  std::string userData;  // the custom client fields' string (with the custom-fields flag)
  // The stored client as the form was filled from it; none for a new client.
  std::optional<ClientSnapshot> loaded;
  // The record it was read from: a client another program wrote without a code is found by it.
  uint32_t record = 0;
};

struct ClientStoreHooks : TryHooks {
  // The alert box on the editor window, icon 1004, "Whistle.Wav".
  std::function<void(const std::string& text)> alert;
  // CLIENTEXCHANGEEXPORT(lIsNewClient) for the record just written.
  std::function<void(bool lIsNewClient)> exportClient;
  // Asks which value of a field both changed is stored: true keeps this form's.
  std::function<bool(const ClientConflict& conflict)> keepMine;
  // Tells the user something about the save (another station's changes kept, the client gone).
  std::function<void(const std::string& text)> notice;

  // Hooks left empty do what the program does.
  static ClientStoreHooks program();
};

inline constexpr int kClientTries = 20;
inline constexpr int kClientPauseHundredths = 50;

class ClientStore {
 public:
  // `clients` is the calling thread's open client table, shared and for update.
  explicit ClientStore(tables::WorkArea& clients, ClientStoreHooks hooks = {});

  // SAVECLIENTDATA: stores the form as a new client (state.lIsNewClient) or into the stored
  // client of form.clientId. True when stored; `lNewClientAdded` is true when a record was made.
  // The table stays on the record written.
  bool SAVECLIENTDATA(const ClientForm& form, const ClientEditorState& state, bool& lNewClientAdded);
  // NEWCLIENTCODE: the first free code of the name's prefix, "********" when all 9999 are taken.
  // A code a live client holds is not free, also one whose record the client index lacks
  // (firstFreeClientCode); nor one the days, the to-do lists or the claims still name (`inUse`:
  // those codes of the prefix, gathered by the caller; nothing: gathered here). The record
  // pointer stays where it was.
  std::string NEWCLIENTCODE(std::string_view firstName, std::string_view lastName, const CodesInUse* inUse = nullptr);
  // CLIENTRECORDLOCKED: locks the current record (20 tries). Refused, it notes whether the table's
  // lock was what refused it at every try (a station stopped in the middle of a save holds that
  // throughout, one at work for moments).
  bool CLIENTRECORDLOCKED();
  // CLIENTRECORDAPPENDED: appends a blank record, current and locked (20 tries).
  bool CLIENTRECORDAPPENDED();
  // CLIENTRECORDRECALLED: takes back a retired record, current, locked, undeleted and blank.
  bool CLIENTRECORDRECALLED();
  // A client on file without a code (another dBase program wrote it so) is given one as a new client
  // is: chosen under the table's lock, past every code a client holds or the office's days, to-do
  // lists and claims name, and written under the client's record lock. The client is the one
  // record `record` held when it was shown as `shownName` ("Last, First"). The code, also one
  // another station gave it meanwhile; nothing when none was given (the user told why; a client
  // removed or renamed meanwhile told with `outcome`, what became of the user's action).
  std::optional<std::string> giveCode(uint32_t record, std::string_view shownName, std::string_view outcome);

  tables::WorkArea& table() { return clients_; }

 private:
  using Columns = std::vector<std::pair<std::string, tables::Value>>;
  bool seekCode(std::string_view code);
  // The codes of the name's prefix that the office's data name, read before any lock; nothing
  // (the user told, under `headline`) while a day or list could not be read.
  std::optional<CodesInUse> codesInUse(std::string_view firstName, std::string_view lastName,
                                       const std::string& headline, const std::string& unknownWhy);
  // The table's lock for the choice of a code (20 tries); false when another station held it.
  bool tableLocked();
  // What the user is told when the current record's lock was refused at every try.
  std::string recordLockRefusal() const;
  bool takeNewRecord(const ClientForm& form, std::string& code);
  std::optional<std::string> giveCodeUnderLock(uint32_t record, std::string_view shownName, std::string_view outcome);
  bool lockStoredClient(const std::string& code);
  bool saveStoredClient(const ClientForm& form, const ClientEditorState& state, const std::string& code);
  // Whether the locked record still holds the client `loaded` was read from (its name as then).
  bool sameClient(const ClientSnapshot& loaded);
  Columns columnsOf(const ClientForm& form, const ClientEditorState& state, const std::string& code) const;
  // Writes the columns into the current record at once, or none of them: false (the user told)
  // when the write failed.
  bool writeColumns(const Columns& columns);
  void trace(const std::string& text, const std::string& colour);

  tables::WorkArea& clients_;
  ClientStoreHooks hooks_;
  bool tableHeldThroughout_ = false;
};

// The prefix of a name's codes: last name then first name, upper case, without vowels, blanks and
// punctuation, its first four characters filled with "0".
std::string clientCodePrefix(std::string_view firstName, std::string_view lastName);

// The text when a name's prefix has no free code left.
std::string noCodeLeftText();
// The text when no record could be had for a new client now (the days its code is checked
// against in use at another station, where neither a held file nor a day that reads wrong is
// known); its first line alone heads the words that name such a day (CodesInUse::notWholeText).
std::string notAddedText();
std::string notAddedHeadline();
// The first line of what the user is told when a client on file without a code (shown as
// `shownName`) could not be given one; and the words when no code of its name's prefix is free.
std::string codeNotGivenHeadline(const std::string& shownName);
std::string noCodeLeftForText(const std::string& shownName);
// The text when a save could not be written (`reason`: the table's error); nothing of it stays.
std::string saveFailedText(const std::string& reason);
// The text for a save that an engine error ended: a file another station held through the whole
// wait is named, with its cure (saveTroubleText); any other error as saveFailedText says it.
std::string saveRefusedText(const tables::TableError& error);

// What the user is told when a client's record is gone from the table; when its record holds
// another name than the form was loaded with (renamed, or deleted and its code given again; the
// name now stored is shown); and when another station's changes to the listed fields were kept
// with the user's own.
std::string clientDeletedText();
std::string clientReplacedText(const std::string& storedName);
std::string otherStationChangesText(const std::vector<std::string>& labels);
// The question for a field both changed; its answers, the first keeping the user's value.
std::string conflictQuestion(const ClientConflict& conflict);
inline constexpr const char* kKeepMine = "Keep Mine";
inline constexpr const char* kTakeTheirs = "Take Theirs";

}  // namespace vt
