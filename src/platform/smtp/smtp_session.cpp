#include "platform/smtp/smtp_session.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cerrno>
#include <cstring>
#include <strings.h>
#include <type_traits>
#include <utility>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

#include "core/codepage.h"
#include "core/opened_library.h"

namespace vt::mail {

namespace {

// libcurl is loaded when a session or its words are first needed, not with the program: it
// brings some twenty libraries of its own (TLS, Kerberos, LDAP, SSH ...), which every start that
// sends no mail would load for nothing.
struct Curl {
  CURLcode (*globalInit)(long) = nullptr;
  CURL* (*easyInit)() = nullptr;
  CURLcode (*setopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*perform)(CURL*) = nullptr;
  void (*cleanup)(CURL*) = nullptr;
  CURLcode (*getinfo)(CURL*, CURLINFO, ...) = nullptr;
  const char* (*strerror)(CURLcode) = nullptr;
  curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
  void (*slistFreeAll)(curl_slist*) = nullptr;
  bool loaded = false;
};

const Curl& curl() {
  static const Curl library = [] {
    static OpenedLibrary lib("libcurl.so.4");
    Curl c;
    lib.find(c.globalInit, "curl_global_init");
    lib.find(c.easyInit, "curl_easy_init");
    lib.find(c.setopt, "curl_easy_setopt");
    lib.find(c.perform, "curl_easy_perform");
    lib.find(c.cleanup, "curl_easy_cleanup");
    lib.find(c.getinfo, "curl_easy_getinfo");
    lib.find(c.strerror, "curl_easy_strerror");
    lib.find(c.slistAppend, "curl_slist_append");
    lib.find(c.slistFreeAll, "curl_slist_free_all");
    c.loaded = lib.loaded();
    return c;
  }();
  return library;
}

// A new handle; none when libcurl cannot be loaded or set up.
CURL* easyInit() {
  static const bool initialised = curl().loaded && curl().globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return initialised ? curl().easyInit() : nullptr;
}

CURL* handle(void* p) { return static_cast<CURL*>(p); }

struct Upload {
  const std::string* data;
  size_t offset = 0;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* user) {
  auto* up = static_cast<Upload*>(user);
  const size_t n = std::min(size * count, up->data->size() - up->offset);
  std::memcpy(buffer, up->data->data() + up->offset, n);
  up->offset += n;
  return n;
}

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

int traceCallback(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  auto* session = static_cast<SmtpSession*>(user);
  const std::string_view text(data, size);
  switch (type) {
    case CURLINFO_TEXT: session->logLine('*', text); break;
    case CURLINFO_HEADER_IN:
      session->noteReply(text);
      session->logLine('<', text);
      break;
    case CURLINFO_HEADER_OUT:
      session->noteCommand(text);
      session->logLine('>', text);
      break;
    default: break;  // message bodies and TLS records are not logged
  }
  return 0;
}

// Called at least once a second while an exchange runs.
int progressCallback(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded) {
  return static_cast<SmtpSession*>(user)->stillWaiting(uploaded, uploadTotal) ? 0 : 1;
}

std::string stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
  return buffer;
}

std::string randomHex(size_t n) {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) out += hex[generator() & 15];
  return out;
}

// The commands a client sends; anything else in the command direction is a line of an exchange
// under way (the credentials of AUTH).
bool startsWithVerb(std::string_view line) {
  static constexpr std::string_view kVerbs[] = {"EHLO", "HELO", "STARTTLS", "AUTH", "MAIL", "RCPT",
                                                "DATA", "RSET", "NOOP", "QUIT", "VRFY"};
  for (std::string_view verb : kVerbs)
    if (line.size() >= verb.size() && strncasecmp(line.data(), verb.data(), verb.size()) == 0 &&
        (line.size() == verb.size() || line[verb.size()] == ' '))
      return true;
  return false;
}

