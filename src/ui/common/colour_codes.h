#pragma once
// The colour code generator: a small modal dialog that composes a colour from red, green and blue
// (spin fields, scroll bars, or a pick from a palette picture) and copies its colour number to the
// clipboard, for pasting into a colour value of the settings file. The components and the
// dialog's place are kept from one opening to the next for the whole run.

#include <array>
#include <optional>

class QWidget;

namespace vt {

// The colour number of three components: red + 256 x green + 65536 x blue + 16777216.
long RGB(int nRed, int nGreen, int nBlue);
// The components of a colour number or of a pixel value (red in the low byte); {0, 0, 0} for
// nothing or 0.
std::array<int, 3> GETRGBVALS(std::optional<double> nColor);

// Copies the number as text to the clipboard with a click; returns -1 (which ends the dialog).
int SENDCOLORTOCLIPBOARD(long nColor);

// Hit test and mouse capture for the palette picture: a press inside captures the mouse, one
// outside while captured releases it. `aPos` is from the picture's lower-left corner.
void MOUSEWATCH(QWidget* oXbp, int x, int y, bool& lHotSpot);

// The picture a control shows, handed out for reading pixels (a handle, 0 when it shows none),
// and dropped again.
long GETWINDOWDC(QWidget* hWnd);
int RELEASEDC(QWidget* hWnd, long hDC);
// The pixel at {nX, nY} (origin at the top left) as red + 256 x green + 65536 x blue; -1 outside
// the picture or for an unknown handle.
long GETPIXEL(long hDC, int nX, int nY);

void CUSTOMCOLORS(QWidget* oParent = nullptr);

}  // namespace vt
