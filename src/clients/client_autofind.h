#pragma once
// The search step of the client look-ups: what the name field shows after a key, found by a seek of
// the typed text on the tag Name. The widgets apply the outcome; this part only reads and moves
// the client table.

#include <optional>
#include <string>

namespace vt::tables {
class WorkArea;
}

namespace vt {

enum class FindKey { Esc, Enter, Backspace, Left, Up, Down, Other };

// The name field after the key was applied: its text and the start of its selection (the cursor
// position when nothing is selected), counted from 1; and whether it shows the miss colours.
struct FindField {
  std::string text;
  int selectionStart = 1;
  bool missColours = false;
};

struct FindStep {
  bool result = true;       // false: the look-up ends (Choosing false)
  std::string text;         // the field's new text
  int selectFrom = 1;       // the new selection, from 1, end excluded
  int selectTo = 1;
  std::optional<bool> missColours;  // the colours set (true: colour 0 on 3), nothing: unchanged
  bool clink = false;
  bool redrawList = false;  // the table's found flag is on: the list stands on the client
};

class ClientRows;

// AUTOFIND on the client table (its controlling order is left as tag Name). `upDownSteps` is the
// find dialog's variant: Up and Down with typed text step one client back or forward. With
// `byName` (rows read in name order, where the index was set aside as damaged) the text is sought
// and the steps taken in those rows instead of on the tag.
FindStep AUTOFIND(tables::WorkArea& clients, FindKey key, const FindField& field, bool upDownSteps = false,
                  const ClientRows* byName = nullptr);

}  // namespace vt
