#include "smtp_peer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "run_command.h"

extern char** environ;

namespace vt::test {

namespace {

using Clock = std::chrono::steady_clock;

// Polls a condition until it holds or the time is up.
template <class F>
bool waitUntil(F condition, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

}  // namespace

bool SmtpPeer::canMakeCertificate() {
  int status = -1;
  runCommand("command -v openssl >/dev/null 2>&1", &status);
  return status == 0;
}

SmtpPeer::SmtpPeer(Options options) {
  std::vector<std::string> args{"/usr/bin/python3", (sourceDir() / "tests/support/smtp_peer.py").string(),
                                "--dir", folder_.path().string(), "--lifetime", "600"};
  if (options.tls) {
    int status = -1;
    runCommand("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
               " -addext subjectAltName=IP:127.0.0.1 -keyout " + quoted(folder_.file("key.pem").string()) +
               " -out " + quoted(certificate().string()) + " >/dev/null 2>&1", &status);
    if (status != 0) return;
    args.insert(args.end(), {"--cert", certificate().string(), "--key", folder_.file("key.pem").string()});
  }
  if (!options.login.empty()) args.insert(args.end(), {"--login", options.login, "--password", options.password});
  for (const auto& m : options.excludeMechanisms) args.insert(args.end(), {"--exclude-mechanism", m});
  for (const auto& r : options.rejectRecipients) args.insert(args.end(), {"--reject-rcpt", r});
  for (const auto& l : options.refusalLines) args.insert(args.end(), {"--refusal-line", l});
  if (options.smtpUtf8) args.push_back("--smtputf8");
  for (const auto& r : options.deferRecipients) args.insert(args.end(), {"--defer-rcpt", r});
  if (options.rejectMessage > 0) args.insert(args.end(), {"--reject-message", std::to_string(options.rejectMessage)});
  if (options.dropMessage > 0) args.insert(args.end(), {"--drop-message", std::to_string(options.dropMessage)});
  for (const auto& r : options.rejectDataFor) args.insert(args.end(), {"--reject-data", r});
  if (options.slowSeconds > 0) args.insert(args.end(), {"--slow", std::to_string(options.slowSeconds)});
  if (options.replyDelaySeconds > 0) args.insert(args.end(), {"--reply-delay", std::to_string(options.replyDelaySeconds)});
  if (options.dataDelaySeconds > 0) args.insert(args.end(), {"--data-delay", std::to_string(options.dataDelaySeconds)});
  if (options.keptDelaySeconds > 0) args.insert(args.end(), {"--kept-delay", std::to_string(options.keptDelaySeconds)});
  if (options.lineDelaySeconds > 0) args.insert(args.end(), {"--line-delay", std::to_string(options.lineDelaySeconds)});
  if (options.delayedLines > 0) args.insert(args.end(), {"--delayed-lines", std::to_string(options.delayedLines)});
  if (options.stallTls) args.push_back("--stall-tls");
  if (options.noiseSeconds > 0)
    args.insert(args.end(), {"--noise", std::to_string(options.noiseSeconds), "--noise-at", options.noiseAt});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    pid_ = -1;
    return;
  }
  const auto portFile = folder_.file("port");
  const bool up = waitUntil(
      [&] {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
          pid_ = -1;
          return true;  // it ended: give up
        }
        return std::filesystem::exists(portFile);
      },
      30000);
  if (up && pid_ > 0) port_ = std::stoi(ScratchFolder::read(portFile));
}

SmtpPeer::~SmtpPeer() { stop(); }

void SmtpPeer::stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    if (!waitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 10000)) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  pid_ = -1;
  port_ = 0;
}

std::vector<SmtpPeer::Received> SmtpPeer::messages() const {
  std::vector<Received> out;
  for (int n = 1;; ++n) {
    char stem[32];
    std::snprintf(stem, sizeof stem, "msg-%03d", n);
    const auto env = folder_.file(std::string(stem) + ".env");
    if (!std::filesystem::exists(env)) break;
    Received r;
    std::ifstream in(env);
    std::string line;
    while (std::getline(in, line)) {
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = line.substr(0, eq);
      const std::string value = line.substr(eq + 1);
      if (key == "peer") r.peer = value;
      else if (key == "from") r.from = value;
      else if (key == "rcpt") r.recipients.push_back(value);
      else if (key == "tls") r.tls = value == "1";
      else if (key == "auth") r.authLogin = value;
    }
    r.file = folder_.file(std::string(stem) + ".eml");
    r.data = ScratchFolder::read(r.file);
    out.push_back(std::move(r));
  }
  return out;
}

bool SmtpPeer::waitForMessages(size_t n, int timeoutMs) const {
  return waitUntil([&] { return messages().size() >= n; }, timeoutMs);
}

std::string SmtpPeer::wire() const { return ScratchFolder::read(folder_.file("wire.log")); }

std::string SmtpPeer::authLog() const { return ScratchFolder::read(folder_.file("auth.log")); }

size_t SmtpPeer::connections() const {
  const std::string log = ScratchFolder::read(folder_.file("connections.log"));
  return static_cast<size_t>(std::count(log.begin(), log.end(), '\n'));
}

std::string mailSummary(const std::filesystem::path& file) {
  return runCommand("/usr/bin/python3 " + quoted((sourceDir() / "tests/support/mail_summary.py").string()) +
                    " " + quoted(file.string()));
}

}  // namespace vt::test