std::string upperWord(std::string_view word) {
  std::string out(word);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool startsWithThreeDigits(std::string_view line) {
  return line.size() >= 3 && std::all_of(line.begin(), line.begin() + 3,
                                         [](char c) { return isdigit(static_cast<unsigned char>(c)) != 0; });
}

bool startsWithCode(std::string_view line, char first) { return startsWithThreeDigits(line) && line[0] == first; }

// Whether libcurl takes a line the server sent (as it came, with its line end) as an answer's last
// line: three digits, then a blank, or then the line's end ("250\r\n"). Anything else, an empty
// line, "ok", "2500" or a line of a proxy, libcurl passes over and waits on for the answer.
bool endsAnAnswer(std::string_view line) {
  return line.size() >= 4 && startsWithThreeDigits(line) && (line[3] == ' ' || line.size() == 5);
}

// A line of an answer with more to come ("250-PIPELINING").
bool continuesAnAnswer(std::string_view line) {
  return line.size() >= 4 && startsWithThreeDigits(line) && line[3] == '-';
}

// The most of an answer kept: a server's refusal is shown whole, but a server that sends lines
// without end fills no memory.
constexpr size_t kLongestAnswer = 1000;

// The length of an enhanced status code ("5.1.1") at the start of a line's text; 0 when the text
// begins with none.
size_t enhancedCodeLength(std::string_view text) {
  size_t i = 0;
  for (int part = 0; part < 3; ++part) {
    const size_t digits = i;
    while (i < text.size() && isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i == digits || (part < 2 && (i >= text.size() || text[i++] != '.'))) return 0;
  }
  return i == text.size() || text[i] == ' ' ? i : 0;
}

// A line of an answer added to the lines before it, as one text: the first line with its code
// ("550 5.1.1 No such user"), each further one by its text alone after a blank, without the code
// and without an enhanced code the first line gave already.
void appendAnswerLine(std::string& answer, std::string_view line) {
  // Full once it was cut (a cut before a character of up to four bytes keeps up to three fewer).
  if (answer.size() + 3 >= kLongestAnswer) return;
  std::string_view text = line.size() > 4 ? line.substr(4) : std::string_view();
  if (answer.empty()) {
    answer = std::string(line.substr(0, 3));
  } else {
    const std::string_view first = std::string_view(answer).substr(std::min<size_t>(answer.size(), 4));
    const size_t code = enhancedCodeLength(first);
    if (code > 0 && enhancedCodeLength(text) == code && text.substr(0, code) == first.substr(0, code))
      text.remove_prefix(code);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  if (!text.empty()) answer += " " + std::string(text);
  // A refusal in UTF-8 stays UTF-8, to be shown in the program's letters.
  cutUtf8(answer, kLongestAnswer);
}

// Whether a line of the answer to EHLO names the SMTPUTF8 extension.
bool offersSmtpUtf8(std::string_view line) {
  if (line.size() < 12 || !startsWithCode(line, '2')) return false;
  const std::string keyword = upperWord(line.substr(4, 8));
  return keyword == "SMTPUTF8" && (line.size() == 12 || line[12] == ' ');
}

}  // namespace

SmtpSession::SmtpSession(SmtpOptions options) : options_(std::move(options)) {
  curl_ = easyInit();
  if (!options_.logFile.empty()) {
    const int fd = ::open(options_.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) log_ = ::fdopen(fd, "a");
    if (fd >= 0 && !log_) ::close(fd);
  }
}

SmtpSession::~SmtpSession() {
  close();
  if (log_) std::fclose(log_);
}

std::string SmtpSession::url() const {
  const bool implicitTls = options_.port == 465;
  std::string url = implicitTls ? "smtps://" : "smtp://";
  url += options_.server;
  if (options_.server.find(':') == std::string::npos || options_.port > 0) {
    url += ':';
    url += std::to_string(options_.port > 0 ? options_.port : 25);
  }
  return url;
}

std::string SmtpSession::errorText(int code) {
  if (!curl().loaded) return "The mail library (libcurl) could not be loaded";
  return curl().strerror(static_cast<CURLcode>(code < 0 ? -code : code));
}

SmtpResult SmtpSession::perform() {
  using namespace std::chrono;
  CURL* c = handle(curl_);
  if (deadline_ && *deadline_ <= steady_clock::now()) {
    SmtpResult r{-CURLE_OPERATION_TIMEDOUT, errorText(CURLE_OPERATION_TIMEDOUT), {}};
    r.runTimeOut = true;
    return r;
  }
  // The waits are timed by stillWaiting, each by its own limit; libcurl's one limit for every
  // answer only backs them up.
  const SmtpReplyTimes& t = options_.replyTimes;
  curl().setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, std::max({t.command, t.dataStart, t.dataBlock, t.dataEnd}) + 5);
  givenUp_ = GivenUp::No;
  inData_ = false;
  dataSent_ = 0;
  dataWhole_ = false;
  // Until the connection is made only the connect limit runs. A connection kept from the exchange
  // before is taken up at once: its first command ends that wait.
  connecting_ = true;
  startWait(options_.connectTimeoutSeconds, "the connection not made");
  CURLcode rc = CURLE_OK;
  if (!options_.whileWaiting) {
    rc = curl().perform(c);
  } else {
    // The exchange on a thread of its own, this thread calling whileWaiting until it is done. The
    // session is touched by that thread alone meanwhile (its callbacks note the replies).
    std::mutex m;
    std::condition_variable finished;
    bool done = false;
    std::thread exchange([&] {
      const CURLcode result = curl().perform(c);
      std::lock_guard lock(m);
      rc = result;
      done = true;
      finished.notify_one();
    });
    for (;;) {
      {
        std::unique_lock lock(m);
        if (finished.wait_for(lock, milliseconds(40), [&] { return done; })) break;
      }
      options_.whileWaiting();
    }
    exchange.join();
  }
  if (givenUp_ != GivenUp::No) {
    rc = CURLE_OPERATION_TIMEDOUT;
    if (givenUp_ == GivenUp::Run)
      std::snprintf(errorBuffer_, sizeof errorBuffer_, "%s: the run's time has passed", errorText(rc).c_str());
    else
      std::snprintf(errorBuffer_, sizeof errorBuffer_, "%s: %s within its %ld s", errorText(rc).c_str(),
                    waitingFor_.c_str(), waitLimit_);
  }
  abandoned_ = givenUp_ != GivenUp::No;
  if (rc == CURLE_OK) return {};
  SmtpResult r = fail(rc);
  r.runTimeOut = givenUp_ == GivenUp::Run;
  // Given up on this side after the end of the message went: the server may have taken it.
  r.unconfirmed = givenUp_ != GivenUp::No && dataWhole_ && lastRefusal_.empty();
  return r;
}

