/*
 * Prints appointment reminders as post cards, four to a page, with a message, a divider and the
 * addresses on each. PRINTPOSTCARDS walks the entries and draws each card through drawPostCard,
 * while the callbacks in the shared PostCardControl deliver events and answer whether to pause or
 * stop. The installed printer converts the reminder list and, when a reminder run is open,
 * connects those callbacks to its window for the length of the printing. Afterwards the former
 * callbacks are put back.
 */
#include "mail/labels/post_cards.h"

#include <QPushButton>

#include "mail/reminder_run.h"
#include "platform/gui/events.h"
#include "platform/gui/widgets.h"

#include "clients/client_names.h"
#include "core/xstring.h"
#include "data/client_record.h"
#include "data/lookups.h"
#include "mail/appointment_time.h"
#include "mail/labels/label_layout.h"
#include "mail/labels/label_text.h"
#include "mail/reminder_text.h"
#include "print/print_job.h"
#include "print/report_fonts.h"
#include "print/text_placement.h"
#include "text/dates.h"
#include "ui/common/sound_cues.h"
#include "ui/fields/picture_format.h"

namespace vt::labels {

CardFonts createCardFonts(PrintSurface& ps) {
  return {CREATEFONT(ps, "Verdana", 10, true), CREATEFONT(ps, "Verdana", 10),
          CREATEFONT(ps, "Rage Italic", 14), CREATEFONT(ps, "Verdana", 6)};
}

// The text is turned by 90 degrees, so y is where a line starts and x tells the lines apart: going
// down the card means making x smaller.
void drawPostCard(PrintSurface& ps, int position, const Settings& s, const CardMessage& m,
                  const std::vector<std::string>& address, const CardFonts& f) {
  const CardAnchors a = cardAnchors(position, ps.paperSizes()[4], s.PostCardIndent,
                                    static_cast<int>(address.size()));
  int x = units(a.messageX);
  const int y = units(a.messageY);
  PRINTOUTAT(ps, PrintPoint{x, y}, "Dear " + m.firstName + ",", f.text, 1);
  // Starts a new paragraph 80 units further down the card and puts the pen at the start of its
  // line.
  auto block = [&] {
    x -= 80;
    ps.moveTo({x, y});
  };
  // The pieces of a sentence are printed one after another with no move between them, so the font
  // can change within a line. `noFinalBlank` is set for a piece that a full stop follows, so that
  // no blank comes before it.
  auto para = [&](const PrintFont& font, const std::string& text, bool noFinalBlank = false) {
    PARAGRAPH(ps, font, x, y, kCardLineSize, kCardPitch, text, noFinalBlank);
  };
  block();
  para(f.text, "This note is to remind you of your upcoming appointment scheduled for ");
  para(f.bold, m.dayWords);
  para(f.text, "at");
  para(f.bold, m.time);
  para(f.text, "with");
  para(f.bold, m.person);
  para(f.text, "in our");
  // As in the e-mail reminder: a location already called an office gets no second "office".
  if (locationWording(m.location) == m.location) {
    para(f.bold, m.location, true);
    para(f.text, ".");
  } else {
    para(f.bold, m.location);
    para(f.text, "office.");
  }
  block();
  para(f.text, "If, for some reason, you cannot keep this appointment, please call our office to reschedule at");
  para(f.bold, formatText(s.Company_Phone, s.aPhonePicture[0]), true);
  para(f.text, ".");
  x -= 80;
  PRINTOUTAT(ps, PrintPoint{x, y}, "Thank you.", f.text, 1);
  block();
  para(f.signature, s.Company_Name);

  const int dy = units(a.dividerY);
  ps.drawLine({units(a.dividerX), dy}, {units(a.dividerX + kDividerLength), dy});
  const int ay = units(a.mailY);
  if (!s.aCompany_Address.empty()) {
    double rx = a.returnX;
    // The lines below are printed without naming a font, so this one has to be set first.
    ps.setFont(f.small);
    std::vector<std::string> lines{s.Company_Name};
    lines.insert(lines.end(), s.aCompany_Address.begin(), s.aCompany_Address.end());
    for (const auto& line : lines) {
      rx -= 25;
      PRINTOUTAT(ps, PrintPoint{units(rx), ay + 25}, line, std::nullopt, 1);
    }
  }
  double mx = a.mailX;
  for (size_t i = 0; i < address.size(); ++i) {
    // The first line, the name in bold, stands on the anchor itself; the others follow at steps of
    // 40.
    if (i) mx -= 40;
    PRINTOUTAT(ps, PrintPoint{units(mx), ay}, address[i], i ? f.text : f.bold, 0);
  }
}

// One object for the whole program. A callback that is not set is skipped, so cards can be printed
// without any window.
PostCardControl& postCardControl() {
  static PostCardControl control;
  return control;
}

int PRINTPOSTCARDS(const std::vector<PostCardEntry>& entries) {
  PresentationSpace job = STARTPRINTER();
  // Without a printer neither `started` nor `finished` is called.
  if (!job) return 0;
  PrintSurface& ps = *job;
  const Settings& s = settings();
  PostCardControl& control = postCardControl();
  if (control.started) control.started();
  CardFonts fonts = createCardFonts(ps);
  ROTATETEXT(ps, 90);
  int cards = 0;
  int position = 0;
  int tick = 0;
  // The index moves on only where an entry is taken, so a suspended pass comes back to the same
  // entry instead of losing it.
  for (size_t i = 0; i < entries.size();) {
    // Events are taken before the flags are read, so a click on cancel or suspend counts before
    // the next card.
    bool event = control.pass ? control.pass() : false;
    if (control.cancelled && control.cancelled()) break;
    if (control.suspended && control.suspended()) {
      // Only passes without an event are counted while suspended; every 200th gives a sound as a
      // reminder that the printing waits.
      if (!event && ++tick >= 200) {
        CLINK();
        tick = 0;
      }
      continue;
    }
    const PostCardEntry& e = entries[i++];
    std::optional<ClientRecord> client = findClientRecord(e.clientCode);
    // An entry whose client is not found uses up no place on the page and is not counted.
    if (!client) continue;
    // The fifth card opens a new page and takes its place 1, so the sixth card of a run stands at
    // place 2 of the second page.
    if (++position == 5) {
      ps.newPage();
      position = 1;
    }
    CardMessage m{CLIENTFIRSTNAME(), DATETOWORDS(e.day, true), APPOINTMENTSTARTTIME(e.start),
                  PERSONNAME(e.personCode, 3), LOCATIONNAME(e.location)};
    drawPostCard(ps, position, s, m, CLIENTADDRESS(*client, s), fonts);
    ++cards;
  }
  // A cancelled run gets here too: the job is closed as usual, and the cards drawn so far are
  // returned.
  CLOSEPRINTER(job);
  if (control.finished) control.finished();
  return cards;
}

void installPostCardPrinting() {
  postCardPrinter() = [](const ReminderList& list) {
    std::vector<PostCardEntry> cards;
    cards.reserve(list.size());
    for (const ReminderEntry& e : list)
      cards.push_back({e.date, e.personCode, e.clientCode, static_cast<int>(e.start), e.locationPosition});
    PostCardControl& control = postCardControl();
    // A copy of the callbacks as they were, for the end of the printing.
    const PostCardControl before = control;
    // The cards print inside the run's window: its events come one a pass, from a loop of its own.
    std::unique_ptr<EventLoop> loop;
    if (reminderRun()) {
      loop = std::make_unique<EventLoop>(reminderRun()->oDialog);
      control.pass = [events = loop.get()] {
        const AppEvent e = events->next(1);
        if (e.number == ev::kNone) return false;
        EventLoop::handle(e);
        return true;
      };
      control.suspended = [] { return reminderRun() && reminderRun()->IsSuspended; };
      // Counts as cancelled once the run is gone, so the printing does not go on without its
      // window.
      control.cancelled = [] { return !reminderRun() || reminderRun()->IsCancelled; };
      // The status says so, Start becomes the suspend toggle and Cancel cancels the printing.
      control.started = [] {
        ReminderRunState* run = reminderRun();
        if (!run) return;
        if (run->oMessage) setStaticText(run->oMessage, "Printing\r\nPostcards...");
        DING();
        setButtonText(run->oStartButton, "~Suspend");
        run->oStartButton->setProperty("helpLink", QStringLiteral("Click Here to Suspend Printing"));
        run->oCancelButton->setProperty("helpLink", QStringLiteral("Click Here to Cancel Printing"));
        // Begins unsuspended, whatever the reminder run had set before, to agree with the button's
        // new caption.
        run->IsSuspended = false;
        run->startAction = [] {
          if (ReminderRunState* r = reminderRun()) {
            r->IsSuspended = SETSUSPEND(r->IsSuspended);
            r->nTick = 0;
          }
        };
      };
      // Replaces any earlier callback, so nothing more is called at the end of cards printed
      // inside the run.
      control.finished = [] {};
    }
    PRINTPOSTCARDS(cards);
    // The `pass` callback holds a plain pointer to `loop`, which is destroyed when this function
    // ends, so it must not stay in the shared control.
    control = before;
  };
}

}  // namespace vt::labels
