/*
 * Brings mail texts and files to UTF-8, derives the plain-text form of an HTML message, and
 * provides a temporary folder that is removed when the program ends. Bytes read from files go
 * through mailFileText, which keeps valid UTF-8 and takes everything else as Windows-1252. Texts
 * from within the program go through mailText and its own conversion instead.
 */
#include "mail/mail_text.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "app/quit.h"
#include "app/services.h"
#include "app/settings_reader.h"
#include "core/codepage.h"
#include "core/csv_record.h"
#include "mail/reminder_text.h"
#include "platform/tables/folder.h"

namespace vt {

std::string mailText(std::string_view text) { return eitherToUtf8(text); }

std::string htmlPlainText(const std::string& html) {
  // Markup nested beyond the limit is kept away from QTextDocument and only loses its tags; the
  // link handling below is skipped for it.
  if (htmlNestingDepth(html, kHtmlNestingLimit) > kHtmlNestingLimit) return withoutTags(html);
  QTextDocument document;
  document.setHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
  // A link's address goes after its text, as a reader of plain text needs it: "our menu
  // <https://...>". A link whose text is its address, or one within the page, keeps its text alone.
  struct Link {
    // Document position just behind the link's last character, where its address will be inserted.
    int end;
    QString href;
    QString text;
  };
  std::vector<Link> links;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat format = fragment.charFormat();
      const QString href = format.isAnchor() ? format.anchorHref().trimmed() : QString();
      if (href.isEmpty() || href.startsWith('#')) continue;
      const int end = fragment.position() + fragment.length();
      // One link arrives as several fragments when its formatting changes midway, such as a bold
      // word. Touching pieces with the same address are joined so the address appears once: pieces
      // at 10 to 14 and 14 to 20 become one link ending at 20.
      if (!links.empty() && links.back().end == fragment.position() && links.back().href == href) {
        links.back().end = end;
        links.back().text += fragment.text();
      } else {
        links.push_back({end, href, fragment.text()});
      }
    }
  }
  // Runs from the last link to the first because each insertion shifts the text behind it. With
  // links ending at 10 and 30, inserting at 10 first would make the stored 30 wrong.
  for (auto link = links.rbegin(); link != links.rend(); ++link) {
    const QString text = link->text.trimmed();
    QString bare = link->href;
    if (bare.startsWith("mailto:", Qt::CaseInsensitive)) bare = bare.mid(7);
    if (text.compare(link->href, Qt::CaseInsensitive) == 0 || text.compare(bare, Qt::CaseInsensitive) == 0) continue;
    QTextCursor cursor(&document);
    cursor.setPosition(link->end);
    cursor.insertText(" <" + bare + ">", QTextCharFormat());
  }
  return document.toPlainText().toStdString();
}

bool writePrivateMailFile(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  // A single write may take only part of the bytes, so the loop continues from done until all are
  // out or a write fails.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // close stands first so that the descriptor is released even after a short write. Its own
  // failure counts too, since a write error may only surface there. On false, a partial file can
  // remain.
  return ::close(fd) == 0 && done == bytes.size();
}

std::string mailFileText(std::string bytes) {
  if (isValidUtf8(bytes)) return bytes;
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (const char c : bytes) {
    const char32_t ch = windows1252Char(static_cast<unsigned char>(c));
    if (ch < 0x80) {
      out += static_cast<char>(ch);
    } else if (ch < 0x800) {
      // Two bytes: 0xE9 is U+00E9 and becomes C3 A9.
      out += static_cast<char>(0xC0 | (ch >> 6));
      out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
      // Three bytes: 0x80, the euro sign U+20AC, becomes E2 82 AC. No Windows-1252 character needs
      // four.
      out += static_cast<char>(0xE0 | (ch >> 12));
      out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (ch & 0x3F));
    }
  }
  return out;
}

std::optional<std::string> readMailFile(const std::filesystem::path& path, int* error) {
  // The safe reader: never through a link, never from a pipe, never a file of gigabytes.
  std::string bytes;
  if (error) *error = 0;
  if (!tables::readRegularFile(path, bytes)) {
    // Taken at once, before another call can change errno.
    if (error) *error = errno;
    return std::nullopt;
  }
  return mailFileText(std::move(bytes));
}

MailTemplate readMailTemplate(const std::filesystem::path& folder, std::string_view name) {
  const FolderFileText file = readFolderFile(folder, name);
  MailTemplate t;
  // A file that is not refused but has no text leaves both fields as they were built, so callers
  // can tell that from a refusal.
  if (file.refused()) t.refusal = unreadFileText(file.file, file.error);
  else if (!file.text.empty()) t.text = mailFileText(file.text);
  return t;
}

namespace {

std::string& folderPath() {
  static std::string path;
  return path;
}

void removeFolder() {
  std::error_code ec;
  if (!folderPath().empty()) std::filesystem::remove_all(folderPath(), ec);
}

}  // namespace

std::string privateMailFolder() {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::error_code ec;
  // The remembered folder is reused only while it still exists; if it was deleted during the run,
  // a new one is made.
  if (!folderPath().empty() && std::filesystem::is_directory(folderPath(), ec)) return folderPath();
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "vantrel-mail-XXXXXX").string();
  // mkdtemp replaces the X's in pattern with the unique name and creates the folder for its owner
  // alone. On failure the result is empty and nothing is remembered, so the next call tries again.
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  static bool registered = false;
  if (!registered) {
    registered = true;
    // Registered once, even if a second folder is made, because removeFolder looks up the path
    // when it runs. The path string was constructed before this registration, so it is destroyed
    // only after the exit handler has used it.
    std::atexit(removeFolder);
    quitHooks().beforeEnd.push_back(removeFolder);
  }
  folderPath() = pattern;
  return pattern;
}

}  // namespace vt
