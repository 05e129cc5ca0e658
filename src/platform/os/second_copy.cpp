#include "platform/os/second_copy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <QCryptographicHash>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace vt {

namespace {

// A request longer than this is not ours: the peer is dropped without reading further.
constexpr qint64 kMaxRequest = 64;

// Whether the other end of a connected local socket runs as this process's user.
bool peerIsThisUser(int descriptor) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return descriptor >= 0 && ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == ::getuid();
}

// The socket address of `name`; false when the name does not fit.
bool addressOf(const QString& name, sockaddr_un& address) {
  const QByteArray path = QFile::encodeName(name);
  address = {};
  address.sun_family = AF_UNIX;
  if (path.isEmpty() || path.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
  std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
  return true;
}

int newSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

// Waits until `fd` is ready for `events` or the time is up.
bool waitReady(int fd, short events, std::chrono::steady_clock::time_point until) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, static_cast<int>(left.count()));
    if (n > 0) return (p.revents & events) != 0;
    if (n < 0 && errno != EINTR) return false;
  }
}

// One peer of the listening copy: the request read as it comes, the peer dropped after its line,
// after more than a request's length, or after two seconds.
class Peer : public QObject {
 public:
  Peer(int fd, std::function<void(const QByteArray&)> heard, QObject* parent)
      : QObject(parent), fd_(fd), heard_(std::move(heard)), notifier_(fd, QSocketNotifier::Read, this) {
    connect(&notifier_, &QSocketNotifier::activated, this, [this] { readSome(); });
    QTimer::singleShot(2000, this, [this] { drop(); });
  }
  ~Peer() override { ::close(fd_); }

 private:
  void readSome() {
    char chunk[kMaxRequest + 1];
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) return drop();
    request_.append(chunk, n);
    if (request_.size() > kMaxRequest) return drop();
    const qsizetype end = request_.indexOf('\n');
    if (end < 0) return;
    const QByteArray line = request_.left(end + 1);
    drop();
    heard_(line);
  }
  void drop() {
    notifier_.setEnabled(false);
    deleteLater();
  }

  int fd_;
  std::function<void(const QByteArray&)> heard_;
  QSocketNotifier notifier_;
  QByteArray request_;
};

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
  sockaddr_un address{};
  if (!addressOf(name, address)) return false;
  const int fd = newSocket();
  if (fd < 0) return false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool connected = false;
  for (;;) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      connected = true;
      break;
    }
    // A listener whose queue is full is busy, not gone: try again while there is time.
    if (errno == EINTR) continue;
    if (errno != EAGAIN || std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A listener of another account is no copy of ours: it hears nothing.
  bool sent = connected && peerIsThisUser(fd);
  const char* data = kRaiseRequest;
  size_t left = sent ? std::strlen(kRaiseRequest) : 0;
  while (left > 0) {
    const ssize_t n = ::send(fd, data, left, MSG_NOSIGNAL);
    if (n > 0) {
      data += n;
      left -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN && waitReady(fd, POLLOUT, until)) {
      continue;
    } else {
      sent = false;
      break;
    }
  }
  ::close(fd);
  return sent;
}

SecondCopyChannel::SecondCopyChannel(QObject* parent) : QObject(parent) {}

SecondCopyChannel::~SecondCopyChannel() { closeListener(); }

QString SecondCopyChannel::name() const { return listener_ >= 0 ? name_ : QString(); }

bool SecondCopyChannel::listen(const QString& name, bool* inUse) {
  *inUse = false;
  sockaddr_un address{};
  if (!addressOf(name, address)) return false;
  const int fd = newSocket();
  if (fd < 0) return false;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    *inUse = errno == EADDRINUSE;
    ::close(fd);
    return false;
  }
  // Only this user may connect (the folder is the user's own as well, and each peer is checked).
  ::chmod(address.sun_path, 0600);
  if (::listen(fd, 16) != 0) {
    ::unlink(address.sun_path);
    ::close(fd);
    return false;
  }
  listener_ = fd;
  name_ = name;
  notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { acceptConnection(); });
  return true;
}

void SecondCopyChannel::closeListener() {
  if (listener_ < 0) return;
  notifier_.reset();
  ::close(listener_);
  listener_ = -1;
  ::unlink(QFile::encodeName(name_).constData());
}

SecondCopyChannel::Claim SecondCopyChannel::claim(const QString& name) {
  if (name.isEmpty()) return Claim::NoSocket;
  if (askToComeToFront(name)) return Claim::Second;
  closeListener();
  bool inUse = false;
  if (!listen(name, &inUse)) {
    // Someone holds the name: a copy that started at the same moment, or a dead copy's file.
    if (inUse && askToComeToFront(name)) return Claim::Second;
    ::unlink(QFile::encodeName(name).constData());
    if (!listen(name, &inUse)) return Claim::NoSocket;
  }
  return Claim::First;
}

void SecondCopyChannel::acceptConnection() {
  for (;;) {
    const int peer = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (peer < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (!peerIsThisUser(peer)) {
      ::close(peer);
      continue;
    }
    QPointer<SecondCopyChannel> self(this);
    new Peer(peer, [self](const QByteArray& line) {
      if (self && line == kRaiseRequest && self->comeToFront) self->comeToFront();
    }, this);
  }
}

}  // namespace vt
