#pragma once
// The list of logged-in users: every running copy writes its user into one shared list at start
// and takes the user out again at its orderly end, so that an administrator can see who works
// with the shared data.
//
// The list lives in one hidden record of the schedule table (the table every station has open):
// `AcctID` "%UsrName", `ApptDate` blank, marked deleted from the start so that every ordinary read
// passes over it. Its `Schedule` memo holds the entries one after the other, each the user name,
// " (", four characters of the station and ");". The record is locked only while it is written,
// with 10 tries one second apart; when they all fail nothing changes and nothing is said.
//
// Names match as whole names, case-insensitively, blanks around them ignored: a user "Ann" is
// added while "Joann" is listed, and taking "Ann" out leaves "Joann" alone.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace vt {

namespace tables {
class WorkArea;
}

inline constexpr const char* kUserListKey = "%UsrName";

// The station text start-up and the quit routine pass: the local volume serial number as decimal
// digits, padded on the left with "0" to 12 characters, and ";". A longer number keeps its last
// 12 digits, so the entry always takes the number's last four.
std::string stationText(std::uint64_t volumeSerial);
// This station's text (the run context's local volume serial number).
std::string stationText();

// One entry: user, " (", characters 9 to 12 of the station text, ");".
std::string userListEntry(std::string_view user, std::string_view station);
// The entries of a list text, each without its final ";" (as the window shows them).
std::vector<std::string> userListEntries(std::string_view text);
// The user name of an entry (the text before its last " (").
std::string userListEntryName(std::string_view entry);
// Whether a user of that whole name is listed.
bool userListHasUser(std::string_view text, std::string_view user);
// The list without every copy of the entry (its name matched as a whole, its station exactly).
std::string userListWithout(std::string_view text, std::string_view entry);

// Adds the user (`cUserName`) unless a user of that name is listed; creates the record on the
// first start after the schedule table was made.
void LOGINUSERNAME(tables::WorkArea& schedule, std::string_view station);
// Takes every copy of this station's entry of this user out of the list.
void LOGOUTUSERNAME(tables::WorkArea& schedule, std::string_view station);
// The list text (empty when there is no list record).
std::string activeUsersText(tables::WorkArea& schedule);

// The pause between two tries to lock the list record, in hundredths of a second (default: the
// thread sleeps). Tests count the tries through it.
std::function<void(int hundredths)>& userListPause();

// The list window: the users, refreshed whenever 5 seconds pass without an event, until the
// user closes it. Modal for the application; `owner` gets the focus back.
void DISPLAYACTIVEUSERS(tables::WorkArea& schedule, QWidget* owner = nullptr);

}  // namespace vt
