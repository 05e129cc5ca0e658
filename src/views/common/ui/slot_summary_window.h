#pragma once
// The slot summary window: a small read-only, application-modal window near the top right of the
// screen with the summary text of one row, a pop-up menu (Copy, Print in a client summary, Exit),
// and the keys Esc and Ctrl+X (close), Ctrl+C (copy) and Ctrl+P (print the client's data sheet).
// While Shift is held as it opens, it stays only until Shift is released.

#include "views/common/ui/slot_summary.h"

#include <functional>
#include <string>

class QWidget;

namespace vt {

struct SlotRecord;

// What the window shows and may do; tests look at it without a client table.
struct SummaryContent {
  std::string title;
  std::string text;
  bool client = false;  // a client summary offers Print
};

// The content of a slot's summary; false (after the clink or the alert) when there is none: a free
// row or a break (clink), a client not on file (the alert, owned by owner).
bool summaryContent(QWidget* owner, const SlotRecord& slot, SummaryContent& out,
                    const std::function<bool(std::string_view id, ClientRecord& out)>& findClient);

// Builds, shows and runs the window until it is closed. Hooks for tests: the window once shown
// (before its loop), and the print of the client's data sheet.
struct SummaryHooks {
  std::function<void(QWidget* window)> shown;
  std::function<void()> print;
};
SummaryHooks& summaryHooks();
void showSummaryWindow(QWidget* owner, const SummaryContent& content);

// DISPLAYCLIENTSUMMARY for any view: the summary of the slot, the client read from the calling
// thread's client table.
void displaySlotSummary(QWidget* owner, const SlotRecord& slot);
// Reads a client of the calling thread's client table; false when it is not there.
bool readClientRecord(std::string_view clientId, ClientRecord& out);

inline const std::string kCantLocateText = "Can't Locate Record for ";

}  // namespace vt
