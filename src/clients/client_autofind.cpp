#include "clients/client_autofind.h"

#include <algorithm>

#include "core/xstring.h"
#include "data/lookups.h"
#include "platform/tables/work_area.h"

namespace vt {

namespace {

std::string firstChars(const std::string& text, int n) { return text.substr(0, static_cast<size_t>(std::max(n, 0))); }

}  // namespace

FindStep AUTOFIND(tables::WorkArea& clients, FindKey key, const FindField& field, bool upDownSteps) {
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
  if (n != 0) {
    clients.setOrder("Name");
    if (upDownSteps && (key == FindKey::Up || key == FindKey::Down) && !clients.eof()) {
      clients.skip(key == FindKey::Up ? -1 : 1);
      if (clients.eof()) clients.goBottom();
      t = CLIENTLASTNAMEFIRST(clients);
      n = static_cast<int>(t.size());
    } else if (clients.seek(tables::Value(Upper(t)))) {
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
  step.redrawList = clients.found();
  step.text = t;
  step.selectFrom = n + 1;
  step.selectTo = static_cast<int>(t.size()) + 1;
  return step;
}

}  // namespace vt
