#pragma once
// The main window's button bar: a recessed strip along the window's top edge with icon buttons
// from the left (edit, clear, today, clients, week, group, find, print, to-do, configuration), the
// quit button at the right end and the shown person's name between them. A button is an icon
// static inside a frame static; pressed and raised looks change the frame's style. The button
// manager performs a button's action by its id (the icon static's cargo); the client button, the
// move-day buttons and the daily view's keys use it too.

#include <optional>
#include <string>

#include "platform/gui/click_static.h"
#include "platform/gui/geometry.h"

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

// The strip: a recessed box at {6, H - 42} sized {W - 12, 40} on the window's drawing area.
QWidget* MAINBUTTONBAR(QWidget* window);
// A button on the strip: side 1 the next place from the left, -1 the right end. Returns its icon
// static (cargo the id, help text its tool tip); its parent is the button's frame.
ClickStatic* MAKEMAINBUTTON(QWidget* strip, int side, int id, int icon, const std::string& helpText,
                            std::optional<Size> iconSize = std::nullopt);
// The frame looks: raised (14 unless another style is asked for) and pressed (15).
void RAISEBUTTON(QWidget* control, int frameStyle = 14);
void LOWERBUTTON(QWidget* control);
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

// Starts the left-side count afresh (tests that build several strips).
void resetMainButtonCount();

}  // namespace vt