void SmtpSession::startWait(long seconds, std::string what) {
  waitingSince_ = std::chrono::steady_clock::now();
  waitLimit_ = seconds;
  waitingFor_ = std::move(what);
}

bool SmtpSession::connectionMade() const {
  curl_off_t micros = 0;
  const CURLINFO made = options_.port == 465 ? CURLINFO_APPCONNECT_TIME_T : CURLINFO_CONNECT_TIME_T;
  return curl().getinfo && curl().getinfo(handle(curl_), made, &micros) == CURLE_OK && micros > 0;
}

bool SmtpSession::stillWaiting(long long sent, long long total) {
  using namespace std::chrono;
  if (connecting_ && connectionMade()) {
    // The server's greeting is an answer like any other.
    connecting_ = false;
    startWait(options_.replyTimes.command, "no answer to the greeting");
  }
  if (inData_ && sent > dataSent_) {
    // Each piece of the message taken starts the wait again; once the last is, the server's
    // answer to the whole message is awaited.
    dataSent_ = sent;
    dataWhole_ = total > 0 && sent >= total;
    if (dataWhole_) startWait(options_.replyTimes.dataEnd, "no answer to the end of the message");
    else startWait(options_.replyTimes.dataBlock, "no answer to the message");
  }
  const auto now = steady_clock::now();
  if (deadline_ && now >= *deadline_) givenUp_ = GivenUp::Run;
  else if (now - waitingSince_ > seconds(waitLimit_)) givenUp_ = GivenUp::Reply;
  return givenUp_ == GivenUp::No;
}

