#include "clients/client_autofind.h"

#include <algorithm>

#include "clients/client_rows.h"
#include "core/xstring.h"
#include "data/lookups.h"
#include "platform/tables/work_area.h"

namespace vt {

namespace {

std::string firstChars(const std::string& text, int n) { return text.substr(0, static_cast<size_t>(std::max(n, 0))); }

}  // namespace

FindStep AUTOFIND(tables::WorkArea& clients, FindKey key, const FindField& field, bool upDownSteps,
                  const ClientRows* byName) {
  FindStep step;
  if (key == FindKey::Esc || (key == FindKey::Enter && !clients.eof())) {
    step.result = false;
    step.text = field.text;
    return step;
  }
  std::string t = field.text;
  const int s = field.selectionStart;
  if (key == FindKey::Backspace || key == FindKey::Left) {
    if (clients.eof())
      t = firstChars(t, s);
    else if (t.size() > 1)
      t = firstChars(t, s - 2);
    else
      t.clear();
  }
  int n = static_cast<int>(t.size());
  // The seek of the typed text: on the tag, or in the rows read in name order.
  bool foundByName = false;
  const auto seek = [&](const std::string& text) {
    if (!byName) return seekNameBesideTheIndex(clients, Upper(text));
    const int row = byName->firstRowBeginning(Upper(text));
    if (row > 0) clients.goTo(byName->record(row));
    else clients.goTo(clients.recCount() + 1);
    return foundByName = row > 0;
  };
  if (n != 0) {
    if (!byName) clients.setOrder("Name");
    if (upDownSteps && (key == FindKey::Up || key == FindKey::Down) && !clients.eof()) {
      if (byName) {
        const int row = byName->rowOf(clients.recNo()) + (key == FindKey::Up ? -1 : 1);
        if (byName->size() > 0) clients.goTo(byName->record(std::clamp(row, 1, byName->size())));
      } else {
        clients.skip(key == FindKey::Up ? -1 : 1);
        if (clients.eof()) clients.goBottom();
      }
      t = CLIENTLASTNAMEFIRST(clients);
      n = static_cast<int>(t.size());
    } else if (seek(t)) {
      t = CLIENTLASTNAMEFIRST(clients);
      step.missColours = false;
    } else if (field.missColours && t.size() > 1) {
      t = firstChars(t, s - 2);
      step.clink = true;
    } else {
      step.missColours = true;
      step.clink = true;
    }
  }
  step.redrawList = byName ? foundByName : clients.found();
  step.text = t;
  step.selectFrom = n + 1;
  step.selectTo = static_cast<int>(t.size()) + 1;
  return step;
}

}  // namespace vt
