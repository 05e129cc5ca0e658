// The slot menu's model.

#include "views/common/ui/slot_menu.h"

#include "core/xstring.h"
#include "data/coded_lists.h"
#include "views/common/day_record.h"

#include <array>
#include <cstdlib>

namespace vt {

namespace {

using Kind = MenuItemModel::Kind;

const char kDot = '\xFA';  // shows as a middle dot

std::string dotted(const char* a, const char* b) { return std::string(a) + kDot + b; }

// Built on the stack inside slotMenuModel and holding references only, so it must not outlive that
// call. Its methods append to the menu they are given, and the order of the calls is the order of
// the items. An action kept in a menu item must therefore copy what it needs and never capture
// this.
struct Builder {
  const SlotMenuFacts& f;
  const SlotMenuRunner& run;
  const Settings& s;

  // Empty when shortcuts are hidden, so callers append it without testing. The tab divides the
  // caption from the key text.
  std::string shortcut(const std::string& key) const { return f.showShortcuts ? "\t[" + key + "]" : ""; }

  // The runner, name and arguments are copied into the action, because it runs when the item is
  // chosen, after the builder is gone. The click flag is passed on to the runner unchanged.
  std::function<void()> op(bool click, std::string name, OperationArgs args = {}) const {
    SlotMenuRunner r = run;
    return [r, click, name = std::move(name), args = std::move(args)] { r(click, name, args); };
  }
  // Static so that ADDNEXTAPPOINTMENTS can add items without a builder. The item's kind stays at
  // the model's default.
  static void add(MenuModel& m, std::string caption, std::function<void()> action, int attributes = 0) {
    MenuItemModel i;
    i.caption = std::move(caption);
    i.action = std::move(action);
    i.attributes = attributes;
    m.items.push_back(std::move(i));
  }
  static void separator(MenuModel& m) {
    MenuItemModel i;
    i.kind = Kind::Separator;
    m.items.push_back(std::move(i));
  }
  // The caption is taken from the submenu's title, so the title must be set before the call; it is
  // read before sub is moved away.
  static void submenu(MenuModel& m, MenuModel sub) {
    MenuItemModel i;
    i.kind = Kind::SubMenu;
    i.caption = sub.title;
    i.sub = std::make_shared<MenuModel>(std::move(sub));
    m.items.push_back(std::move(i));
  }

  std::string label() const { return s.cClientLabel; }
  // With the label "Client" this reads "Non", the middle dot, then "Client Task".
  std::string taskNoun() const { return "Non" + std::string(1, kDot) + label() + " Task"; }
  std::string rowArg() const { return std::to_string(f.row); }

  void display(MenuModel& m, const std::string& caption) const {
    add(m, caption + shortcut(dotted("Ctrl", "D")), op(true, "DISPLAYCLIENTSUMMARY", {f.owner, f.key}));
  }

  // The editing items of a task, break or appointment: edit, clear, moves, lengthen, shorten, cut.
  // Tasks and appointments (withResize) also move to the neighbouring column where the view has one.
  void editing(MenuModel& m, const std::string& noun, bool withEdit, bool withResize, bool withCut) const {
    if (withEdit) add(m, "Edit " + noun + shortcut("Enter"), op(true, "EDITMANAGER"));
    add(m, "Clear " + noun + shortcut("Delete"), op(false, "CLEARAPPOINTMENT"));
    // Moves, lengthening and shortening are offered only where the view shows shortcuts; without
    // them an entry keeps just edit, clear and cut.
    if (f.showShortcuts) {
      if (f.mayMoveUp) add(m, "Move " + noun + " Up" + shortcut(dotted("Ctrl", "Up")), op(true, "MOVEAPPOINTMENTUP"));
      if (f.mayMoveDown)
        add(m, "Move " + noun + " Down" + shortcut(dotted("Ctrl", "Down")), op(true, "MOVEAPPOINTMENTDOWN"));
      if (withResize && f.mayMoveLeft)
        add(m, "Move " + noun + " Left" + shortcut(dotted("Ctrl", "Left")), op(true, "MOVEAPPOINTMENTDAY", {"-1"}));
      if (withResize && f.mayMoveRight)
        add(m, "Move " + noun + " Right" + shortcut(dotted("Ctrl", "Right")), op(true, "MOVEAPPOINTMENTDAY", {"1"}));
      // Lengthening has no fact of its own: it is offered under the same condition as moving down.
      if (withResize && f.mayMoveDown)
        add(m, "Lengthen " + noun + shortcut(dotted("Alt", "Down")), op(true, "STRETCHAPPOINTMENT"));
      // An entry of one interval cannot shrink further: with an interval of 15, a length of 15
      // gets no item and 30 does.
      if (withResize && f.length > s.Schedule_Interval)
        add(m, "Shorten " + noun + shortcut(dotted("Alt", "Up")), op(true, "COMPRESSAPPOINTMENT"));
    }
    if (withCut) add(m, "Cut " + noun + shortcut(dotted("Ctrl", "X")), op(true, "CUTANDPASTE", {"1"}));
  }