SmtpResult SmtpSession::fail(int curlCode) const {
  SmtpResult r{-curlCode, errorBuffer_[0] ? std::string(errorBuffer_) : errorText(curlCode), lastRefusal_};
  if (!lastRefusal_.empty()) {
    r.refusedCommand = refusedCommand_;
    if (refusedCommand_ == "RCPT") r.refusedRecipient = refusedArgument_;
  }
  if (curlCode == CURLE_PEER_FAILED_VERIFICATION || curlCode == CURLE_SSL_CACERT_BADFILE)
    r.text += ". " + untrustedCertificateText();
  return r;
}

void SmtpSession::noteCommand(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  answeringEhlo_ = text.size() >= 4 && strncasecmp(text.data(), "EHLO", 4) == 0;
  // What a server offers is told anew at every greeting (after STARTTLS too).
  if (answeringEhlo_ || (text.size() >= 4 && strncasecmp(text.data(), "HELO", 4) == 0)) serverTakesUtf8_ = false;
  answer_.clear();
  inData_ = false;
  connecting_ = false;
  // An AUTH exchange goes on in lines of credentials: they stay part of AUTH and are not kept.
  if (lastCommand_ == "AUTH" && !startsWithVerb(text)) {
    startWait(options_.replyTimes.command, "no answer to AUTH");
    return;
  }
  const size_t blank = text.find(' ');
  lastCommand_ = upperWord(text.substr(0, blank));
  startWait(lastCommand_ == "DATA" ? options_.replyTimes.dataStart : options_.replyTimes.command,
            "no answer to " + lastCommand_);
  lastArgument_.clear();
  if (lastCommand_ == "RCPT") {
    // "RCPT TO:<ann@x.org>": the address between the brackets.
    const size_t open = text.find('<'), close = text.rfind('>');
    if (open != std::string_view::npos && close != std::string_view::npos && close > open)
      lastArgument_ = std::string(text.substr(open + 1, close - open - 1));
  }
}

void SmtpSession::noteReply(std::string_view line) {
  // A line that is no answer to libcurl neither ends nor starts a wait: a server or a proxy that
  // sends an empty line or "ok" every so often is given up in the time of the answer it owes.
  const bool last = endsAnAnswer(line);
  if (!last && !continuesAnAnswer(line)) return;
  std::string_view text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  connecting_ = false;
  if (answeringEhlo_ && offersSmtpUtf8(text)) serverTakesUtf8_ = true;
  appendAnswerLine(answer_, text);
  // Only an answer's last line ends the wait for it: the lines before it ("250-...") come within
  // the same time. What comes next (a command, the message after DATA's 354) must come within its
  // time; the TLS handshake STARTTLS's answer opens is part of making the connection, and has the
  // connect limit.
  if (!last) return;
  const std::string answer = std::exchange(answer_, {});
  if (lastCommand_ == "DATA" && startsWithCode(text, '3')) {
    inData_ = true;
    startWait(options_.replyTimes.dataBlock, "no answer to the message");
  } else if (lastCommand_ == "STARTTLS" && startsWithCode(text, '2')) {
    startWait(options_.connectTimeoutSeconds, "the TLS handshake not done");
  } else {
    waitingSince_ = std::chrono::steady_clock::now();
  }
  // A refused EHLO is not the exchange's end: libcurl says HELO instead.
  if (answeringEhlo_) return;
  if (startsWithCode(text, '4') || startsWithCode(text, '5')) {
    lastRefusal_ = answer;
    refusedCommand_ = lastCommand_;
    refusedArgument_ = lastArgument_;
  }
}

std::string SmtpSession::untrustedCertificateText() {
  return "The mail server's certificate is not trusted: when the office's server uses a "
         "certificate of its own, name its authority's certificate file in the environment "
         "variable VANTREL_SMTP_CA_FILE.";
}

