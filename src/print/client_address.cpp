#include "print/client_address.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>

#include "app/services.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "platform/mapi/desktop_mail.h"
#include "print/client_sheet.h"
#include "print/client_texts.h"
#include "print/sheet_cells.h"
#include "ui/common/file_helpers.h"
#include "ui/common/mail_program_notice.h"
#include "ui/common/sound_cues.h"

namespace vt {

namespace {

bool blank(std::string_view t) { return t.find_first_not_of(" \t\r\n") == std::string_view::npos; }

const std::string kCRLF = "\r\n";

std::string fullName(const ClientRecord& c) { return Trim(c.firstName) + Trim(" " + c.lastName); }

void clip(const ClientRecord& c) {
  QGuiApplication::clipboard()->setText(toQt(clientAddressBlock(c, settings())));
  DING();
}

}  // namespace

std::string clientAddressBlock(const ClientRecord& c, const Settings& s) {
  std::string block = fullName(c) + kCRLF;
  if (!blank(c.address1)) block += Trim(c.address1) + kCRLF;
  if (!blank(c.address2)) block += Trim(c.address2) + kCRLF;
  if (blank(c.city) && blank(c.state)) return block;
  const std::string zip = FORMATZIPCODE(c, s);
  if (blank(c.state) || s.lIsUnitedKingdom) return block + Trim(c.city) + "  " + zip;
  if (blank(c.city)) return block + Trim(c.state) + " " + zip + kCRLF;
  return block + Trim(c.city) + ", " + Trim(c.state) + " " + zip + kCRLF;
}

std::string clientMailLink(const std::string& address, std::string* refusal) { return mailLink(address, {}, refusal); }

std::string noEMailText(const ClientRecord& c) {
  return "No E-Mail Address on File for|" + boxLiteral(fullName(c)) + "!";
}

void CLIPADDRESS(std::string_view key) {
  if (std::optional<ClientRecord> c = slotClient(key, focusWindow())) clip(*c);
}

void CLIPADDRESS() {
  if (std::optional<ClientRecord> c = currentClientRecord()) clip(*c);
  else CLINK();
}

void SENDCLIENTMAIL(std::string_view key, QWidget* owner) {
  std::optional<ClientRecord> c = slotClient(key, owner);
  if (!c) return;
  if (blank(c->email) || settings().aEMailField.pictureSet) {
    ALERTBOX(owner, noEMailText(*c));
    return;
  }
  // The opener's verdict is waited for: with no mail program set up the user is told, and gets
  // the address to copy, instead of seeing nothing happen.
  std::string refusal;
  const std::string link = clientMailLink(c->email, &refusal);
  if (link.empty()) ALERTBOX(owner, refusal);
  else if (mapi::openMailLink(link) != mapi::kSuccess) noMailProgramNotice()(owner, AllTrim(c->email));
}

}  // namespace vt
