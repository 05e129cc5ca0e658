#pragma once
// The memo editor's printout on the print layer: its lines 4.5 mm apart at 10 mm from the left,
// the first 21.4 mm (plus the configured extra top margin) below the top of the printable area,
// in Arial 10, a new page when less than 5 mm would remain above the bottom. No title, header or
// page number.

#include <string>
#include <vector>

namespace vt {

// Prints the lines as one job (nothing when the printer dialog is cancelled).
void printMemoLines(const std::vector<std::string>& lines);
// Makes the memo editor print through printMemoLines.
void installMemoPrinter();

}  // namespace vt
