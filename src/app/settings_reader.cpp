#include "app/settings_reader.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/run_context.h"
#include "app/services.h"
#include "platform/tables/folder.h"
#include "app/settings_reader_internal.h"
#include "app/settings_text.h"
#include "core/codepage.h"
#include "core/xstring.h"

namespace vt {

namespace {

constexpr size_t kMaxLineLength = 1024;

bool isPlainAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Calls `f(line, bytes)` for every line of the file, in the code page and as the file holds it;
// a line longer than the limit is wrapped at its last blank within the limit (or cut at the
// limit) and goes on as further lines, each piece given in the file's encoding again.
template <typename F>
void forEachLine(std::string_view text, bool inUtf8, F&& f) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view bytes = text.substr(pos, end - pos);
    const std::string decoded = inUtf8 ? fromUtf8(bytes) : std::string();
    std::string_view line = inUtf8 ? std::string_view(decoded) : bytes;
    if (line.size() <= kMaxLineLength) {
      f(line, bytes);
    } else {
      while (!line.empty()) {
        size_t cut = line.size();
        if (cut > kMaxLineLength) {
          cut = line.substr(0, kMaxLineLength).rfind(' ');
          if (cut == std::string_view::npos || cut == 0) cut = kMaxLineLength;
        }
        const std::string_view piece = line.substr(0, cut);
        f(piece, inUtf8 ? toUtf8(piece) : std::string(piece));
        line.remove_prefix(cut);
      }
    }
    pos = end;
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
}

}  // namespace

bool settingsFileInUtf8(std::string_view text) {
  // The file is the code page's; one a text editor saved in UTF-8 (an office's edited copy of the
  // demo's, its byte-order mark too) is read as such: as the code page, "Peña" would read "Pe├▒a".
  const std::string_view body = text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
  return isValidUtf8(body) && (body.size() < text.size() || !isPlainAscii(body));
}

SettingsTextReading applySettingsText(Settings& s, ConfigureContext& ctx, std::string_view text) {
  SettingsReader reader(s, ctx);
  reader.fileInUtf8 = settingsFileInUtf8(text);
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  // Room for as many persons as the text has lines: a file of tens of thousands of persons is
  // read without moving the list and its index again and again.
  reader.expectLines(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  // Each value is taken in its kind: text in the code page, a file's or folder's name and a
  // secret as the file holds them (core/codepage.h).
  // The user stands in for the placeholder as the run context names them.
  static constexpr std::string_view placeholder = "&Administrator&";
  forEachLine(text, reader.fileInUtf8, [&](std::string_view line, std::string_view bytes) {
    if (line.find(placeholder) == std::string_view::npos) return reader.applyLine(line, bytes);
    reader.applyLine(StrTran(line, placeholder, ctx.cUserName), StrTran(bytes, placeholder, ctx.cUserName));
  });
  return reader.reading;
}

std::vector<SettingsStatement> settingsStatements(std::string_view text) {
  const bool inUtf8 = settingsFileInUtf8(text);
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<SettingsStatement> out;
  forEachLine(text, inUtf8, [&](std::string_view raw, std::string_view) {
    const std::string line = statementLine(raw);
    if (isCommentKey(keyForm(line)) || Empty(line)) return;
    const std::string_view whole(line);
    const size_t eq = whole.find('=');
    out.push_back({keyForm(whole.substr(0, eq)), eq == std::string_view::npos ? std::string() : line.substr(eq + 1)});
  });
  return out;
}

std::string SettingsReader::writtenPath(std::string_view written) const {
  if (fileInUtf8 || isPlainAscii(written)) return std::string(written);
  std::filesystem::path asWritten(StrTran(written, "\\", "/"));
  if (asWritten.is_relative()) asWritten = ctx.cDataPathName / asWritten;
  std::error_code ec;
  if (std::filesystem::exists(asWritten, ec)) return std::string(written);
  return toUtf8(written);
}

std::string SettingsReader::secret(std::string_view written) const {
  return fileInUtf8 ? std::string(written) : toUtf8(written);
}

std::string settingsNotReadText(const std::filesystem::path& file, const std::vector<std::string>& notRead) {
  std::string text = "No Statement Was Read from|\"" + file.string() + "\".|";
  for (size_t i = 0; i < notRead.size() && i < 3; ++i) {
    std::string shown;
    for (unsigned char c : notRead[i].substr(0, 40)) shown += (c >= 32 && c < 127 && c != '|') ? char(c) : '?';
    text += "Not Read: " + shown + (notRead[i].size() > 40 ? "..." : "") + "|";
  }
  if (notRead.size() > 3) text += "and " + std::to_string(notRead.size() - 3) + " More Lines.|";
  return text + "The Program Starts with Its Defaults.";
}

namespace {

std::filesystem::path findEntry(const std::filesystem::path& folder, std::string_view name, bool subfolder) {
  const auto fits = [subfolder](const std::filesystem::path& p) {
    std::error_code ignored;
    return subfolder ? std::filesystem::is_directory(p, ignored) : std::filesystem::is_regular_file(p, ignored);
  };
  std::error_code ec;
  std::filesystem::path exact = folder / std::string(name);
  if (fits(exact)) return exact;
  std::string wanted = Upper(name);
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (Upper(it->path().filename().string()) == wanted && fits(it->path()))
      return it->path();
  }
  return {};
}

}  // namespace

