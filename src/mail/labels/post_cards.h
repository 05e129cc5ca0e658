#pragma once
// Post-card reminders: four cards to a portrait letter sheet, each printed sideways with the
// message and the office's signature on one half, a divider, and the return and mailing
// addresses on the other.
//
// `drawPostCard` lays one card out on any presentation space; `PRINTPOSTCARDS` is the run over a
// list of reminder entries. The run serves the GUI between cards through `PostCardControl`: the
// reminder run's dialog installs its own (suspend toggle, cancel); without one the run prints
// every card.

#include <functional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "core/date.h"
#include "platform/print/print_surface.h"

namespace vt::labels {

// The run's four fonts.
struct CardFonts {
  PrintFont bold, text, signature, small;
};
CardFonts createCardFonts(PrintSurface& ps);

// The words of one card's message.
struct CardMessage {
  std::string firstName;  // CLIENTFIRSTNAME ("Sir/Madam" without a last name)
  std::string dayWords;   // the day in words with its weekday
  std::string time;       // APPOINTMENTSTARTTIME
  std::string person;     // PERSONNAME, form 3
  std::string location;   // LOCATIONNAME
};

inline constexpr int kCardLineSize = 584;  // 2.3 inches
inline constexpr int kCardPitch = 40;

// Draws the card in `position` (1 to 4) with the client's `address` lines (CLIENTADDRESS). The
// string direction must already run down the page (ROTATETEXT 90).
void drawPostCard(PrintSurface& ps, int position, const Settings& s, const CardMessage& message,
                  const std::vector<std::string>& address, const CardFonts& fonts);

// One entry of the reminder list as the card needs it.
struct PostCardEntry {
  Date day;
  std::string personCode;
  std::string clientCode;
  int start = 0;     // minutes after midnight
  int location = 0;  // position in aLocationList
};

// What the run asks between cards. `pass` waits at most a hundredth of a second for one GUI
// event and hands it on; it returns true when an event came. `suspended` and `cancelled` are
// read after each pass. `started` is called once the printer is open (the dialog re-labels its
// buttons), `finished` after the job is closed.
struct PostCardControl {
  std::function<bool()> pass;
  std::function<bool()> suspended;
  std::function<bool()> cancelled;
  std::function<void()> started;
  std::function<void()> finished;
};
PostCardControl& postCardControl();

// The cards of `entries` on the default printer (or a chosen one). Clients no longer in the
// client table by their card's turn get no card. Cancel stops after the current card; the job
// is closed normally. Returns the number of cards printed.
int PRINTPOSTCARDS(const std::vector<PostCardEntry>& entries);

// Makes the reminder run print its post cards here: its list becomes the cards, its dialog the
// run's control (the Start button suspends and resumes, Cancel stops after the current card).
void installPostCardPrinting();

}  // namespace vt::labels
