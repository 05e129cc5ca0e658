#pragma once
// The operations the view windows' grids, menus, buttons and keys start but other parts of the
// program own (the edit manager, the moves, the statuses, the slot menu, the summary window, the
// day navigation, the editors, prints, exports, maintenance ...). Each is reached by its name: the
// part that builds an operation installs it here with setDailyOperation, and every call is written
// to a trail first. A call whose operation is not installed yet changes nothing (the named entry
// points below refuse with the clink and a trace where the user asked for something), and tests
// check through the trail which operation a key, menu item or button reaches with which arguments.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"

class QWidget;

namespace vt {

struct SlotRecord;

using OperationArgs = std::vector<std::string>;
// An operation gets its arguments as texts and, where the caller passes one, a text it may change
// (the client code the find dialog hands back); its result is the operation's logical answer.
using Operation = std::function<bool(const OperationArgs& args, std::string* inOut)>;

void setDailyOperation(std::string_view name, Operation operation);
void clearDailyOperations();
bool hasDailyOperation(std::string_view name);

// Runs the named operation (when installed) after recording "NAME(arg, arg)" in the trail. False
// when it is not installed.
bool runDailyOperation(std::string_view name, const OperationArgs& args = {}, std::string* inOut = nullptr);

// The calls so far, oldest first; tests clear it.
std::vector<std::string>& dailyOperationTrail();

// The slot operations every schedule view has its own of (the edit manager, clearing, the moves,
// cut and paste, the inserts, the statuses ...). Each name is one entry that dispatches on the view
// (1 daily, 2 week, 3 group): a view installs its handler under its number, so installing the
// week's never replaces the day's. A call names the view and the view's column (1-based; the
// daily view has one), and the trail records it as "NAME(view, column, arg, ...)".
using ViewOperation = std::function<bool(int column, const OperationArgs& args, std::string* inOut)>;
void setViewOperation(std::string_view name, int view, ViewOperation operation);
// For handlers that need no column (the daily view's).
void setViewOperation(std::string_view name, int view, Operation operation);
bool hasViewOperation(std::string_view name, int view);
// Runs the view's handler of the name after recording the call; false when the view has none.
bool runViewOperation(std::string_view name, int view, int column, const OperationArgs& args = {},
                      std::string* inOut = nullptr);
// Runs the view's handler when it has one, else refuses with the clink and a trace ("what: Not
// Available"), as an entry point of an operation not built yet does.
bool runViewOperationOrRefuse(std::string_view name, int view, int column, const char* what,
                              const OperationArgs& args = {}, std::string* inOut = nullptr);

// Set-up steps: the to-do list, the controls of the day panel (built by the navigation and the
// month calendar), the exchange thread.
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
void UPDATECLIENTDATABASE(QWidget* owner, bool closeAfterSave, const std::string& key);

}  // namespace vt
