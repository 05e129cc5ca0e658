#pragma once
// What the appointment editor's program tests share: clients stored as another station stores
// them, the editor opened with Enter on the main window's cursor row, and a person's day read back
// as another station reads the table (without its index, which a test may have damaged).

#include <sys/types.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "program_on_display.h"

namespace vt::test {

struct StoredClient {
  const char* code;
  const char* first;
  const char* last;
};
// Appends the clients to the client table, index and all.
void storeClients(const std::filesystem::path& table, std::initializer_list<StoredClient> clients);

// Enter on the cursor row of `main` (again while no editor shows: a key pressed before the window
// took the focus is lost); the editor's window, whose title holds `title` ("" when none showed).
std::string openEditor(const ProgramOnDisplay& screen, pid_t pid, const std::string& main,
                       const std::string& title = "Schedule an Appointment");

// The text of `person`'s day today as another station reads the table; empty when there is none.
std::string storedDay(const std::filesystem::path& table, const std::string& person);
// Its entries, "start:key" each.
std::string storedEntries(const std::filesystem::path& table, const std::string& person);

}  // namespace vt::test
