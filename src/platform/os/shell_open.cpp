#include "platform/os/shell_open.h"

#include <QProcess>
#include <QStringList>

namespace vt {

bool openWithDesktop(const QString& target) {
  if (target.isEmpty()) return false;
  return QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{target});
}

}  // namespace vt