std::filesystem::path findInFolder(const std::filesystem::path& folder, std::string_view name) {
  return findEntry(folder, name, false);
}

bool FolderFileText::refused() const { return present() && readWasRefused(error); }

FolderFileText readFolderFile(const std::filesystem::path& folder, std::string_view name) {
  FolderFileText out;
  // Whatever stands under the name counts, a link that points nowhere and a pipe included: the
  // reader refuses it, and the user hears which file it was.
  const auto standsThere = [](const std::filesystem::path& p) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(p, ignored));
  };
  std::error_code ec;
  const std::filesystem::path exact = folder / std::string(name);
  if (standsThere(exact)) out.file = exact;
  const std::string wanted = Upper(name);
  for (std::filesystem::directory_iterator it(folder, ec), end; out.file.empty() && !ec && it != end; it.increment(ec))
    if (Upper(it->path().filename().string()) == wanted) out.file = it->path();
  if (out.file.empty()) return out;
  if (!tables::readRegularFile(out.file, out.text)) out.error = errno;
  // Gone between the look and the read: nothing stands there.
  if (out.error == ENOENT) out = FolderFileText{};
  return out;
}

std::filesystem::path findFolderIn(const std::filesystem::path& folder, std::string_view name) {
  return findEntry(folder, name, true);
}

std::string missingSettingsFileText(const std::filesystem::path& folder, bool localMode) {
  std::string text = "Cannot Find the System Configuration File|on Path \"" + folder.string() +
                     "\"!|";
  if (!localMode) text += "Your Network May Be Unavailable.|";
  return text + "Contact Your System Administrator.";
}

bool configureSettings(Settings& s, ConfigureContext& ctx) {
  s = Settings{};
  s.lRequestEConfirm = !findInFolder(ctx.cDataPathName, "EConfirm.Txt").empty();
  // A link, pipe or huge file under the settings file's name is refused: a pipe would hold the
  // start for ever, a link would read another account's file as the office's settings, and a
  // file of gigabytes would be read whole at every start. A file this account may not read stops
  // the start too: the defaults would give it rights the office's settings do not (a view-only
  // account could change every day).
  const FolderFileText settingsFile = readFolderFile(ctx.cDataPathName, kSettingsFileName);
  const std::filesystem::path& file = settingsFile.file;
  if (settingsFile.present() && settingsFile.error != 0) {
    CLOSELOADING_ALERT(ctx.loadingSplash);
    ALERTBOX(nullptr, unreadFileText(file, settingsFile.error) + "|Contact Your System Administrator.", 1777,
             "WahWah.Wav");
    return false;
  }
  if (!settingsFile.present()) {
    CLOSELOADING_ALERT(ctx.loadingSplash);
    ALERTBOX(nullptr, missingSettingsFileText(ctx.cDataPathName, ctx.lIsLocalMode), 1777,
             "WahWah.Wav");
    return false;
  }
  // A file of which nothing could be read (damaged, or not a settings file at all) is said, with
  // the lines that were not read, instead of a start with the defaults in silence.
  const SettingsTextReading reading = applySettingsText(s, ctx, settingsFile.text);
  if (reading.statements == 0 && !reading.notRead.empty())
    ALERTBOX(nullptr, settingsNotReadText(file, reading.notRead), 1777, "WahWah.Wav");
  completeSettings(s, ctx);
  return true;
}

