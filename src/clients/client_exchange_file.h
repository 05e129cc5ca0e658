#pragma once
// The outgoing client exchange file: one line holding the saved client's 17 columns, written to
// "<code>.VTO" in the exchange folder for carrying to another office, where it arrives as ".VTX".

#include <filesystem>
#include <optional>
#include <string>

namespace vt::tables {
class WorkArea;
}

namespace vt {

// The record line of the current client: 17 fields, texts trimmed and quoted (a double quote
// inside becomes a single one, so that every reader splits the line where the writer did), dates
// unquoted in the current date format, CR LF at the end.
std::string clientExchangeLine(const tables::WorkArea& clients);

// The file name of a client code: its letters and digits (those beyond ASCII too, as the file
// system's UTF-8) and ".VTO"; nothing when none is left. The `n`th name (n > 1) has "-n" before the
// extension: where another client's file holds the first one (two codes that differ only in what
// a name leaves out, or in letter case on an exchange share that does not tell case apart).
std::optional<std::string> clientExchangeFileName(std::string_view clientId, int n = 1);

// The exchange folder as files are written to it: the setting (made "Data Exchange" when empty,
// for the rest of the run), relative to the data folder.
std::filesystem::path clientExchangeFolder();

// CLIENTEXCHANGEEXPORT: writes the file of the current client of `clients` (the GUI thread's
// `Clients` when not given), under a temporary name renamed when complete. A file already there
// under one of the code's names that holds this client is replaced (the other office gets the
// latest state); another client's file is never replaced: the client's file goes under the code's
// first name nothing stands at. The file's path, or nothing when nothing was written.
std::optional<std::filesystem::path> CLIENTEXCHANGEEXPORT(tables::WorkArea& clients, bool lIsNewClient);
void CLIENTEXCHANGEEXPORT(bool lIsNewClient);

}  // namespace vt
