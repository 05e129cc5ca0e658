#include "platform/os/second_copy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <unistd.h>

namespace vt {

namespace {

// A request longer than this is not ours: the peer is dropped without reading further.
constexpr qint64 kMaxRequest = 64;

}  // namespace

QString SecondCopyChannel::serverName(const QString& folder, const QString& programFile, unsigned userId) {
  const QString base = QFileInfo(programFile).fileName().toLower();
  return QDir(folder).filePath(base + "-" + QString::number(userId) + ".copy");
}

QString SecondCopyChannel::serverNameForThisProcess() {
  QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::tempPath();
  QString program = QCoreApplication::applicationFilePath();
  if (program.isEmpty() && !QCoreApplication::arguments().isEmpty())
    program = QCoreApplication::arguments().front();
  return serverName(folder, program, static_cast<unsigned>(getuid()));
}

bool SecondCopyChannel::askToComeToFront(const QString& name, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(name, QIODevice::WriteOnly);
  if (!socket.waitForConnected(timeoutMs)) return false;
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