  // Items that leave the schedule unchanged. A free row or a break gets none, so the menu stays
  // empty there.
  void viewOnlyItems(MenuModel& m, dayrec::KeyKind kind) const {
    if (kind == dayrec::KeyKind::Task) return display(m, "Display " + taskNoun());
    if (kind != dayrec::KeyKind::Client) return;
    display(m, "Display " + label() + " Information");
    add(m, "Print " + label() + " Information" + shortcut(dotted("Ctrl", "P")), op(true, "PRINTCLIENTDATA", {f.key}));
    add(m, "Send Address to Clipboard" + shortcut(dotted("Ctrl", "B")), op(true, "CLIPADDRESS", {f.key}));
  }

  // The lock status narrows the choice in steps: 0 offers everything, 1 leaves out appointments
  // but keeps tasks and breaks, 2 or more offers nothing, not even a paste.
  void freeRowItems(MenuModel& m) const {
    if (f.lockStatus == 0)
      add(m, "Add Appointment" + (f.addAppointmentShortcut ? shortcut("Enter") : ""), op(true, "INSERTAPPOINTMENT"));
    bool held = !f.pasteLabel.empty();
    // The buffer's kind is known here only by its label: at lock status 1, a label containing
    // "Appointment" suppresses the paste, while a task's label lets it through. Rewording those
    // labels would change this test.
    if ((f.lockStatus == 0 && held) || (f.lockStatus == 1 && held && f.pasteLabel.find("Appointment") == std::string::npos))
      add(m, "Paste " + f.pasteLabel + shortcut(dotted("Ctrl", "V")), op(true, "CUTANDPASTE", {"3"}));
    if (f.lockStatus >= 2) return;
    if (f.groupTask) {
      add(m, "Insert a " + taskNoun(), op(true, "INSERTTASK"));
      // The extra argument "1" is all that tells the group insert from the single one, which
      // passes none.
      add(m, "Insert a Group Task", op(true, "INSERTTASK", {"1"}));
    } else {
      add(m, "Insert " + taskNoun(), op(true, "INSERTTASK"));
    }
    // Break positions are 1-based, as INSERTBREAK expects, hence the n - 1 for the list.
    for (size_t n = 1; n <= s.aDayBreaks.size(); ++n)
      add(m, "Insert " + s.aDayBreaks[n - 1].label, BREAKBLOCK(static_cast<int>(n), run));
  }

  // Copy and display stay available at lock status 2 or more, since neither changes the day.
  void taskItems(MenuModel& m) const {
    if (f.lockStatus < 2) editing(m, taskNoun(), true, true, true);
    add(m, "Copy " + taskNoun() + shortcut(dotted("Ctrl", "C")), op(true, "CUTANDPASTE", {"2"}));
    separator(m);
    display(m, "Display " + taskNoun());
  }

  // The three false flags leave out edit, cut, resizing and moves to a neighbouring column: a
  // break can only be cleared or moved up and down.
  void breakItems(MenuModel& m) const {
    if (f.lockStatus < 2) editing(m, breakLabel(), false, false, false);
  }

  std::string breakLabel() const { return lists::breakLabel(s.aDayBreaks, lists::breakPosition(f.key)); }

