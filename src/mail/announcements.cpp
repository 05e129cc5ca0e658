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
#include "clients/client_names.h"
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
#include "platform/gui/keys.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "platform/tables/field_text.h"
#include "platform/tables/work_area.h"
#include "ui/common/busy_indicators.h"
#include "ui/common/notices.h"
#include "ui/common/progress_bar.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"

namespace vt {

namespace {

std::string quoted(const std::string& title) { return "\"" + title + "\""; }

// The file's text, or the alert and nothing.
std::optional<std::string> announcementText(const std::filesystem::path& file, QWidget* owner) {
  int error = 0;
  std::optional<std::string> text = readMailFile(file, &error);
  // A link, pipe or huge file is named as such; nothing is read through it.
  if (!text) ALERTBOX(owner, readWasRefused(error) ? unreadFileText(file, error) : std::string(kAnnouncementUnreadable));
  return text;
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
  const std::string title = announcementTitle(file->filename().string());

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
      CLICK();
      setForeground(test, clr::kDarkRed);
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      if (const auto content = announcementText(*file, &dialog)) {
        const std::string subject =
            "EMail Broadcast Test (" + QTime::currentTime().toString("hh:mm:ss").toStdString() + ")";
        SENDANEMAIL(testAddress, subject, *content);
      }
      mailPause(35);
      setForeground(test, clr::kDarkGray);
      DING();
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
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    const std::string subject = "News from " + s.Company_Name;
    BroadcastResult result;
    // Every client with an address the broadcast does not reach, with why.
    std::vector<std::string> notSent;
    std::vector<std::string> waiting;  // the clients of the block being filled
    if (const auto content = announcementText(*file, &dialog)) {
      const auto transmit = [&](const std::string& recipients, const char* caption) {
        setStaticText(text, caption);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        ++result.blocks;
        if (SENDANEMAIL(recipients, subject, *content)) {
          ++result.sent;
        } else {
          for (const std::string& who : waiting) notSent.push_back(who + ": not sent, the mail program did not take the message");
        }
        waiting.clear();
      };
      RecipientBlocks blocks(testAddress);
      for (clients.goTop(); !clients.eof(); clients.skip()) {
        const std::string email = tables::fieldText(clients, "EMail");
        const std::optional<std::string> address = usableMailAddress(email);
        if (!address && !AllTrim(email).empty())
          notSent.push_back(AllTrim(CLIENTNAME(clients)) + " <" + AllTrim(email) + ">: not sent, " + mailAddressFault(email));
        if (address) {
          ++result.recipients;
          waiting.push_back(AllTrim(CLIENTNAME(clients)) + " <" + *address + ">");
          if (const auto full = blocks.add(*address)) {
            transmit(*full, "Transmitting Block of 50 Recipients...");
            mailPause(500);
            setStaticText(text, broadcasting);
          }
          mailPause(2);
        }
        bar->increment();
      }
      if (const auto last = blocks.rest()) transmit(*last, "Transmitting Final Message...");
      mailPause(100);
      HOURGLASSCURSOR(&dialog, false);
      if (result.sent == result.blocks) {
        DING();
      } else {
        setForeground(text, clr::kDarkRed);
        setStaticText(text, std::to_string(result.sent) + " of " + std::to_string(result.blocks) + " Messages Sent");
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
  }
  dialog.hide();
  putBack();
}

}  // namespace vt
