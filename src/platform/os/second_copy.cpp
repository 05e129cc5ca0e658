#include "platform/os/second_copy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <QCryptographicHash>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>

namespace vt {

namespace {

// A request longer than this is not ours: the peer is dropped without reading further.
constexpr qint64 kMaxRequest = 64;

// Whether the other end of a connected local socket runs as this process's user.
bool peerIsThisUser(qintptr descriptor) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return descriptor >= 0 &&
         ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == ::getuid();
}

// Whether `folder` is a folder (not a link) of this user that no one else may write.
bool isOwnFolder(const QString& folder, bool mustBePrivate) {
  struct stat st {};
  const QByteArray path = QFile::encodeName(folder);
  if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  return (st.st_mode & (mustBePrivate ? 077 : 022)) == 0;
}

// `folder` made when missing (mode 0700) and kept only when it is this user's private folder.
bool privateFolder(const QString& folder) {
  const QByteArray path = QFile::encodeName(folder);
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
  return isOwnFolder(folder, true);
}

}  // namespace

QString SecondCopyChannel::serverName(const QString& folder, const QString& programFile, unsigned userId,
                                      const QString& display) {
  const QString base = QFileInfo(programFile).fileName().toLower();
  // The same program file on the same display: another build or another display is not a copy.
  QString program = QFileInfo(programFile).canonicalFilePath();
  if (program.isEmpty()) program = QFileInfo(programFile).absoluteFilePath();
  const QByteArray key = QCryptographicHash::hash(
                             (program + QChar('\n') + display + QChar('\n') + QString::number(userId)).toUtf8(),
                             QCryptographicHash::Sha256)
                             .toHex()
                             .left(12);
  const QString name = QDir(folder).filePath(base.left(16) + "-" + QString::fromLatin1(key) + ".copy");
  // A socket address holds 107 bytes: in a deep folder the key alone names the socket.
  if (QFile::encodeName(name).size() < static_cast<qsizetype>(sizeof(sockaddr_un::sun_path))) return name;
  return QDir(folder).filePath(QString::fromLatin1(key.left(8)) + ".copy");
}

QString SecondCopyChannel::channelFolder(bool runtimeFolder) {
  // The session's runtime folder when it is this user's; else a private folder of the user's own
  // in the temporary folder, else in the user's cache folder. A folder another account could
  // write would let it take the name first.
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtimeFolder && !runtime.isEmpty() && isOwnFolder(runtime, false)) return runtime;
  const QString uid = QString::number(::getuid());
  if (const QString folder = QDir(QDir::tempPath()).filePath("vantrel-" + uid); privateFolder(folder)) return folder;
  QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
  if (cache.isEmpty() || !QDir::isAbsolutePath(cache)) cache = QDir::home().filePath(".cache");
  QDir().mkpath(cache);
  if (const QString folder = QDir(cache).filePath("vantrel-" + uid); privateFolder(folder)) return folder;
  return {};
}

QString SecondCopyChannel::serverNameForThisProcess() {
  QString program = QCoreApplication::applicationFilePath();
  if (program.isEmpty() && !QCoreApplication::arguments().isEmpty())
    program = QCoreApplication::arguments().front();
  QString display = qEnvironmentVariable("DISPLAY");
  if (const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY"); !wayland.isEmpty())
    display += "|" + wayland;
  // A runtime folder too deep even for the short name gives way to the private folder in the
  // temporary folder.
  for (bool runtime : {true, false}) {
    const QString folder = channelFolder(runtime);
    if (folder.isEmpty()) continue;
    const QString name = serverName(folder, program, static_cast<unsigned>(getuid()), display);
    if (QFile::encodeName(name).size() < static_cast<qsizetype>(sizeof(sockaddr_un::sun_path))) return name;
  }
  return {};
}

bool SecondCopyChannel::askToComeToFront(const QString& name, int timeoutMs) {
  if (name.isEmpty()) return false;
  QLocalSocket socket;
  socket.connectToServer(name, QIODevice::WriteOnly);
  if (!socket.waitForConnected(timeoutMs)) return false;
  // A listener of another account is no copy of ours: it hears nothing.
  if (!peerIsThisUser(socket.socketDescriptor())) {
    socket.abort();
    return false;
  }
  socket.write(kRaiseRequest);
  const bool sent = socket.waitForBytesWritten(timeoutMs);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
  return sent;
}

SecondCopyChannel::SecondCopyChannel(QObject* parent) : QObject(parent) {}

SecondCopyChannel::~SecondCopyChannel() = default;

QString SecondCopyChannel::name() const { return server_ ? server_->fullServerName() : QString(); }

SecondCopyChannel::Claim SecondCopyChannel::claim(const QString& name) {
  if (name.isEmpty()) return Claim::NoSocket;
  if (askToComeToFront(name)) return Claim::Second;
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name)) {
    // Someone holds the name: a copy that started at the same moment, or a dead copy's file.
    if (server_->serverError() == QAbstractSocket::AddressInUseError && askToComeToFront(name)) {
      server_.reset();
      return Claim::Second;
    }
    QLocalServer::removeServer(name);
    if (!server_->listen(name)) {
      server_.reset();
      return Claim::NoSocket;
    }
  }
  connect(server_.get(), &QLocalServer::newConnection, this, [this] { acceptConnection(); });
  return Claim::First;
}

void SecondCopyChannel::acceptConnection() {
  while (QLocalSocket* peer = server_->nextPendingConnection()) {
    if (!peerIsThisUser(peer->socketDescriptor())) {
      peer->abort();
      peer->deleteLater();
      continue;
    }
    QPointer<QLocalSocket> socket(peer);
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    connect(peer, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket) return;
      if (socket->bytesAvailable() > kMaxRequest) {
        socket->abort();
        return;
      }
      if (!socket->canReadLine()) return;
      const QByteArray line = socket->readLine(kMaxRequest);
      socket->disconnectFromServer();
      if (line == kRaiseRequest && comeToFront) comeToFront();
    });
    // A peer that never completes its request is dropped.
    QTimer::singleShot(2000, peer, [socket] {
      if (socket) socket->abort();
    });
  }
}

}  // namespace vt
