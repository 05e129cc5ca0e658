#pragma once
// Look-ups between the codes stored in the data and the settings lists: locations, appointment
// types, breaks and persons by position or code, and the names shown for clients, tasks and
// breaks.
//
// Positions are 1-based places in their list. A position, code or client that the lists or the
// client table do not hold never fails: it gives a fixed answer that is either visible in the
// interface ("* Unknown *", the person code between angle quotes) or harmless (colour 1, the
// first location, one row). Every function reads the installed settings, which do not change
// after start, so any thread may call them.

#include <optional>
#include <string>
#include <string_view>

#include "data/coded_lists.h"
#include "data/colour_pair.h"

namespace vt {

namespace tables {
class WorkArea;
}

inline constexpr const char* kUnknown = lists::kUnknown;
inline constexpr const char* kUnknownBreak = lists::kUnknownBreak;

// Locations (`aLocationList`) by position.
int LOCATIONCODE(int position);                // outside: 1
std::string LOCATIONNAME(int position);        // outside: "* Unknown *"
int LOCATIONCOLOR(int position);               // outside: 1
bool LOCATIONLOCKED(int position);             // outside: false
// The position of the first location with this code; 1 when none has it.
int LOCATIONITEM(double code);
// The same with the answer for a code no location has: the exports, reminders and calendar file
// pass 0, which LOCATIONNAME shows as "* Unknown *".
int LOCATIONITEM(double code, int absent);
// The position of a person's default location: 1 when the person is not in `aPersonList` or
// no location has the person's default code. The day loaders pass the current `Person_Code`.
int LOCATIONDEFAULT(std::string_view personCode);

// Appointment types (`aApptTypeList`) by position.
std::string APPTTYPENAME(int position);        // outside: "* Unknown *"
int APPTTYPECOLOR(int position);               // outside: 1
int APPTTYPELENGTH(int position);              // outside: `Schedule_Interval`
std::string APPTTYPEVALIDFOR(int position);    // outside: "" (valid for every person)
int APPTTYPECODE(int position);                // above the list: 1; 0 or below: 0
// The position of the first type with this code; 1 when none has it.
int APPTTYPEITEM(double code);
int APPTTYPEITEM(double code, int absent);  // 0 for the exports: "* Unknown *"

// Breaks (`aDayBreaks`), by position or by an entry key ("%Break" and two digits: the key's
// last two characters read as a number). 0, a negative position, a key without a number and a
// position above the list are outside.
std::string BREAKLABEL(int position);          // outside: "* Unknown Break"
std::string BREAKLABEL(std::string_view key);
int BREAKSPAN(int position);                   // outside: `Schedule_Interval`
int BREAKSPAN(std::string_view key);
ColourPair BREAKCOLORS(int position);          // {0, break colour}; outside: {0, 10}
ColourPair BREAKCOLORS(std::string_view key);
// The break position a key names.
int breakPosition(std::string_view key);

// The display name of the person whose code is exactly `code` (the first such person): style 0
// the name as configured, 2 the first initial, ". " and the text after the last blank, 3 the part
// before the first "(" trimmed. An unknown code or any other style: character 175, the code,
// character 174.
std::string PERSONNAME(std::string_view code, int style = 0);
// A day of the schedule as messages and logs name it: the person's name and the date
// ("Dr. Berg on 03/05/2024"), from the person's code and the date (yyyymmdd) as stored.
std::string scheduleDayName(std::string_view personCode, std::string_view apptDate);

// The kind of an entry for messages: the break's label, "Task" or "Appointment".
std::string SLOTTYPE(std::string_view key);

// Positions `clients` on the client of that code by its client-code tag without changing the
// controlling order (by reading the table when it has no such tag); at its end when absent.
bool seekClient(tables::WorkArea& clients, std::string_view code);

// Whether the record `clients` stands on still holds the client shown as `code` and `name` ("Last,
// First" as CLIENTLASTNAMEFIRST gives it), as read now: a record not deleted, with that code and that
// name. The code alone does not tell: once a client is deleted, the next client of the same name
// prefix is given its code, and may take its record too. Every way a client reaches a list row or a
// booking is checked so.
bool holdsClient(tables::WorkArea& clients, std::string_view code, std::string_view name);
// The same for the client of `code`, sought by its code; the table stays where it stood.
bool clientStillOnFile(tables::WorkArea& clients, std::string_view code, std::string_view name);
// The client of `code`, found on file, has no entry in the index of `clients` (another dBase
// program appended it without the index, and the lists, which read the table, show it): the index
// is written anew from the table, as a start does. False when it could not be.
bool writeClientIndexAnew(tables::WorkArea& clients, std::string_view code);
// What the user is told when the client shown as `shownName` is no longer on file as shown;
// `outcome` says what became of what the user did ("The List Was Read Again.").
std::string clientChangedText(const std::string& shownName, std::string_view outcome);

// The client name shown in lists and slots. A task key gives "Non", a middle dot, the client
// label and " Task"; a break key its label; otherwise the client of that code is sought on the
// client-code tag of `clients` (without changing its controlling order) unless it is already
// current, and "* " + key + "*" answers a code that is not there. The current record then gives
// "Last, First", or "Last, F." with a style above 0, or the first name alone when the last name
// is blank. Without a key the current record answers. The table stays on the client found, or at
// its end when none was.
std::string CLIENTLASTNAMEFIRST(tables::WorkArea& clients, std::optional<std::string_view> key = {},
                                int style = 0);
// The same on the calling thread's `Clients` work area (opened by OPENSYSTEMDATAFILES); a thread
// without one gets "* " + key + "*" for a client key.
std::string CLIENTLASTNAMEFIRST(std::optional<std::string_view> key = {}, int style = 0);

}  // namespace vt
