#pragma once
// The About box (the product's picture and names, the data folder's mode, the office's name, the
// maker's credit, the web site) and the author window its credit opens.

#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace vt::admin {

// The quick-update send and apply of the maintenance windows, opened over the About box (which
// stays open behind them). Empty: the keys do nothing.
struct QuickUpdateHooks {
  std::function<void(QWidget* parent)> send;
  std::function<void(QWidget* parent)> apply;
};
QuickUpdateHooks& quickUpdateHooks();

// The mode line: " Novell Mode ", " Local Mode " or " Shared Mode " between two separator bytes.
std::string aboutModeLine(bool novell, bool localMode);

// The office name as the box shows it (its "&" doubled, as the width is measured): whole when it
// fits; otherwise cut at the first length from 20 on whose width plus 40 exceeds `room`, to one
// character less, less trailing blanks, with "..." after it.
std::string fitOfficeName(std::string_view companyName, const std::function<int(std::string_view)>& widthOf,
                          int room = 250);

// The maker's credit: two lines (a line break between them), the second ending in the year.
std::string makersCredit(int year);

// Shows the About box, modal, and returns when it is closed.
void ABOUTBOX();
// Shows the author window owned by `parent`, modal, and returns when it is closed.
void SHOWAUTHOR(QWidget* parent);

}  // namespace vt::admin
