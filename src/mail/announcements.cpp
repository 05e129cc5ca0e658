#include "mail/announcements.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTime>

#include <optional>

#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/settings_reader.h"
#include "app/settings_text.h"
#include "clients/client_names.h"
#include "core/codepage.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "mail/mail_system.h"
#include "mail/mail_text.h"
#include "mail/not_sent_list.h"
#include "mail/reminder_list.h"
#include "mail/reminder_text.h"
#include "platform/gui/colors.h"
#include "platform/gui/events.h"
#include "platform/gui/file_dialogs.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/input_dropped.h"
#include "platform/gui/keys.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "platform/smtp/mail_address.h"
#include "platform/tables/field_text.h"
#include "platform/tables/work_area.h"
#include "ui/common/busy_indicators.h"
#include "ui/common/mail_program_notice.h"
#include "ui/common/message_boxes.h"
#include "ui/common/notices.h"
#include "ui/common/progress_bar.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"

namespace vt {

namespace {

namespace fs = std::filesystem;

std::string quoted(const std::string& title) { return "\"" + title + "\""; }

bool isHtmlFile(const fs::path& file) { return Upper(file.extension().string()).rfind(".HTM", 0) == 0; }

// The file's text, or the alert and nothing.
std::optional<std::string> announcementText(const fs::path& file, QWidget* owner) {
  int error = 0;
  std::optional<std::string> text = readMailFile(file, &error);
  // A link, pipe or huge file is named as such; nothing is read through it.
  if (!text) ALERTBOX(owner, readWasRefused(error) ? unreadFileText(file, error) : std::string(kAnnouncementUnreadable));
  // A page nested deeper than any letter would hold the program while its text is made, and
  // every client's mail program after it.
  if (text && isHtmlFile(file) && htmlNestingDepth(*text, kHtmlNestingLimit) > kHtmlNestingLimit) {
    ALERTBOX(owner, kAnnouncementTooDeep);
    text.reset();
  }
  return text;
}

}  // namespace

std::string announcementRoute(bool smtp, const std::string& server, const std::string& clientLabel,
                              std::string_view font, int width) {
  const auto fits = [&](const std::string& text) { return CHECKTEXTSIZE(text, font, 1) <= width; };
  const std::string whole = smtp ? "By the Mail Server " + server + ", One Message to Each " + clientLabel
                                 : "Through Your Mail Program, " + clientLabel + "s as Blind Copies";
  if (fits(whole)) return whole;
  if (!smtp) return "Through Your Mail Program";
  // A long server name loses characters from its middle until the line fits.
  std::string name = server;
  std::string line = "By the Mail Server " + name;
  for (size_t keep = name.size(); !fits(line) && keep > 4; --keep) {
    name = server.substr(0, (keep + 1) / 2) + "..." + server.substr(server.size() - keep / 2);
    line = "By the Mail Server " + name;
  }
  return line;
}

namespace {

// The announcement as the mail server takes it, one message to each client over one connection:
// an HTML file as HTML with its plain text beside it, a text file as text, no copy to the office.
// The message files stand in the private mail folder while the broadcast runs.
class SmtpAnnouncement {
 public:
  SmtpAnnouncement(const std::string& content, bool html) : html_(html), text_(content) {
    if (!html_) return;
    const std::string folder = privateMailFolder();
    if (folder.empty()) return;
    htmlFile_ = fs::path(folder) / "Announcement.HTML";
    altFile_ = fs::path(folder) / "Announcement.Txt";
    if (!writePrivateMailFile(htmlFile_, content) || !writePrivateMailFile(altFile_, htmlPlainText(content)))
      htmlFile_.clear();
  }
  ~SmtpAnnouncement() {
    std::error_code ec;
    for (const fs::path& f : {htmlFile_, altFile_})
      if (!f.empty()) fs::remove(f, ec);
  }
  SmtpAnnouncement(const SmtpAnnouncement&) = delete;
  SmtpAnnouncement& operator=(const SmtpAnnouncement&) = delete;

  // Whether the message could be made (an HTML file needs the private folder).
  bool ready() const { return !html_ || !htmlFile_.empty(); }

