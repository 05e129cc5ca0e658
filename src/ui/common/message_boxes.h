#pragma once
// The program's three standard boxes and their two helpers. ALERTBOX and ISCONFIRMED are the entry
// points of app/services.h (start-up code calls them before this library is linked in);
// installCommonServices puts the dialogs below behind them.
//
// What the boxes share: "|" in a text is a line break, but for one of a value the text names
// (boxLiteral); the box is centred on the desktop, of a
// fixed size and application-modal while it runs its own event loop; it plays its sound through
// PLAYSOUND (silent while sounds are off); its title begins with two blanks; the text is dark red
// and always plain text.

#include <string>
#include <string_view>

#include "app/services.h"
#include "platform/gui/geometry.h"

class QWidget;

namespace vt {

class Dialog;

// The alert: a message, a picture and one "OK" button; with a time-out it closes by itself after
// that many hundredths of a second without any event (every event starts the pause again).
void alertBox(const AlertRequest& request);
// The confirmation: a question, a picture and two buttons; true only for the first button.
bool isConfirmed(const ConfirmRequest& request);

// The information notice. With `delay` 0 it returns the open dialog, which the caller closes with
// closeInformationBox when its work is done; with a delay it stays that many hundredths of a
// second (handling no input meanwhile), goes away and returns nullptr.
Dialog* INFORMATIONBOX(QWidget* owner, Size size, std::string_view text, int icon = 1777,
                       std::string_view wave = "Whistle.Wav", int delay = 0);
void closeInformationBox(Dialog* box);

// The size of `text` drawn on one line in the compound font `font` (line breaks add no height).
Size CHECKTEXTSIZE(std::string_view text, std::string_view font);
// Its width for mode 1, its height for any other mode.
int CHECKTEXTSIZE(std::string_view text, std::string_view font, int mode);

// The keyboard rule of a push button in a modal box: Esc asks the box to close, Enter presses the
// button, and so does the first letter of its caption.
void KEYHANDLER(int key, QWidget* button);

// The boxes' parts: a static with text in a compound font (dark red unless told), and the
// white frame behind a box's picture.
QWidget* messageText(QWidget* parent, Pos pos, Size size, const std::string& text, int options,
                     std::string_view font, long colour = 10);
QWidget* whiteFrame(QWidget* parent, Pos pos, Size size);

// The short product name the titles show.
std::string systemShortName();

}  // namespace vt
