#pragma once
// The operations of the daily view that the set-up and the key table reach by name. Those not yet
// built refuse with the clink and change nothing.

#include <string>

#include "core/date.h"

class QWidget;

namespace vt {

struct SlotRecord;

// Set-up steps: the to-do list, the controls of the day panel, the exchange thread.
void LOADTODOLIST();
void MAKECALENDAR(QWidget* panel);
void MAKEPERSONBOX(QWidget* panel);
void MAKECLIENTBUTTON(QWidget* panel);
void MAKEMOVEDAYBUTTONS(QWidget* panel);
void startClientExchange();

// The settings-file editor.
void SYSTEM_CONFIGURE(QWidget* owner);

// Moving through days and persons.
void UPDATECALENDARDATE(Date date);
void UPDATEPERSONMENU();
void SELECTPERSON(int item, int view);
bool GETSCHEDULEDATE();
void SETMAINWINDOWTITLE();

// Operations on the cursor row.
void EDITMANAGER();
void CLEARAPPOINTMENT();
bool OKTOMOVE(int direction);
void MOVEAPPOINTMENTUP();
void MOVEAPPOINTMENTDOWN();
void COMPRESSAPPOINTMENT();
void STRETCHAPPOINTMENT();
void CUTANDPASTE(int mode);
void CLIPADDRESS(const SlotRecord& slot);
void DISPLAYCLIENTSUMMARY(QWidget* owner, const SlotRecord& slot);
void SENDCLIENTMAIL(const SlotRecord& slot, QWidget* owner);
void PRINTCLIENTDATA(const SlotRecord& slot);
// The help file's contents.
void showHelpContents();

}  // namespace vt