  void appointmentItems(MenuModel& m) const {
    bool claimed = f.statusCode == std::string(1, dayrec::kClaimedStatus);
    // A claimed appointment loses every editing item whatever the lock status, but can still be
    // copied.
    if (f.lockStatus < 2 && !claimed) editing(m, "Appointment", true, true, true);
    add(m, "Copy Appointment" + shortcut(dotted("Ctrl", "C")), op(true, "CUTANDPASTE", {"2"}));
    separator(m);
    display(m, "Display " + label() + " Information");
    add(m, "Find " + label() + " Appointments" + shortcut(dotted("Ctrl", "F")), op(false, "BUTTONMANAGER", {"FindButton", f.key}));
    add(m, "Update " + label() + " Information" + shortcut(dotted("Ctrl", "U")),
        op(true, "UPDATECLIENTDATABASE", {f.owner, "1", f.key}));
    add(m, "Print " + label() + " Information" + shortcut(dotted("Ctrl", "P")), op(true, "PRINTCLIENTDATA", {f.key}));
    add(m, "Print an Envelope", op(true, "PRINTCLIENTENVELOPE", {f.key}));
    add(m, "Send Address to Clipboard" + shortcut(dotted("Ctrl", "B")), op(true, "CLIPADDRESS", {f.key}));
    if (!s.aEMailField.pictureSet) {
      add(m, "Send " + label() + " an EMail" + shortcut(dotted("Ctrl", "E")), op(true, "SENDCLIENTMAIL", {f.key}));
      // Only days after today qualify; an appointment today gets no confirmation item.
      if (s.lRequestEConfirm && f.date > f.today)
        add(m, "Request an EMail Confirmation",
            op(true, "REQUESTEMAILCONFIRM", {DTOS(f.date), rowArg(), std::to_string(f.location), f.key}));
    }
    ADDSTATUSMENU(m, claimed);
  }

  // The tick needs an exact match with the stored code, blanks included.
  void statusItem(MenuModel& m, const std::string& caption, const std::string& code) const {
    add(m, caption, op(false, "CHANGEAPPOINTMENTSTATUS", {rowArg(), code}), CHECKITEMIF(f.statusCode == code));
  }

  static int CHECKITEMIF(bool ticked) { return ticked ? 8192 : 0; }

  // The status part of a client appointment: the ticked claim item, or the status submenu.
  void ADDSTATUSMENU(MenuModel& m, bool claimed) const {
    // A claimed appointment shows one ticked item with no action, so its status cannot be changed
    // from this menu.
    if (claimed) {
      separator(m);
      MenuItemModel i;
      i.kind = Kind::Plain;
      i.caption = "Kept, Submitted to EZClaim";
      i.attributes = CHECKITEMIF(true);
      m.items.push_back(std::move(i));
      return;
    }
    // Today counts as past here, so today's appointments can already take dispositions and claims.
    bool past = f.date <= f.today;
    // Without the every-appointment flag, the submenu is dropped only when confirmations are off,
    // dispositions are date sensitive, and dispositions are either hidden or the day is still to
    // come.
    if (!f.statusForEveryAppointment &&
        !(s.Show_Confirmations || !s.Date_Sensitive_Dispositions || (s.Show_Dispositions && past)))
      return;
    separator(m);
    MenuModel sub;
    sub.title = STATUSMENUTITLE(f.statusCode, s);
    bool claims = s.lEZClaimExport && past;
    if (s.Date_Sensitive_Dispositions && !past) {
      statusItem(sub, "Appointment Confirmed", "F");
      statusItem(sub, "Appointment Canceled", "C");
    } else if ((s.Show_Dispositions || f.statusForEveryAppointment) && !s.aDispositions.empty()) {
      for (const Disposition& d : s.aDispositions) {
        // The first entry without a positive number ends the list; entries after it are not shown.
        if (d.number <= 0) break;
        // Codes below ten are padded to two characters, 7 becoming " 7" and 12 staying "12". The
        // same text is stored and compared for the tick, so the padding must not change.
        std::string code = (d.number < 10 ? " " : "") + std::to_string(d.number);
        add(sub, d.label, DISPOSITIONBLOCK(f.row, code, run), CHECKITEMIF(f.statusCode == code));
      }
      if (claims) {
        separator(sub);
        add(sub, "Kept, Submit to EZClaim", op(false, "SUBMITEZCLAIM", {rowArg()}));
      }
    } else {
      statusItem(sub, label() + " Did Not Show", "N");
      statusItem(sub, label() + " Canceled", "C");
      if (claims) {
        separator(sub);
        // Where claims can be submitted, this item takes the place of the plain "Appointment
        // Kept".
        add(sub, "Kept, Submit to EZClaim", op(false, "SUBMITEZCLAIM", {rowArg()}));
      } else {
        statusItem(sub, "Appointment Kept", "K");
      }
    }
    if (s.Clear_Dispositions && !Empty(f.statusCode)) {
      separator(sub);
      // Clearing stores a single blank, which Empty treats as no status, so this item and its
      // separator then disappear.
      add(sub, "Clear Appointment Status", op(false, "CHANGEAPPOINTMENTSTATUS", {rowArg(), " "}));
    }
    submenu(m, std::move(sub));
  }