void SmtpSession::logLine(char direction, std::string_view text) {
  if (!log_) return;
  // One callback may carry several lines.
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    if (line.empty()) continue;
    std::string shown(line);
    // The password itself never reaches the log, whatever carries it.
    if (!options_.password.empty())
      for (size_t at = 0; (at = shown.find(options_.password, at)) != std::string::npos; at += 4)
        shown.replace(at, options_.password.size(), "****");
    if (direction == '>') {
      // Everything the client says from AUTH until the server's verdict is a credential.
      if (line.size() >= 5 && strncasecmp(line.data(), "AUTH ", 5) == 0) {
        const size_t mechanismEnd = line.find(' ', 5);
        shown = std::string(line.substr(0, mechanismEnd)) + " ****";
        inAuth_ = true;
      } else if (inAuth_) {
        shown = "****";
      }
    } else if (direction == '<' && inAuth_ &&
               (startsWithCode(line, '2') || startsWithCode(line, '4') || startsWithCode(line, '5'))) {
      inAuth_ = false;
    }
    std::fprintf(log_, "%s %c %s\n", stamp().c_str(), direction, shown.c_str());
  }
  std::fflush(log_);
}

SmtpResult SmtpSession::readCaFile() {
  if (options_.caFile.empty() || caRead_) return {};
  // The largest certificate bundle a system holds is a few hundred kilobytes.
  constexpr off_t kLargest = off_t(4) << 20;
  const std::string named = "The certificate file \"" + options_.caFile + "\" named in VANTREL_SMTP_CA_FILE ";
  const auto failure = [&](const std::string& why) { return SmtpResult{-CURLE_READ_ERROR, named + why, {}}; };
  // Opened without waiting on a pipe; a link is followed (the user's own setting names the file,
  // and certificate folders are made of links).
  const int fd = ::open(options_.caFile.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return failure(errno == ENOENT ? "does not exist" : std::string("cannot be read (") + std::strerror(errno) + ")");
  struct stat st {};
  std::string bytes;
  std::string problem;
  if (::fstat(fd, &st) != 0) problem = std::string("cannot be read (") + std::strerror(errno) + ")";
  else if (!S_ISREG(st.st_mode)) problem = "is not a regular file";
  else if (st.st_size > kLargest) problem = "is too large to be one";
  else {
    char buffer[1 << 16];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 || bytes.size() + size_t(n) > size_t(kLargest)) {
        problem = n < 0 ? std::string("cannot be read (") + std::strerror(errno) + ")" : "is too large to be one";
        break;
      }
      bytes.append(buffer, size_t(n));
    }
  }
  ::close(fd);
  if (!problem.empty()) return failure(problem);
  caCertificates_ = std::move(bytes);
  caRead_ = true;
  return {};
}

