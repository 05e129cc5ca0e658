#pragma once
// The style's toolbar extension arrows (which every menu bar and tool bar makes when it is made,
// and shows only when its items do not fit) read their pictures when first drawn rather than when
// the bar is made. Reading the first picture from a file sets up Qt's whole image reading (every
// image plug-in is loaded to be asked whether it reads the file); a start would otherwise pay for
// that before its first window, for an arrow that is normally never shown. The arrows are the
// style's own, drawn the same.

namespace vt {

// Puts the application's style behind one that hands out those icons deferred (once, after the
// QApplication, before the first window).
void deferToolBarExtensionIcons();

}  // namespace vt
