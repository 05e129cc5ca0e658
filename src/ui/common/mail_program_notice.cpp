#include "ui/common/mail_program_notice.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/qt_text.h"
#include "platform/gui/resources.h"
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

}  // namespace vt
