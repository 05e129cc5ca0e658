#pragma once
// The Print menu's label and birthday actions.

#include <functional>

#include "mail/labels/label_text.h"
#include "platform/print/print_surface.h"

namespace vt::labels {

// Draws one client's label in all 30 positions of a sheet, column by column, on the current page.
void drawClientLabelSheet(PrintSurface& ps, const LabelData& label);

// The client look-up the label actions open: true when a client was chosen, with the client
// table standing on it. The start-up installs the find-client dialog; until then nothing is chosen.
std::function<bool()>& labelClientLookup();

// One client's full sheet of labels: look-up, printer, 30 labels, ding. The auto-refresh
// thread is paused and the client-exchange thread stopped meanwhile, on every way out.
void PRINTONECLIENTLABEL();

// The birthday merge file for the coming month: the save dialog offering "<Month> Birthday File",
// the overwrite question, then a small progress window over the scan that ends with "Done!" for
// three seconds. A file that cannot be created is told and the background threads are not touched.
void BIRTHDAYREMINDERS();
// The pause that keeps "Done!" on screen (tests shorten it).
std::function<void(int hundredths)>& birthdayPause();

}  // namespace vt::labels
