// The daily view's operations that are not built yet: each refuses with the clink and a trace on
// the debug console, and changes nothing.

#include "views/daily/daily_operations.h"

#include "app/debug_console.h"
#include "ui/common/sound_cues.h"

namespace vt {

namespace {

void notAvailable(const char* what) {
  DEBUG(std::string(what) + ": Not Available", "R+/N");
  CLINK();
}

}  // namespace

void LOADTODOLIST() {}
void MAKECALENDAR(QWidget*) {}
void MAKEPERSONBOX(QWidget*) {}
void MAKECLIENTBUTTON(QWidget*) {}
void MAKEMOVEDAYBUTTONS(QWidget*) {}
void startClientExchange() {}

void SYSTEM_CONFIGURE(QWidget*) { notAvailable("System Configuration"); }

void UPDATECALENDARDATE(Date) {}
void UPDATEPERSONMENU() {}
void SELECTPERSON(int, int) { notAvailable("Select Person"); }
bool GETSCHEDULEDATE() {
  notAvailable("Jump to Date");
  return false;
}

void EDITMANAGER() { notAvailable("Edit"); }
void CLEARAPPOINTMENT() { notAvailable("Clear"); }
bool OKTOMOVE(int) { return false; }
void MOVEAPPOINTMENTUP() { notAvailable("Move Up"); }
void MOVEAPPOINTMENTDOWN() { notAvailable("Move Down"); }
void COMPRESSAPPOINTMENT() { notAvailable("Shorten"); }
void STRETCHAPPOINTMENT() { notAvailable("Stretch"); }
void CUTANDPASTE(int) { notAvailable("Cut and Paste"); }
void CLIPADDRESS(const SlotRecord&) { notAvailable("Address to Clipboard"); }
void DISPLAYCLIENTSUMMARY(QWidget*, const SlotRecord&) { notAvailable("Summary"); }
void SENDCLIENTMAIL(const SlotRecord&, QWidget*) { notAvailable("Client Mail"); }
void PRINTCLIENTDATA(const SlotRecord&) { notAvailable("Print Client Data"); }
void showHelpContents() { notAvailable("Help"); }

}  // namespace vt