void SmtpSession::configureCommon() {
  CURL* c = handle(curl_);
  curl().setopt(c, CURLOPT_URL, url().c_str());
  curl().setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl().setopt(c, CURLOPT_ERRORBUFFER, errorBuffer_);
  // libcurl counts everything up to the end of the log-in (greeting, EHLO, STARTTLS, AUTH) as
  // connecting, under one limit: a server that answers slowly but in time, line after line, would
  // be dropped before it heard the log-in. The connection and each answer are timed by
  // stillWaiting instead; libcurl's limit only backs that up, long enough for the connection, a
  // handshake and every answer of a log-in, each in its own time.
  const long connecting = 2 * options_.connectTimeoutSeconds + 12 * options_.replyTimes.command;
  curl().setopt(c, CURLOPT_CONNECTTIMEOUT, std::min(connecting, long(INT_MAX / 1000)));
  curl().setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl().setopt(c, CURLOPT_XFERINFOFUNCTION, progressCallback);
  curl().setopt(c, CURLOPT_XFERINFODATA, this);
  curl().setopt(c, CURLOPT_WRITEFUNCTION, discard);
  if (!options_.login.empty()) {
    curl().setopt(c, CURLOPT_USERNAME, options_.login.c_str());
    curl().setopt(c, CURLOPT_PASSWORD, options_.password.c_str());
    if (!options_.loginOptions.empty())
      curl().setopt(c, CURLOPT_LOGIN_OPTIONS, options_.loginOptions.c_str());
  }
  // Reminders carry clients' names and times: the session is encrypted or does not happen, unless
  // the office allowed a relay in clear, and then only without a log-in. Even so the mail is
  // encrypted whenever the relay offers STARTTLS, and a handshake or certificate that fails ends
  // the session (libcurl does not fall back to clear text after a failed handshake).
  const bool clearAllowed = options_.allowClearRelay && options_.login.empty();
  curl().setopt(c, CURLOPT_USE_SSL, static_cast<long>(clearAllowed ? CURLUSESSL_TRY : CURLUSESSL_ALL));
  curl().setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl().setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (caRead_) {
    curl_blob certificates{caCertificates_.data(), caCertificates_.size(), CURL_BLOB_COPY};
    curl().setopt(c, CURLOPT_CAINFO_BLOB, &certificates);
  }
  // The exchange is watched also without a log: a refusal's own words are the user's to read.
  curl().setopt(c, CURLOPT_DEBUGFUNCTION, traceCallback);
  curl().setopt(c, CURLOPT_DEBUGDATA, this);
  curl().setopt(c, CURLOPT_VERBOSE, 1L);
}

SmtpResult SmtpSession::connect(const MailAddress& from, const std::optional<MailAddress>& replyTo) {
  if (!curl_) curl_ = easyInit();
  if (!curl_) return {-CURLE_FAILED_INIT, errorText(CURLE_FAILED_INIT), {}};
  if (SmtpResult r = readCaFile(); !r.ok()) return r;
  errorBuffer_[0] = 0;
  clearRefusal();
  from_ = from;
  replyTo_ = replyTo;
  if (log_) std::fprintf(log_, "%s * Session for %s\n", stamp().c_str(), url().c_str());
  configureCommon();
  CURL* c = handle(curl_);
  curl().setopt(c, CURLOPT_UPLOAD, 0L);
  curl().setopt(c, CURLOPT_MAIL_RCPT, static_cast<curl_slist*>(nullptr));
  curl().setopt(c, CURLOPT_CUSTOMREQUEST, "NOOP");
  const SmtpResult r = perform();
  curl().setopt(c, CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr));
  connected_ = r.ok();
  return r;
}

