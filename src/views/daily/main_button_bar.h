#pragma once
// The main window's button bar (the strip of button_strip.h) with icon buttons from the left (edit,
// clear, today, clients, week, group, find, print, to-do, configuration), the quit button at the
// right end and the shown person's name between them. The button manager performs a button's
// action by its id (the icon static's cargo); the client button, the move-day buttons and the daily
// view's keys use it too.

#include <optional>
#include <string>

#include "platform/gui/click_static.h"
#include "platform/gui/geometry.h"
#include "views/common/ui/button_strip.h"

class QLabel;
class QWidget;

namespace vt {

// Button ids.
namespace btn {
inline constexpr int kEdit = 101;
inline constexpr int kClear = 102;
inline constexpr int kToday = 103;
inline constexpr int kClients = 105;
inline constexpr int kWeek = 107;
inline constexpr int kQuit = 108;
inline constexpr int kPrint = 109;
inline constexpr int kConfig = 110;
inline constexpr int kFind = 116;
inline constexpr int kGroup = 119;
inline constexpr int kToDo = 123;
inline constexpr int kClientButton = 1000;
inline constexpr int kDayBack = 1001;
inline constexpr int kDayForward = 1002;
}  // namespace btn

// Performs the action of the button whose id is the control's cargo.
void BUTTONMANAGER(QWidget* control, std::string clientCode = "");

// The daily strip's buttons in their order, under their conditions, with the right-click actions
// of the configuration and quit buttons, and the name label between the left side and quit.
struct MainButtons {
  ClickStatic* EditButton = nullptr;
  ClickStatic* EraseButton = nullptr;
  ClickStatic* TodayButton = nullptr;
  ClickStatic* ClientButton = nullptr;
  ClickStatic* WeekButton = nullptr;
  ClickStatic* GroupButton = nullptr;
  ClickStatic* FindButton = nullptr;
  ClickStatic* PrintButton[3] = {nullptr, nullptr, nullptr};
  ClickStatic* ToDoButton[3] = {nullptr, nullptr, nullptr};
  ClickStatic* ConfigButton = nullptr;
  ClickStatic* ExitButton = nullptr;
  QLabel* nameLabel = nullptr;
};
MainButtons& mainButtons();
void makeMainButtons(QWidget* strip);
// Sets the name label's caption (the shown person's name).
void setButtonBarName(const std::string& personName);

}  // namespace vt
