#include "platform/mapi/desktop_mail.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/program_path.h"
#include "platform/smtp/mail_address.h"

extern char** environ;

namespace vt::mapi {

namespace {

std::atomic<bool> initialised{false};
std::atomic<bool> loggedOn{false};
std::atomic<int> handOverWaitMs{10000};

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// Runs the program with the arguments, waits for it to end (or hands it over to a reaper when it
// is still running after the wait) and returns its exit status; -1 when it could not start or
// ended on a signal, 0 when handed over.
int run(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(handOverWaitMs.load());
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) return -1;
    if (std::chrono::steady_clock::now() > end) {
      // The mail program keeps it: the message is with the user now.
      std::thread([pid] {
        int s = 0;
        waitpid(pid, &s, 0);
      }).detach();
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

Recipients parseRecipients(std::string_view text) {
  Recipients out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = mail::findUnquoted(text, ';', start);
    if (end == std::string_view::npos) end = text.size();
    std::string entry = mail::trimmed(text.substr(start, end - start));
    start = end + 1;
    if (entry.empty()) continue;
    bool blind = false;
    if (startsWithNoCase(entry, "BCC:")) {
      blind = true;
      entry = mail::trimmed(std::string_view(entry).substr(4));
      if (entry.empty()) continue;
    }
    const mail::MailAddress a = mail::splitMailAddress(entry);
    // The domain as a mail server is given it: the mail program sends to the one domain the
    // program's own mail would go to, whatever its own reading of the name.
    const mail::ServerAddress handed = mail::mailServerAddress(a.address, true);
    if (!mail::isPlainMailAddress(a.address) || mail::hasControlCharacter(a.name) || !handed.problem.empty()) {
      out.valid = false;
      continue;
    }
    (blind ? out.bcc : out.to).push_back(handed.address);
  }
  return out;
}

std::vector<std::string> xdgEmailArguments(const Recipients& recipients, const std::string& subject,
                                           const std::string& body, const std::string& attachment) {
  std::vector<std::string> args{"--utf8"};
  for (const std::string& b : recipients.bcc) args.insert(args.end(), {"--bcc", b});
  if (!subject.empty()) args.insert(args.end(), {"--subject", subject});
  if (!body.empty()) args.insert(args.end(), {"--body", body});
  if (!attachment.empty()) args.insert(args.end(), {"--attach", attachment});
  // An address may begin with "-": it goes after "--to" then, never where an option could stand.
  for (const std::string& to : recipients.to) {
    if (to.front() == '-') args.push_back("--to");
    args.push_back(to);
  }
  return args;
}

int mapiCodeForExit(int exitStatus) {
  switch (exitStatus) {
    case 0: return kSuccess;
    case 2: return kAttachmentNotFound;
    case 5: return kAttachmentOpenFailure;
    case 3: return kFailure;
    default: return -1;
  }
}

std::string findXdgEmail() { return findOnPath("xdg-email"); }

int openMailLink(const std::string& link) {
  if (mail::hasControlCharacter(link)) return kInvalidRecips;
  const std::string opener = findOnPath("xdg-open");
  if (opener.empty()) return kFailure;
  return run(opener, {link}) == 0 ? kSuccess : kFailure;
}

void setHandOverWaitMilliseconds(int ms) { handOverWaitMs = ms; }

int SocMapiIsInit() { return initialised ? 1 : 0; }

int SocMapiInit() {
  initialised = true;
  return kSuccess;
}

int SocMapiIsLoggedOn() { return loggedOn ? 1 : 0; }

int SocMapiLogon() {
  if (findXdgEmail().empty()) return kFailure;
  loggedOn = true;
  return kSuccess;
}

int SocMapiPostMail(const std::string& recipients, const std::string& subject, const std::string& text,
                    const std::string& attachment, int /*flags*/) {
  const Recipients r = parseRecipients(recipients);
  if (!r.valid || (r.to.empty() && r.bcc.empty())) return kInvalidRecips;
  if (mail::hasControlCharacter(attachment)) return kAttachmentNotFound;
  const std::string program = findXdgEmail();
  if (program.empty()) return kFailure;
  return mapiCodeForExit(run(program, xdgEmailArguments(r, subject, text, attachment)));
}

int SocMapiLogoff() {
  loggedOn = false;
  return kSuccess;
}

}  // namespace vt::mapi
