#include "ui/common/mail_program_notice.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/services.h"
#include "core/codepage.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "platform/gui/resources.h"
#include "platform/smtp/mail_address.h"
#include "ui/common/sound_cues.h"

namespace vt {

std::string noMailProgramText() {
  return "No E-Mail Program Is Set Up on this Computer.\n"
         "Set one up in the desktop's settings, or copy the address below\n"
         "and write from the e-mail program you use.";
}

void showNoMailProgram(QWidget* owner, const std::string& address) {
  QDialog box(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  box.setObjectName("NoMailProgram");
  box.setWindowTitle("  No E-Mail Program");
  box.setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(&box);
  auto* top = new QHBoxLayout;
  auto* icon = new QLabel(&box);
  icon->setPixmap(picture(1004));
  top->addWidget(icon, 0, Qt::AlignTop);
  auto* text = new QLabel(toQt(noMailProgramText()), &box);
  text->setObjectName("oText");
  QFont font("Arial", 10);
  font.setBold(true);
  text->setFont(font);
  top->addWidget(text, 1);
  layout->addLayout(top);
  auto* field = new QLineEdit(toQt(address), &box);
  field->setObjectName("oAddress");
  field->setReadOnly(true);
  field->setMinimumWidth(360);
  layout->addWidget(field);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* copy = new QPushButton("Copy &Address", &box);
  copy->setObjectName("oCopyButton");
  auto* ok = new QPushButton("OK", &box);
  ok->setObjectName("oOkButton");
  ok->setDefault(true);
  buttons->addWidget(copy);
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  QObject::connect(copy, &QPushButton::clicked, &box, [&] {
    QGuiApplication::clipboard()->setText(field->text());
    DING();
  });
  QObject::connect(ok, &QPushButton::clicked, &box, [&] { box.accept(); });
  field->selectAll();
  field->setFocus();
  WHISTLE();
  box.exec();
}

std::function<void(QWidget*, const std::string&)>& noMailProgramNotice() {
  static std::function<void(QWidget*, const std::string&)> notice = showNoMailProgram;
  return notice;
}

std::string mailLink(const std::string& address, const std::string& query, std::string* refusal) {
  const std::string written = AllTrim(address);
  const mail::ServerAddress handed = mail::mailServerAddress(toUtf8(written), true);
  if (!handed.problem.empty()) {
    if (refusal) {
      // In the notice, libidn2's words alone: the address stands on a line of its own.
      const std::string why = mail::asciiDomain(toUtf8(written.substr(written.rfind('@') + 1))).problem;
      *refusal = "This E\xFAMail Address Cannot Be Used:|" + boxLiteral(written) +
                 "|Its Domain Is No Name the Domain Name System Can Hold|(" + boxLiteral(eitherToCodePage(why)) +
                 ").|Correct the Address First.";
    }
    return {};
  }
  const QByteArray encoded = QUrl::toPercentEncoding(QString::fromUtf8(handed.address.data(), qsizetype(handed.address.size())), "@");
  return "mailto:" + encoded.toStdString() + query;
}

}  // namespace vt