  bool send(const std::string& address, const std::string& name, const std::string& subject) const {
    if (html_) {
      SmtpHtmlMail m;
      m.recipient = SMTP_ADDRESS(address);
      m.recipientName = name;
      m.subject = subject;
      m.htmlFile = htmlFile_.string();
      m.altTextFile = altFile_.string();
      m.ownConnection = false;
      return SMTP_SENDHTML(m);
    }
    SmtpTextMail m;
    m.recipient = SMTP_ADDRESS(address);
    m.recipientName = name;
    m.blindCopy = std::string(1, '\0');  // none: the office gets no copy of every message
    m.subject = subject;
    m.text = text_;
    m.ownConnection = false;
    return SMTP_SENDTEXT(m);
  }

 private:
  bool html_;
  std::string text_;
  fs::path htmlFile_;
  fs::path altFile_;
};

// The words of a block the desktop's mail program did not take.
std::string notHandedOverWords(int postCode) {
  return noMailProgramTook(postCode) ? "no mail program took the message"
                                     : "the mail program did not take the message (" + AllTrim(notifyErrorText(postCode)) + ")";
}

}  // namespace

void SENDEMAILANNOUNCEMENTS() {
  const Settings& s = settings();
  tables::WorkArea& clients = dataTables().select(kClientAlias);
  const uint32_t record = clients.recNo();
  QPointer<QWidget> focus = QApplication::focusWidget();
  QWidget* owner = QApplication::activeWindow();
  const auto putBack = [&] {
    if (record > 0 && record <= clients.recCount()) clients.goTo(record);
    if (focus) giveFocus(focus);
  };

  OpenFileRequest request;
  request.title = " Broadcast a Message to " + s.cClientLabel + "s";
  request.filters = {{"Hypertext Files", "*.HTM"}, {"Text Files", "*.TXT"}};
  // The dialog starts in the data folder's "Announcements" folder, made when the office has none
  // yet, so the files prepared for broadcasts have their place.
  request.folder = findFolderIn(runState().cDataPathName, "Announcements");
  if (request.folder.empty()) {
    const std::filesystem::path made = std::filesystem::path(runState().cDataPathName) / "Announcements";
    std::error_code ec;
    std::filesystem::create_directories(made, ec);
    request.folder = ec ? std::filesystem::path(runState().cDataPathName) : made;
  }
  const std::optional<std::filesystem::path> file = openFileDialog(owner, request);
  if (!file) return;
  if (!announcementText(*file, owner)) return;
  // The file's name is the file system's: shown as its letters, accents included.
  const std::string title = shownPath(announcementTitle(file->filename().string()));
  // Where the settings name a mail server the broadcast goes there; the desktop's mail program
  // takes it otherwise.
  const bool smtp = ISSMTP();
  const bool html = isHtmlFile(*file);

  const Size size{400, 140};
  Dialog dialog(owner, CENTERPOS(size, desktopSize()), size, "  Generate E\xFAMail Announcements");
  dialog.setObjectName("GenerateAnnouncements");
  dialog.setCloseBox(false);
  dialog.setMinimumSize(dialog.size());
  dialog.setMaximumSize(dialog.size());
  QWidget* area = dialog.drawingArea();
  const Size inner = layoutSize(area);
  QWidget* box = makeStatic(area, {20, 48}, {54, 58}, st::kGroupBox);
  makePictureStatic(box, {7, 5}, {40, 40}, st::kIcon, 1075);
  QWidget* text = makeStatic(area, {80, 55}, {inner.w - 95, 35}, st::kText,
                             "Ready to Broadcast " + quoted(title) + ".", st::kCenter | st::kVCenter | st::kWordBreak);
  text->setObjectName("oMessage");
  setFontName(text, "10.ArialBold");
  setForeground(text, clr::kDarkRed);
  const Size routeSize{inner.w - 40, 16};
  QWidget* route = makeStatic(area, {20, 37}, routeSize, st::kText,
                              announcementRoute(smtp, s.cSMTPServer, s.cClientLabel, "8.Arial", routeSize.w - 4),
                              st::kCenter | st::kVCenter);
  route->setObjectName("oRoute");
  setFontName(route, "8.Arial");
  setForeground(route, clr::kDarkBlue);
  QPushButton* send = makePushButton(area, {20, 8}, {80, 25}, "Send", [&] {
    CLICK();
    dialog.status = 1;
    if (dialog.loop()) dialog.loop()->wake();
  });
  send->setObjectName("oSendButton");
  QPushButton* cancel = makePushButton(area, {inner.w - 100, 8}, {80, 25}, "Cancel", [&] {
    CLICK();
    dialog.status = -1;
    if (dialog.loop()) dialog.loop()->wake();
  });
  cancel->setObjectName("oCancelButton");

  const std::string testAddress = s.cEMailTestAddress;
  QLabel* test = nullptr;
  if (!testAddress.empty()) {
    TextBoxStyle style;
    style.options = st::kCenter | st::kVCenter;
    style.foreground = clr::kDarkGray;
    style.helpLink = "Send a Test Message to " + quoted(testAddress);
    style.align = 1;
    style.leftButtonDown = [&] {
      // What the user does while the test goes is dropped, not acted on once it has gone.
      InputDropped quiet;
      CLICK();
      setForeground(test, clr::kDarkRed);
      keepWindowsDrawing();
      bool sent = false;
      int postCode = 0;
      if (const auto content = announcementText(*file, &dialog)) {
        const std::string subject =
            "EMail Broadcast Test (" + QTime::currentTime().toString("hh:mm:ss").toStdString() + ")";
        // The test goes where the broadcast goes.
        if (smtp) {
          const SmtpAnnouncement message(*content, html);
          sent = message.ready() && SMTP_CONNECT(html) && message.send(testAddress, testAddress, subject);
          SMTP_CLOSE();
        } else {
          sent = SENDANEMAIL(testAddress, subject, html ? htmlPlainText(*content) : *content, {}, &postCode);
        }
      }
      mailPause(35);
      setForeground(test, clr::kDarkGray);
      if (sent) {
        DING();
      } else {
        // The mail server's notice has said why; a hand-over that failed is said here.
        WHISTLE();
        if (!smtp && noMailProgramTook(postCode)) noMailProgramNotice()(&dialog, mail::splitMailAddress(testAddress).address);
        else if (!smtp) ALERTBOX(&dialog, "The Test Message Was Not Sent:|" + notHandedOverWords(postCode) + ".");
      }
    };
    test = TEXTBOX(area, inner.w / 2 - 50, 8, {-100, -25}, "Send Test E\xFAMail", style);
    test->setObjectName("oTestLabel");
  }

  dialog.onClose = [&] { dialog.status = -1; };
  dialog.show();
  dialog.activateWindow();
  AHEM();
  dialog.exec([&](AppEvent& e) {
    if (e.number == ev::kKeyboard && e.mp1 == key::kEsc) {
      dialog.status = -1;
      return;
    }
    EventLoop::handle(e);
  });

  if (dialog.status == 1) {
    // The broadcast waits on the mail server or the mail program: what the user does meanwhile is
    // dropped until its window has gone, not acted on afterwards.
    InputDropped quiet;
    // Cancel alone is heard: the broadcast ends once the message in flight is done.
    quiet.letThrough(cancel);
    const QMetaObject::Connection cancelling =
        QObject::connect(cancel, &QPushButton::clicked, [cancel] { cancel->setEnabled(false); });
    ModalWindow modal(&dialog);
    HOURGLASSCURSOR(&dialog, true);
    const std::string broadcasting = "Broadcasting " + quoted(title) + "...";
    setPosAndSize(text, {80, 75}, {currentSize(text).w, 20});
    setStaticText(text, broadcasting);
    auto* bar = new ProgressBar(area, &dialog, {100, 50}, {260, 17});
    bar->setObjectName("oProgress");
    bar->minimum(Value(1));
    bar->maximum(Value(double(clients.recCount())));
    bar->current(Value(1));
    bar->color = clr::kDarkBlue;
    bar->create();
    keepWindowsDrawing();

    const std::string subject = "News from " + s.Company_Name;
    BroadcastResult result;
    // Every client with an address the broadcast does not reach, with why.
    std::vector<std::string> notSent;
    std::vector<std::string> waiting;  // the clients of the block being filled
    // Once set, why nothing more is sent: every client after is listed with it.
    std::string stopped;
    if (const auto content = announcementText(*file, &dialog)) {
      std::optional<SmtpAnnouncement> overSmtp;
      if (smtp) {
        overSmtp.emplace(*content, html);
        SMTP_LIMITRUN(static_cast<int>(clients.recCount()));
        if (!overSmtp->ready()) stopped = "not sent, the message could not be written to a private file";
        else if (!SMTP_CONNECT(html)) stopped = "not sent, the mail server could not be reached: " + mailSystem().lastSendFailure();
      }
      const std::string handedOver = html ? htmlPlainText(*content) : *content;
      const auto transmit = [&](const std::string& recipients, const char* caption) {
        setStaticText(text, caption);
        keepWindowsDrawing();
        int postCode = 0;
        if (SENDANEMAIL(recipients, subject, handedOver, {}, &postCode)) {
          ++result.sent;
        } else {
          for (const std::string& who : waiting) notSent.push_back(who + ": not sent, " + notHandedOverWords(postCode));
          // Without a mail program no later block goes either.
          if (noMailProgramTook(postCode)) stopped = "not tried, no mail program took the messages before";
        }
        waiting.clear();
      };
      RecipientBlocks blocks(testAddress);
      int refusedInARow = 0;
      for (clients.goTop(); !clients.eof(); clients.skip()) {
        const std::string email = tables::fieldText(clients, "EMail");
        const std::optional<std::string> address = usableMailAddress(email);
        const std::string name = AllTrim(CLIENTNAME(clients));
        if (!address && !AllTrim(email).empty())
          notSent.push_back(name + " <" + AllTrim(email) + ">: not sent, " + mailAddressFault(email));
        if (address) {
          ++result.recipients;
          const std::string who = name + " <" + *address + ">";
          if (stopped.empty() && dialog.status == -1) {
            stopped = "not tried, the broadcast was cancelled";
            // The clients of a block not yet handed over get nothing either.
            for (const std::string& waiter : waiting) notSent.push_back(waiter + ": " + stopped);
            waiting.clear();
          }
          if (!stopped.empty()) {
            notSent.push_back(who + ": " + stopped);
          } else if (smtp) {
            ++result.blocks;
            if (overSmtp->send(*address, name, subject)) {
              ++result.sent;
              refusedInARow = 0;
            } else {
              const std::string words = mailSystem().lastSendFailure();
              const SendFailure kind = mailSystem().lastSendFailureKind();
              const bool clientsOwn = isClientsRefusal(kind);
              notSent.push_back(who + (clientsOwn                         ? ": not sent, refused: " + words
                                       : kind == SendFailure::Unconfirmed ? ": " + unconfirmedWords(words)
                                                                          : ": not sent, " + words));
              // A refused address or message is the client's; anything else stops the broadcast,
              // and so does a server that refuses everybody's.
              if (!clientsOwn) stopped = "not tried, sending stopped at the failure before";
              else if (kind == SendFailure::Refused && ++refusedInARow == kRefusalsInARow) stopped = refusalsInARowWords();
            }
          } else {
            waiting.push_back(who);
            if (const auto full = blocks.add(*address)) {
              ++result.blocks;
              transmit(*full, "Transmitting Block of 50 Recipients...");
              mailPause(500);
              setStaticText(text, broadcasting);
            }
          }
          mailPause(2);
        }
        bar->increment();
      }
      if (!smtp && stopped.empty()) {
        if (const auto last = blocks.rest()) {
          ++result.blocks;
          transmit(*last, "Transmitting Final Message...");
        }
      }
      if (smtp) SMTP_CLOSE();
      // What was meant to go, whether it went or not: one message a client, or a block of 50.
      const int planned = smtp ? result.recipients : (result.recipients + 49) / 50;
      mailPause(100);
      HOURGLASSCURSOR(&dialog, false);
      if (result.sent == planned) {
        DING();
      } else {
        setForeground(text, clr::kDarkRed);
        setStaticText(text, std::to_string(result.sent) + " of " + std::to_string(planned) + " Messages Sent");
        WHISTLE();
        mailPause(300);
      }
      if (!notSent.empty() && notSentViewer())
        notSentViewer()(&dialog, {"Announcement Not Sent",
                                  "These " + s.cClientLabel + "s Got No Announcement: Please Mail Them by Hand", notSent});
    } else {
      HOURGLASSCURSOR(&dialog, false);
    }
    bar->destroy();
    QObject::disconnect(cancelling);
  }
  dialog.hide();
  putBack();
}

}  // namespace vt
