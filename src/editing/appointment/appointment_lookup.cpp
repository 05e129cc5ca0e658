// The appointment editor's client look-up list: opened by the button at the end of the client
// field, a list of every client in name order over the type box and the comments, from which a
// client is picked or a new one added; while it is open the editor's buttons serve it.

#include "editing/appointment/appointment_editor_p.h"
#include "editing/appointment/appointment_editor_parts_p.h"

#include "app/services.h"
#include "app/settings.h"
#include "clients/editor/client_locator.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/lookups.h"
#include "platform/gui/browse.h"
#include "platform/gui/widgets.h"
#include "platform/tables/work_area.h"
#include "ui/common/sound_cues.h"
#include "views/common/schedule_cursor.h"

#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <QToolButton>

namespace vt::appt {

void AppointmentEditor::CLIENTLOOKUP() {
  if (!client_ || listOpen_) return;
  const Settings& s = settings();
  tables::WorkArea& clients = *req_.clients;
  // Place the table.
  const std::string text = Trim(fromQt(client_->text()));
  if (text.empty()) {
    if (!SETCLIENTLOCATOR(clients)) cursor_->goTop();
  } else if (clients.eof()) {
    client_->clear();
    field_.missed = false;
    setColours(client_, 1, 0);
    if (field_.cargo > 0)
      clients.goTo(field_.cargo);
    else
      cursor_->goTop();
  } else {
    cursor_->seekName(Upper(text));
  }
  const uint32_t at_ = clients.eof() ? 0 : clients.recNo();

  // The rows in name order.
  listRows_.emplace(cursor_->rows());
  int start = listRows_->size();
  if (const int row = at_ > 0 ? listRows_->rowOf(at_) : 0; row > 0) start = row;
  if (at_ > 0)
    clients.goTo(at_);
  else
    cursor_->toEnd();

  // Borrow the buttons.
  lookUp_->setToolTip(toQt("Close " + s.cClientLabel + " Browser"));
  if (save_) {
    save_->setText("Select");
    save_->setToolTip(toQt("Select Highlighted " + s.cClientLabel));
  }
  cancel_->setToolTip(toQt("Close " + s.cClientLabel + " Browser"));
  addNew_ = new QPushButton(caption("~Add New"), this);
  addNew_->setObjectName("AddNewButton");
  addNew_->setGeometry(at(width() / 2 - 50, 8, 100, 30, height()));
  QFont bold = font();
  bold.setBold(true);
  addNew_->setFont(bold);
  addNew_->setAutoDefault(false);
  addNew_->setToolTip(toQt("Add a New " + s.cClientLabel + " Record"));
  connect(addNew_, &QPushButton::clicked, this, [this] { lookUpAddNew(); });
  addNew_->show();

  // The list over the type box and the comments.
  const int h = box_->height();
  listFrame_ = new QFrame(box_);
  listFrame_->setFrameShape(QFrame::Panel);
  listFrame_->setFrameShadow(QFrame::Sunken);
  listFrame_->setGeometry(at(110, h - 40 - 194, 260, 194, h));
  list_ = new Browse(listFrame_, Pos{2, 2}, Size{256, 190});
  list_->setObjectName("ClientLookUpList");
  list_->setRows([this] { return listRows_->size(); });
  list_->addColumn(CLIENTCOLUMN());
  list_->itemSelected = [this] { lookUpPick(); };
  list_->itemMarked = [this] { lookUpMoved(); };
  list_->rightClick = [this](Pos pos, int row) {
    if (row < 1 || row > listRows_->size()) return;
    list_->moveCursorBy(row - list_->cargo);
    if (!rowStillListed(row)) return;
    req_.clients->goTo(listRows_->record(row));
    if (appointmentEditorHooks().clientPeek) appointmentEditorHooks().clientPeek(list_, pos, row);
  };
  list_->installEventFilter(this);
  list_->refreshAll();
  list_->cargo = std::max(1, start);
  list_->stabilize();
  listFrame_->show();
  listFrame_->raise();
  listOpen_ = true;
  client_->setFocus(Qt::OtherFocusReason);
}

std::unique_ptr<BrowseColumn> AppointmentEditor::CLIENTCOLUMN() {
  auto column = std::make_unique<BrowseColumn>();
  for (const PresParam& p : PRESPARAM(3)) column->setPresentation(p.code, p.number, p.text);
  column->width = 252;
  column->data = [this](int row) {
    return row >= 1 && row <= listRows_->size() ? std::string(listRows_->name(row)) : std::string();
  };
  return column;
}

void AppointmentEditor::lookUpMoved() {
  if (!list_ || listRows_->size() == 0) return;
  const int row = std::clamp(list_->cargo, 1, listRows_->size());
  req_.clients->goTo(listRows_->record(row));
  client_->setText(toQt(listRows_->name(row)));
  client_->deselect();
}

bool AppointmentEditor::rowStillListed(int row) {
  // Another station deleted the row's client and another client took its record (and its code):
  // the row is not used; the user is told and the clients are listed again, the cursor on the
  // same line.
  if (listRows_->chosenStillListed(row, this)) return true;
  list_->cargo = std::clamp(row, 1, std::max(1, listRows_->size()));
  list_->refreshAll();
  list_->stabilize();
  lookUpMoved();
  return false;
}

void AppointmentEditor::restoreClientField() {
  const ClientChoice& c = session_.aClientData;
  client_->setText(toQt(c.name));
  field_.missed = false;
  setColours(client_, 1, 0);
  if (c.code.empty() || !seekClient(*req_.clients, c.code)) cursor_->goTop();
}

void AppointmentEditor::closeLookUp(bool picked) {
  if (!listOpen_) return;
  listOpen_ = false;
  const Settings& s = settings();
  lookUp_->setToolTip(toQt("Browse " + s.cClientLabel + " Database"));
  if (save_) {
    save_->setText(caption("~Save"));
    save_->setToolTip("Save Appointment Data");
  }
  if (!viewOnly_) cancel_->setToolTip(toQt(std::string("Cancel and Exit [Alt") + kMiddleDot + "C]"));
  list_ = nullptr;
  listFrame_->deleteLater();
  listFrame_->hide();
  listFrame_ = nullptr;
  addNew_->hide();
  addNew_->deleteLater();
  addNew_ = nullptr;
  if (!picked) restoreClientField();
  if (picked)
    type_->setFocus(Qt::OtherFocusReason);
  else
    client_->setFocus(Qt::OtherFocusReason);
}

void AppointmentEditor::lookUpPick() {
  if (!list_ || listRows_->size() == 0) return;
  const int row = std::clamp(list_->cargo, 1, listRows_->size());
  if (!rowStillListed(row)) return;
  req_.clients->goTo(listRows_->record(row));
  session_.aClientData = currentClient(*req_.clients);
  client_->setText(toQt(session_.aClientData.name));
  field_.missed = false;
  field_.cargo = listRows_->record(row);
  setColours(client_, 1, 0);
  CLICK();
  closeLookUp(true);
}

void AppointmentEditor::lookUpAddNew() {
  CLICK();
  // The list goes first; the field keeps its text unless a client is made.
  const std::string text = fromQt(client_->text());
  closeLookUp(true);
  client_->setText(toQt(text));
  session_.lNewClientAdded = false;
  const auto& update = appointmentEditorHooks().updateClientDatabase;
  if (update) update(this, true, &session_.lNewClientAdded);
  if (session_.lNewClientAdded && !req_.clients->eof()) {
    session_.aClientData = currentClient(*req_.clients);
    client_->setText(toQt(session_.aClientData.name));
    field_.missed = false;
    setColours(client_, 1, 0);
  } else {
    session_.aClientData = {};
  }
  client_->setFocus(Qt::OtherFocusReason);
}

}  // namespace vt::appt
