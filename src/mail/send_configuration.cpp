#include "mail/send_configuration.h"

#include <QLabel>
#include <QPointer>

#include <filesystem>
#include <optional>

#include "app/branding.h"
#include "app/configure.h"
#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/settings_reader.h"
#include "app/settings_text.h"
#include "core/xstring.h"
#include "mail/mail_system.h"
#include "mail/mail_text.h"
#include "mail/reminder_text.h"
#include "core/codepage.h"
#include "platform/smtp/mail_address.h"
#include "platform/gui/input_dropped.h"
#include "platform/gui/widgets.h"
#include "ui/common/memo_commands.h"
#include "ui/common/notices.h"
#include "ui/common/sound_cues.h"
#include "ui/fields/picture_format.h"

namespace vt {

namespace {

constexpr const char* kEmphasisOpen = "<font SIZE=\"3\" COLOR=\"#0000CC\" face=\"Arial\"><b>";
constexpr const char* kEmphasisClose = "</b></font><br>";

// The masked copy of the settings file in the private folder; its path even when the settings
// file is missing (the transport then reports the missing attachment). Nothing, after the alert,
// when a link, pipe or huge file stands under the settings file's name: another account's file
// never goes out as the office's settings.
std::optional<std::filesystem::path> maskedSettingsCopy(const std::filesystem::path& folder) {
  const std::filesystem::path copy = folder / kSettingsFileName;
  std::error_code ec;
  std::filesystem::remove(copy, ec);
  const FolderFileText original = readFolderFile(runState().cDataPathName, kSettingsFileName);
  if (original.refused()) {
    ALERTBOX(nullptr, unreadFileText(original.file, original.error));
    return std::nullopt;
  }
  if (!original.present()) return copy;
  if (original.error != 0 || !writePrivateMailFile(copy, maskSettingsSecrets(original.text)))
    std::filesystem::remove(copy, ec);
  return copy;
}

}  // namespace

std::string configurationNote(std::string_view companyName, const std::vector<std::string>& companyAddress,
                              std::string_view companyPhone, std::string_view phonePicture) {
  std::string note = "<html><body><hr>";
  // The office's own texts are text, not markup: "Smith & Jones" or a "<" stays as typed.
  note += "<br><br>Name= " + std::string(kEmphasisOpen) + htmlEscaped(companyName) + kEmphasisClose;
  if (!companyAddress.empty())
    note += "Location= " + std::string(kEmphasisOpen) + htmlEscaped(companyAddress.back()) + kEmphasisClose;
  note += "Telephone= " + std::string(kEmphasisOpen) + htmlEscaped(formatText(companyPhone, phonePicture)) + kEmphasisClose;
  note += "<br><br>";
  return note;
}

std::string supportAddressFault(std::string_view support) {
  if (support.empty()) return std::string("no support address is set (a \"SystemEMail=\" line of ") + kBrandingFileName + " names it)";
  if (!mail::isPlainMailAddress(support)) return "the support address \"" + shownPath(support) + "\" is not a plain mail address";
  return {};
}

void SENDCONFIGURATION(QWidget* window) {
  const Settings& s = settings();
  const bool smtp = ISSMTP();
  const std::string support = AllTrim(branding().System_EMail);
  // The mail server is not even logged in to for a message that has nowhere to go.
  if (const std::string fault = supportAddressFault(support); smtp && !fault.empty()) {
    mailNotice(smtpSendFailureText(std::string(kSupportDisplayName), fault));
    return;
  }
  const std::filesystem::path folder = privateMailFolder();
  // The files of the message never go to a folder other users can enter.
  if (folder.empty()) {
    ERRORMESSAGE("Could Not Make a Private Folder for the Message!");
    return;
  }
  const std::optional<std::filesystem::path> masked = maskedSettingsCopy(folder);
  if (!masked) return;
  const std::filesystem::path& attachment = *masked;

  QPointer<QWidget> panel = footNoticePanel(window, "SendConfigurationPanel");
  QLabel* label = footNoticeText(panel, "Packaging Message to Support", 9);
  auto removePanel = [&] {
    if (panel) delete panel.data();
  };
  // The mail waits on the server or the mail program: what the user does meanwhile is dropped
  // until the notice has gone, not acted on afterwards.
  std::optional<InputDropped> quiet(std::in_place);

  if (smtp) {
    SMTP_CONNECT(true);  // a failed connection shows again as the refused message
  } else if (SocMapiIsLoggedOn() == 0) {
    const int logon = SocMapiLogon();
    if (logon != 0) {
      quiet.reset();
      NOTIFYERROR(logon);
      removePanel();
      mailCheckDataPath();
      return;
    }
  }

  const std::string note = configurationNote(s.Company_Name, s.aCompany_Address, s.Company_Phone, s.aPhonePicture[0]);
  const std::filesystem::path htmlFile = folder / "eReminder.HTML";
  int result = 0;
  if (smtp && s.lUseHTMLEMail) {
    writePrivateMailFile(htmlFile, mailText(note));
    SmtpHtmlMail m;
    m.recipient = SMTP_ADDRESS(support);
    m.subject = kConfigurationSubject;
    m.htmlFile = htmlFile.string();
    m.attachment = attachment.string();
    m.ownConnection = false;
    result = SMTP_SENDHTML(m) ? 0 : -1;
  } else if (smtp) {
    SmtpTextMail m;
    m.recipient = SMTP_ADDRESS(support);
    m.subject = kConfigurationSubject;
    m.text = note;
    m.attachment = attachment.string();
    m.ownConnection = false;
    result = SMTP_SENDTEXT(m) ? 0 : -1;
  } else {
    result = SocMapiPostMail(support, kConfigurationSubject, note, attachment.string(), 0);
  }

  if (result == 0) {
    label->hide();
    footNoticeText(panel, "Your Configuration has been Sent!", 12);
    DING();
    mailPause(300);
  } else if (!smtp) {
    quiet.reset();
    NOTIFYERROR(result);
  }
  removePanel();
  quiet.reset();

  if (smtp) {
    SMTP_CLOSE();
    std::error_code ec;
    std::filesystem::remove(htmlFile, ec);
    std::filesystem::remove(attachment, ec);
  } else {
    SocMapiLogoff();
  }
  mailCheckDataPath();
}

void installMailServices() {
  sendConfigurationHook() = [](QWidget* window) { SENDCONFIGURATION(window); };
  installMailingOperations();
}

}  // namespace vt
