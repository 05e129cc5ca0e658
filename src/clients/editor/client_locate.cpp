// The client editor's look-ups by telephone and by e-mail.

#include "clients/editor/client_locate.h"

#include <QAbstractButton>

#include "clients/client_editor_state.h"
#include "clients/editor/client_editor.h"
#include "clients/editor/client_editor_p.h"
#include "clients/editor/client_locator.h"
#include "core/xstring.h"
#include "platform/gui/widgets.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "ui/fields/slepic.h"

namespace vt {

namespace {

using tables::WorkArea;

std::string fieldText(SLEPic* field) {
  const FieldValue v = field->model().GetData();
  return valueKind(v) == 'C' ? std::get<std::string>(v) : field->EditBuffer();
}

std::string withoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

// A miss: the field marked, the focus in it, the whistle.
void missed(SLEPic* field) {
  SETCLIENTLOCATOR(-1);
  markField(field);
  field->setFocus(Qt::OtherFocusReason);
}

}  // namespace

uint32_t findClientByPhone(WorkArea& clients, std::string_view digits) {
  const size_t order = clients.orderNumber();
  uint32_t hit = 0;
  for (const char* tag : {"Phone_1", "Phone_2", "Phone_3"}) {
    try {
      clients.setOrder(tag);
    } catch (const tables::TableError&) {
      continue;  // an index without that tag
    }
    if (clients.seek(tables::Value(std::string(digits)))) {
      hit = clients.recNo();
      break;
    }
  }
  clients.setOrder(order);
  return hit;
}

uint32_t findClientByEMail(WorkArea& clients, std::string_view text, uint32_t after) {
  const std::string wanted = Lower(text);
  const int column = clients.fieldIndex("EMail");
  if (column < 0 || wanted.empty()) return 0;
  // The search reads the clients in one go: the order's entries and the records come in blocks
  // (on a share, a read each would cost a round trip).
  const WorkArea::WalkScope inOneGo(clients);
  if (after == 0) {
    clients.goTop();
  } else {
    clients.goTo(after);
    clients.skip();
  }
  for (; !clients.eof(); clients.skip())
    if (Lower(clients.get(column).text()).find(wanted) != std::string::npos) return clients.recNo();
  return 0;
}

std::string& cEMailSearch() {
  static std::string text;
  return text;
}

uint32_t& lastEMailHit() {
  static uint32_t record = 0;
  return record;
}

void LOCATECLIENTBYPHONE(SLEPic* field) {
  ClientEditorControls* c = openClientEditor();
  if (!field || !c) return;
  const std::string digits = withoutBlanks(fieldText(field));
  if (digits.empty()) {
    field->setFocus(Qt::OtherFocusReason);
    CLINK();
    return;
  }
  uint32_t hit = 0;
  {
    BusyCursor busy(c->oWindow);
    hit = findClientByPhone(clientsTable(), digits);
  }
  if (hit == 0) {
    missed(field);
    WHISTLE();
    return;
  }
  SETCLIENTLOCATOR(static_cast<long>(hit));
  LOADGETSFROMDATABASE();
}

void LOCATECLIENTBYEMAIL(SLEPic* field, QWidget* button) {
  ClientEditorControls* c = openClientEditor();
  if (!field || !c) return;
  ClientEditorState& state = clientEditorState();
  const std::string typed = AllTrim(fieldText(field));
  if (button) button->setEnabled(false);
  if (typed.empty()) {
    field->setFocus(Qt::OtherFocusReason);
    CLINK();
    if (button) button->setEnabled(true);
    return;
  }
  uint32_t hit = 0;
  {
    BusyCursor busy(c->oWindow);
    // A new chain looks for what was typed; a continued one for the text it started with, after
    // its last hit.
    if (state.lEMailLocate) cEMailSearch() = typed;
    hit = findClientByEMail(clientsTable(), cEMailSearch(), state.lEMailLocate ? 0 : lastEMailHit());
  }
  if (hit == 0) {
    missed(field);
    state.lEMailLocate = true;
    lastEMailHit() = 0;
    if (button) button->setEnabled(true);
    WHISTLE();
    return;
  }
  SETCLIENTLOCATOR(static_cast<long>(hit));
  state.lEMailLocate = false;
  lastEMailHit() = hit;
  if (auto* b = qobject_cast<QAbstractButton*>(button)) setButtonText(b, "Next Email");
  LOADGETSFROMDATABASE();
  if (button) button->setEnabled(true);
}

}  // namespace vt
