#include "platform/os/shell_open.h"

#include <QProcess>
#include <QStringList>
#include <memory>
#include <utility>

#include "core/program_path.h"

namespace vt {

namespace {

// The opener by its full path: started by its bare name it would be looked for in the working
// folder, the shared data folder, wherever PATH holds a relative entry.
QString openerProgram() { return QString::fromStdString(findOnPath("xdg-open")); }

}  // namespace

bool openWithDesktop(const QString& target) {
  const QString program = openerProgram();
  if (target.isEmpty() || program.isEmpty()) return false;
  return QProcess::startDetached(program, QStringList{target});
}

void openWithDesktop(const QString& target, std::function<void()> failed) {
  const QString program = openerProgram();
  auto* opener = new QProcess;
  opener->setProgram(program);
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
  if (target.isEmpty() || program.isEmpty()) {
    delete opener;
    fail();
    return;
  }
  opener->start();
}

}  // namespace vt
