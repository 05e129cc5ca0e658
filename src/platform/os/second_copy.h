#pragma once
// The second-copy channel: one copy of the program per user, program file and display. The first
// copy listens on a local socket named after the program file, the user and the display, in a
// folder only the user can write; a later start connects, asks the first copy to come to the
// front and ends. Both ends check that the other runs as the same user (the socket is the owner's
// alone, too), and the listening copy acts on nothing but the one request it knows, so a stray
// peer cannot make it do anything, nor hear the request.
//
// A socket file left behind by a copy that crashed is found dead (nobody accepts) and replaced.
//
// The socket is a plain local (Unix) stream socket watched by the event loop, so a start needs
// nothing of Qt Network.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace vt {

class SecondCopyChannel : public QObject {
 public:
  // The request a second copy sends, a line of its own.
  static constexpr const char* kRaiseRequest = "raise\n";

  // The socket's name for a program file, a user and a display: a path in `folder` holding the
  // file's name without its folder, lower-cased (at most 16 characters), and a key of the file's
  // full path, the display and the user id (the key alone where the folder is too deep for more
  // in a socket address).
  static QString serverName(const QString& folder, const QString& programFile, unsigned userId,
                            const QString& display);
  // The folder of this user's channel: $XDG_RUNTIME_DIR when it is the user's (and
  // `runtimeFolder` allows it), else a private (0700) folder of the user's own, made when missing,
  // in the temporary or the cache folder. Empty when there is none.
  static QString channelFolder(bool runtimeFolder = true);
  // The name for this process: the channel folder, the program file, the real user id, the
  // display ($DISPLAY, $WAYLAND_DISPLAY). Empty when there is no folder whose path leaves room
  // for the socket's name.
  static QString serverNameForThisProcess();

  // Sends the request to a copy listening on `name`; true when one accepted it within the time.
  static bool askToComeToFront(const QString& name, int timeoutMs = 1000);

  explicit SecondCopyChannel(QObject* parent = nullptr);
  ~SecondCopyChannel() override;

  enum class Claim {
    First,     // this copy listens now
    Second,    // another copy listens and has been asked to come to the front
    NoSocket,  // the socket could not be made (the start goes on unguarded)
  };
  // Tries to become the first copy, listening on `name`.
  Claim claim(const QString& name);
  QString name() const;

  // Called on the GUI thread for every well-formed request.
  std::function<void()> comeToFront;

 private:
  bool listen(const QString& name, bool* inUse);
  void acceptConnection();
  void closeListener();
  int listener_ = -1;
  QString name_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace vt