bool configureProcessSettings(QWidget* loadingSplash) {
  RunState& run = runState();
  Prefs& p = prefs();
  ConfigureContext ctx;
  ctx.cUserName = run.cUserName;
  ctx.cCommandLine = run.cCommandLine;
  ctx.cDataPathName = run.cDataPathName;
  ctx.cUserDirectory = run.cUserDirectory;
  ctx.lIsLocalMode = run.lIsLocalMode;
  ctx.IsKelvo = run.IsKelvo;
  ctx.Debugging = run.Debugging;
  ctx.nCurrentView = p.nCurrentView;
  ctx.nCurrentPerson = p.nCurrentPerson;
  ctx.nActiveGroup = p.nActiveGroup;
  ctx.trace = [](const std::string& text, const std::string& colour) { DEBUG(text, colour); };
  ctx.traceWait = [](const std::string& text) { DEBUGWAIT(text, "W/N"); };
  ctx.loadingSplash = loadingSplash;

  Settings s;
  if (!configureSettings(s, ctx)) return false;
  run.IsKelvo = ctx.IsKelvo;
  run.lIsNovellNetwork = s.lIsNovellNetwork;
  p.nCurrentView = ctx.nCurrentView;
  p.nCurrentPerson = ctx.nCurrentPerson;
  p.nActiveGroup = ctx.nActiveGroup;
  currentPosition() = {ctx.Person_Name, ctx.Person_Code, Date::today()};
  installSettings(std::move(s));
  return true;
}

namespace {

// What the reader takes as a password statement: "SMTP" and "PASSWORD" in the key form (in the
// name, and in the value too: masking more than the reader takes is harmless).
bool isSecretStatement(const std::string& key) {
  return key.find("SMTP") != std::string::npos && key.find("PASSWORD") != std::string::npos;
}

// Calls `f(line, ending)` for every line of the text, with the line end it had ("\r\n", "\n",
// "\r" or none): the same lines the reader sees, so that no line end hides a statement.
template <typename F>
void forEachLineWithEnd(std::string_view text, F&& f) {
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      f(text.substr(pos), std::string_view());
      return;
    }
    size_t next = end + 1;
    if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
    f(text.substr(pos, end - pos), text.substr(end, next - end));
    pos = next;
  }
}

}  // namespace

std::string maskSettingsSecrets(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  forEachLineWithEnd(text, [&](std::string_view line, std::string_view ending) {
    const size_t eq = line.find('=');
    if (eq != std::string_view::npos && isSecretStatement(keyForm(std::string(line)))) {
      out += line.substr(0, eq + 1);
      out += "********";
    } else {
      out += line;
    }
    out += ending;
  });
  return out;
}

std::string restoreMaskedSecrets(std::string_view edited, std::string_view stored) {
  // The stored values of the secret statements, by statement name, first occurrence first.
  std::vector<std::pair<std::string, std::string>> values;
  forEachLineWithEnd(stored, [&](std::string_view line, std::string_view) {
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return;
    const std::string key = keyForm(std::string(line.substr(0, eq)));
    if (isSecretStatement(keyForm(std::string(line))))
      values.emplace_back(key, std::string(line.substr(eq + 1)));
  });
  std::string out;
  out.reserve(edited.size());
  forEachLineWithEnd(edited, [&](std::string_view line, std::string_view ending) {
    const size_t eq = line.find('=');
    if (eq != std::string_view::npos && line.substr(eq + 1) == "********" &&
        isSecretStatement(keyForm(std::string(line)))) {
      const std::string key = keyForm(std::string(line.substr(0, eq)));
      auto it = std::find_if(values.begin(), values.end(), [&](auto& v) { return v.first == key; });
      if (it != values.end()) {
        out += line.substr(0, eq + 1);
        out += it->second;
        out += ending;
        values.erase(it);
        return;
      }
    }
    out += line;
    out += ending;
  });
  return out;
}

std::string EZCLAIMFOLDER(const std::filesystem::path& userDirectory) {
  std::filesystem::path base = userDirectory.has_parent_path() ? userDirectory.parent_path()
                                                                : userDirectory;
  return (base / "EZClaim").string();
}

std::filesystem::path customModuleFile(const std::filesystem::path& dataFolder,
                                       std::string_view name) {
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos ||
      name.find("..") != std::string_view::npos)
    return {};
  return findInFolder(dataFolder, std::string(name) + ".so");
}

}  // namespace vt
