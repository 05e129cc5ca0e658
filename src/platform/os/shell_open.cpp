#include "platform/os/shell_open.h"

#include <QProcess>
#include <QStringList>
#include <memory>
#include <utility>

namespace vt {

bool openWithDesktop(const QString& target) {
  if (target.isEmpty()) return false;
  return QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{target});
}

void openWithDesktop(const QString& target, std::function<void()> failed) {
  auto* opener = new QProcess;
  opener->setProgram(QStringLiteral("xdg-open"));
  opener->setArguments({target});
  opener->setStandardOutputFile(QProcess::nullDevice());
  opener->setStandardErrorFile(QProcess::nullDevice());
  // Either signal may come first, and a process that cannot start reports only the error.
  auto report = std::make_shared<std::function<void()>>(std::move(failed));
  auto fail = [report] {
    if (*report) std::exchange(*report, {})();
  };
  QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, fail](QProcess::ProcessError e) {
    if (e != QProcess::FailedToStart) return;
    fail();
    opener->deleteLater();
  });
  QObject::connect(opener, &QProcess::finished, opener, [opener, fail](int code, QProcess::ExitStatus status) {
    if (code != 0 || status != QProcess::NormalExit) fail();
    opener->deleteLater();
  });
  if (target.isEmpty()) {
    delete opener;
    fail();
    return;
  }
  opener->start();
}

}  // namespace vt