SmtpResult SmtpSession::send(MailMessage message) {
  errorBuffer_[0] = 0;
  clearRefusal();
  message.from = from_;
  message.replyTo = replyTo_;
  for (const std::string& h : options_.extraHeaders) message.extraHeaders.push_back(h);
  if (const std::string problem = messageProblem(message); !problem.empty()) {
    std::snprintf(errorBuffer_, sizeof errorBuffer_, "%s: %s", errorText(CURLE_BAD_FUNCTION_ARGUMENT).c_str(),
                  problem.c_str());
    return fail(CURLE_BAD_FUNCTION_ARGUMENT);
  }
  if (!curl_) return {-CURLE_FAILED_INIT, errorText(CURLE_FAILED_INIT), {}};
  if (SmtpResult r = readCaFile(); !r.ok()) return r;

  // Every address in the form this server takes, in the envelope and the header alike; one it
  // cannot be given is refused here, and nothing of the message goes.
  std::vector<std::pair<std::string, std::string>> given;  // as sent, as given
  const auto forServer = [&](MailAddress& a, const char* command) -> SmtpResult {
    if (a.address.empty()) return {};
    const ServerAddress s = mailServerAddress(a.address, serverTakesUtf8_);
    if (s.problem.empty()) {
      given.emplace_back(s.address, a.address);
      a.address = s.address;
      return {};
    }
    SmtpResult r{-CURLE_BAD_FUNCTION_ARGUMENT, errorText(CURLE_BAD_FUNCTION_ARGUMENT) + ": " + s.problem, {}};
    r.refusedCommand = command;
    if (r.refusedCommand == "RCPT") r.refusedRecipient = a.address;
    r.refusedHere = true;
    return r;
  };
  for (MailAddress* a : {&message.from, message.replyTo ? &*message.replyTo : nullptr})
    if (a)
      if (SmtpResult r = forServer(*a, "MAIL"); !r.ok()) return r;
  for (auto* list : {&message.to, &message.cc, &message.bcc})
    for (MailAddress& a : *list)
      if (SmtpResult r = forServer(a, "RCPT"); !r.ok()) return r;

  const size_t at = message.from.address.rfind('@');
  const std::string domain = at != std::string::npos ? message.from.address.substr(at + 1) : std::string("localhost");
  MessageStamp st{std::time(nullptr), randomHex(24) + "." + std::to_string(++messageCount_) + "@" + domain,
                  "=_vt_" + randomHex(20)};
  const std::string data = buildMessage(message, st);

  curl_slist* recipients = nullptr;
  for (const auto* list : {&message.to, &message.cc, &message.bcc})
    for (const MailAddress& a : *list) recipients = curl().slistAppend(recipients, ("<" + a.address + ">").c_str());
  Upload upload{&data};
  const std::string mailFrom = "<" + message.from.address + ">";
  CURL* c = handle(curl_);
  configureCommon();
  curl().setopt(c, CURLOPT_MAIL_FROM, mailFrom.c_str());
  curl().setopt(c, CURLOPT_MAIL_RCPT, recipients);
  curl().setopt(c, CURLOPT_UPLOAD, 1L);
  curl().setopt(c, CURLOPT_READFUNCTION, readUpload);
  curl().setopt(c, CURLOPT_READDATA, &upload);
  curl().setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(data.size()));
  SmtpResult r = perform();
  curl().setopt(c, CURLOPT_MAIL_RCPT, static_cast<curl_slist*>(nullptr));
  curl().setopt(c, CURLOPT_UPLOAD, 0L);
  curl().slistFreeAll(recipients);
  // Every byte of the message went, and the server ended the connection without a word about it:
  // it may have taken the message before it went, as much as when its answer is too late.
  if ((r.code == -CURLE_RECV_ERROR || r.code == -CURLE_GOT_NOTHING) && upload.offset == data.size() && r.reply.empty())
    r.unconfirmed = true;
  // A refused recipient is named as the caller gave it.
  for (const auto& [sent, as] : given)
    if (!r.refusedRecipient.empty() && r.refusedRecipient == sent) r.refusedRecipient = as;
  if (!r.ok()) return r;
  connected_ = true;
  return {};
}

void SmtpSession::clearRefusal() {
  lastRefusal_.clear();
  lastCommand_.clear();
  lastArgument_.clear();
  refusedCommand_.clear();
  refusedArgument_.clear();
}

void SmtpSession::close() {
  // A connection whose exchange was given up is dropped, not ended with QUIT: the server, still
  // at work on what it was sent, would answer QUIT only once it is done, as late as it pleases,
  // and the caller would wait for it.
  curl_socket_t socket = CURL_SOCKET_BAD;
  if (curl_ && abandoned_ && curl().getinfo &&
      curl().getinfo(handle(curl_), CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK && socket != CURL_SOCKET_BAD)
    ::shutdown(socket, SHUT_RDWR);
  abandoned_ = false;
  if (curl_) curl().cleanup(handle(curl_));
  curl_ = nullptr;
  connected_ = false;
  inAuth_ = false;
}

SmtpResult SmtpSession::readAttachment(const std::string& path, Attachment& out) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  if (in) bytes << in.rdbuf();
  if (!in || in.bad()) return {-CURLE_READ_ERROR, errorText(CURLE_READ_ERROR) + ": " + path, {}};
  out.bytes = bytes.str();
  const size_t slash = path.find_last_of('/');
  out.fileName = slash == std::string::npos ? path : path.substr(slash + 1);
  return {};
}

}  // namespace vt::mail
