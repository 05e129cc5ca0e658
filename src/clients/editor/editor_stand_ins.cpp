// The stand-ins of editor_stand_ins.h.

#include "clients/editor/editor_stand_ins.h"

#include <QLabel>
#include <QPushButton>

#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/settings.h"
#include "clients/client_editor_state.h"
#include "clients/editor/client_editor_p.h"
#include "clients/editor/field_checks.h"
#include "core/xstring.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "platform/tables/work_area.h"
#include "ui/common/sound_cues.h"
#include "ui/fields/slepic.h"

namespace vt {

namespace {

void notAvailable(const char* what) {
  DEBUG(std::string(what) + ": Not Available", "R+/N");
  CLINK();
}

}  // namespace


int ISDUPLICATERECORD() { return 1; }

bool DELETECLIENTRECORD(QWidget*, bool) {
  notAvailable("Delete Client");
  return false;
}

QWidget* MAKEICONBUTTON(QWidget* parent, Pos pos, Size size, int icon) {
  auto* button = makePushButton(parent, pos, size, "");
  QLabel* picture = makePictureStatic(button, {(size.w - 32) / 2, (size.h - 32) / 2}, {32, 32}, st::kIcon, icon);
  if (picture) {
    picture->setObjectName("notesIcon");
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  return button;
}

void EDITCLIENTNOTES(QWidget*, QWidget*, int&, QWidget*) { notAvailable("Client Notes"); }

bool CLIENTHELP(QWidget*) {
  notAvailable("Client LookUp");
  return false;
}

void PRINTCLIENTENVELOPE() { notAvailable("Print Envelope"); }

}  // namespace vt