  // The schedule-forward part of a booked row: the forward submenu of its kind word.
  void ADDFORWARDMENU(MenuModel& m, const std::string& kindWord) const {
    MenuModel sub;
    sub.title = "Schedule " + kindWord + " Forward";
    ADDNEXTAPPOINTMENTS(sub, f, run);
    // Each row pairs a caption with the label passed to SCHEDULEFORWARD. Counts are matched to
    // rows by index, so both lists must grow together.
    auto series = [&](const char* title, int step, std::vector<std::array<std::string, 2>> rows,
                      std::vector<int> counts) {
      MenuModel part;
      part.title = title;
      for (size_t i = 0; i < rows.size(); ++i)
        add(part, rows[i][0], op(true, "SCHEDULEFORWARD", scheduleForwardArgs(f, step, counts[i], rows[i][1])));
      submenu(sub, std::move(part));
    };
    bool more = s.lExtendForward;
    std::vector<std::array<std::string, 2>> daily = {{"1 Week", "1 Week"},   {"2 Weeks", "2 Weeks"},
                                                     {"3 Weeks", "3 Weeks"}, {"1 Month", "1 Month"},
                                                     {"2 Months", "2 Months"}, {"3 Months", "3 Months"}};
    // Days in the span less one, with a month taken as 28 days: 1 week gives 7 - 1 = 6, 3 months
    // give 84 - 1 = 83.
    std::vector<int> dailyCounts = {6, 13, 20, 27, 55, 83};
    if (more)
      for (int n = 4; n <= 6; ++n) {
        std::string c = std::to_string(n) + " Months";
        daily.push_back({c, c});
        // The same rule carried on: 4 months give 111, 6 months give 167.
        dailyCounts.push_back(28 * n - 1);
      }
    series("Daily", 1, daily, dailyCounts);
    std::vector<std::array<std::string, 2>> weekly;
    std::vector<int> weeklyCounts;
    for (int n = 1; n <= (more ? 12 : 6); ++n) {
      std::string c = std::to_string(n) + (n == 1 ? " Month" : " Months");
      weekly.push_back({c, c});
      // Four weekly steps to a month, so 12 months give 48.
      weeklyCounts.push_back(4 * n);
    }
    series("Weekly", 7, weekly, weeklyCounts);
    // Steps of 28 days keep the weekday. The label for 6 months has two blanks where the caption
    // has one, so neither can be derived from the other.
    series("Monthly", 28, {{"6 Months", "6  Months"}, {"12 Months", "12 Months"}, {"18 Months", "18 Months"}},
           {6, 12, 18});
    separator(sub);
    // 364 days are exactly 52 weeks, so the date shown falls on the same weekday. One step, with
    // an empty label.
    add(sub, "1 Year: " + DTOC(f.date + 364), op(true, "SCHEDULEFORWARD", scheduleForwardArgs(f, 364, 1, "")));
    submenu(m, std::move(sub));
  }
};

}  // namespace

// Matches the exact operation name and ignores arguments, so CUTANDPASTE counts even when it only
// copies. An operation added to the menu answers false until it is listed here.
bool actsOnTheDay(const std::string& name) {
  for (const char* edit : {"EDITMANAGER", "CLEARAPPOINTMENT", "MOVEAPPOINTMENTUP", "MOVEAPPOINTMENTDOWN",
                           "MOVEAPPOINTMENTDAY", "STRETCHAPPOINTMENT", "COMPRESSAPPOINTMENT", "CUTANDPASTE",
                           "INSERTAPPOINTMENT", "INSERTTASK", "INSERTBREAK", "CHANGEAPPOINTMENTSTATUS",
                           "SUBMITEZCLAIM", "SCHEDULEFORWARD", "REQUESTEMAILCONFIRM"})
    if (name == edit) return true;
  return false;
}

// The tests run in order: blank, then numbered dispositions, then the letter codes. Anything
// unmatched gets the general title.
std::string STATUSMENUTITLE(std::string_view statusCode, const Settings& s) {
  // A cleared status is stored as one blank: it reads as no status.
  if (Empty(statusCode)) return "Appointment Status";
  // atol skips the padding blank, so " 7" gives 7, and letter codes give 0 and fall through to the
  // tests below. The copy supplies the terminating zero that a string_view does not promise.
  long number = std::atol(std::string(statusCode).c_str());
  if (s.Show_Dispositions && number > 0) {
    for (const Disposition& d : s.aDispositions)
      if (d.number == number) return "Status: " + d.label;
    // A number no longer in the list still gets a title, just without a label.
    return "Appointment Disposition";
  }
  if (statusCode == std::string_view("\xE8", 1)) return "Kept, Submitted to EZClaim";
  if (statusCode == "F") return "Appointment Confirmed";
  if (statusCode == "K") return "Appointment Kept";
  if (statusCode == "C") return "Status: " + s.cClientLabel + " Canceled";
  if (statusCode == "N") return "Status: " + s.cClientLabel + " Did Not Show";
  return "Appointment Disposition";
}

// The arguments are positional: row, key, date, location, step in days, count, label. Views other
// than 1 append view and column, so a receiver can tell them by nine arguments instead of seven.
OperationArgs scheduleForwardArgs(const SlotMenuFacts& f, int step, int count, const std::string& label) {
  OperationArgs args{std::to_string(f.row), f.key,        DTOS(f.date), std::to_string(f.location), std::to_string(step),
                     std::to_string(count), label};
  if (f.view != 1) {
    args.push_back(std::to_string(f.view));
    args.push_back(std::to_string(f.column));
  }
  return args;
}

// Adds its own closing separator, so an empty list leaves neither items nor a stray line at the
// top of the forward submenu.
void ADDNEXTAPPOINTMENTS(MenuModel& submenu, const SlotMenuFacts& f, const SlotMenuRunner& run) {
  const Settings& s = *f.settings;
  if (s.aNextAppointments.empty()) return;
  // NEXTAPPOINTMENTBLOCK of each interval, built inline: its own copy of the arguments.
  for (int n : s.aNextAppointments) {
    // An interval of 2 reads "2 Weeks:" with the date 14 days on, and schedules one step of 14
    // days.
    Builder::add(submenu, std::to_string(n) + " Week" + (n == 1 ? "" : "s") + ": " + DTOC(f.date + 7L * n),
                 [run, args = scheduleForwardArgs(f, 7 * n, 1, "")] { run(true, "SCHEDULEFORWARD", args); });
  }
  Builder::separator(submenu);
}

std::function<void()> BREAKBLOCK(int position, const SlotMenuRunner& run) {
  return [run, position] { run(true, "INSERTBREAK", {std::to_string(position)}); };
}

// The code arrives by reference but is captured by value, because the caller's string is a loop
// local that is gone when the item is chosen.
std::function<void()> DISPOSITIONBLOCK(int row, const std::string& code, const SlotMenuRunner& run) {
  return [run, row, code] { run(false, "CHANGEAPPOINTMENTSTATUS", {std::to_string(row), code}); };
}

MenuModel slotMenuModel(const SlotMenuFacts& f, const SlotMenuRunner& run) {
  MenuModel m;
  m.clickOnOpen = true;
  // A closed slot or absent settings give an empty menu. This test must stay ahead of the builder,
  // which dereferences the settings.
  if (f.closed || !f.settings) return m;
  Builder b{f, run, *f.settings};
  dayrec::KeyKind kind = dayrec::keyKind(f.key);
  // Tested before the kind of row, so a view-only user reaches neither the editing items nor the
  // forward and remove items below.
  if (f.viewOnly) {
    b.viewOnlyItems(m, kind);
    return m;
  }
  switch (kind) {
    // A free row returns at once because there is no entry to schedule forward or remove.
    case dayrec::KeyKind::Free: b.freeRowItems(m); return m;
    case dayrec::KeyKind::Task: b.taskItems(m); break;
    case dayrec::KeyKind::Break: b.breakItems(m); break;
    case dayrec::KeyKind::Client: b.appointmentItems(m); break;
  }
  std::string kindWord = kind == dayrec::KeyKind::Break  ? b.breakLabel()
                         : kind == dayrec::KeyKind::Task ? std::string("Task")
                                                         : std::string("Appointment");
  // No separator when nothing stands above it, as for a break at lock status 2 or more, whose menu
  // then begins with the forward submenu.
  if (!m.items.empty()) Builder::separator(m);
  b.ADDFORWARDMENU(m, kindWord);
  if (b.s.lRemove_Appointments && kind == dayrec::KeyKind::Client)
    Builder::add(m, "Remove " + b.label() + " Appointments", b.op(true, "REMOVEAPPOINTMENTS", {"2", f.key}));
  return m;
}

}  // namespace vt
