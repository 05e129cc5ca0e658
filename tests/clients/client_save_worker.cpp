// A second station for the race test: opens the data folder's tables and saves N clients named
// John Smith, one after the other. Exits 0 when every save succeeded (a save the other station's
// locks held off is made again).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/run_context.h"
#include "app/settings.h"
#include "clients/client_editor_state.h"
#include "clients/client_store.h"
#include "data/data_files.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  vt::runState().cDataPathName = argv[1];
  vt::Settings s;
  s.lVerifyZipCodes = false;
  vt::installSettings(s);
  if (!vt::OPENSYSTEMDATAFILES(false)) return 3;
  vt::ClientStoreHooks hooks;
  hooks.clink = [] {};
  hooks.debugging = [] { return false; };
  hooks.alert = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
  hooks.exportClient = [](bool) {};
  vt::ClientStore store(vt::dataTables().select("Clients"), hooks);
  vt::ClientEditorState state;
  vt::ClientForm form;
  form.firstName = "John";
  form.lastName = "Smith";
  const int count = std::atoi(argv[2]);
  for (int i = 0; i < count; ++i) {
    // While the other station saves without a break, a save may find the table locked on every
    // one of its tries and ask the user to try again later: the worker tries again, as a user
    // would. The race under test is the choice of the code, not who waits.
    bool added = false;
    int attempts = 0;
    while (!(store.SAVECLIENTDATA(form, state, added) && added))
      if (++attempts == 50) return 1;
  }
  vt::dataTables().closeAll();
  return 0;
}
