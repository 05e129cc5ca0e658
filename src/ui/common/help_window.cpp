#include "ui/common/help_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "core/qt_text.h"
#include "platform/gui/resources.h"
#include "platform/os/shell_open.h"

namespace vt {

namespace {

std::filesystem::path& chosenFolder() {
  static std::filesystem::path folder;
  return folder;
}

QPointer<QWidget>& openWindow() {
  static QPointer<QWidget> window;
  return window;
}

}  // namespace

std::filesystem::path helpFolder() {
  if (!chosenFolder().empty()) return chosenFolder();
  return std::filesystem::path(pathFromQt(QCoreApplication::applicationDirPath())) / "help";
}

void setHelpFolder(std::filesystem::path folder) { chosenFolder() = std::move(folder); }

QWidget* helpWindow() { return openWindow().data(); }

void showHelpWindow(const std::string& title, const std::string& page) {
  QPointer<QWidget>& window = openWindow();
  QTextBrowser* browser = nullptr;
  if (!window) {
    window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("oHelpWindow"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowIcon(QIcon(picture(1001)));
    window->resize(640, 560);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    browser = new QTextBrowser(window);
    browser->setObjectName(QStringLiteral("oHelpText"));
    browser->setOpenLinks(true);
    // Links to other help pages stay in the window; a web address goes to the browser.
    browser->setOpenExternalLinks(true);
    layout->addWidget(browser);
    // Esc closes the help as it closes the program's other windows.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), window, nullptr, nullptr, Qt::WindowShortcut);
    QObject::connect(esc, &QShortcut::activated, window.data(), &QWidget::close);
  } else {
    browser = window->findChild<QTextBrowser*>(QStringLiteral("oHelpText"));
  }
  window->setWindowTitle(toQt(title + " Help"));
  const std::filesystem::path file = helpFolder() / page;
  if (std::filesystem::is_regular_file(file)) {
    browser->setSearchPaths({QString::fromStdString(helpFolder().string())});
    browser->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
  } else {
    browser->setHtml(QStringLiteral("<p>The help page %1 is not installed in %2.</p>")
                         .arg(QString::fromStdString(page).toHtmlEscaped(),
                              QString::fromStdString(helpFolder().string()).toHtmlEscaped()));
  }
  window->show();
  window->raise();
  window->activateWindow();
}

void showHelpPage(const std::string& title, const std::string& page) {
  const std::filesystem::path file = helpFolder() / page;
  // Without a browser the opener would only try names for seconds before giving up.
  if (!std::filesystem::is_regular_file(file) || !webBrowserAvailable()) {
    showHelpWindow(title, page);
    return;
  }
  openWithDesktop(QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(),
                  [title, page] { showHelpWindow(title, page); });
}

}  // namespace vt
