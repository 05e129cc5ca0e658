#include "platform/zip/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <system_error>
#include <thread>

#include "core/opened_library.h"

namespace vt::zip {

namespace fs = std::filesystem;

namespace {

// libzip is opened by the first archive made, read or tested, not with the program: with it come
// the TLS library and the other compressions, which a start that makes no backup never needs.
struct Libzip {
  decltype(&::zip_close) close = nullptr;
  decltype(&::zip_discard) discard = nullptr;
  decltype(&::zip_error_fini) errorFini = nullptr;
  decltype(&::zip_error_init_with_code) errorInitWithCode = nullptr;
  decltype(&::zip_error_strerror) errorStrerror = nullptr;
  decltype(&::zip_fclose) fclose = nullptr;
  decltype(&::zip_file_add) fileAdd = nullptr;
  decltype(&::zip_file_get_external_attributes) fileGetExternalAttributes = nullptr;
  decltype(&::zip_file_strerror) fileStrerror = nullptr;
  decltype(&::zip_fopen_index) fopenIndex = nullptr;
  decltype(&::zip_fread) fread = nullptr;
  decltype(&::zip_get_archive_comment) getArchiveComment = nullptr;
  decltype(&::zip_get_num_entries) getNumEntries = nullptr;
  decltype(&::zip_open) open = nullptr;
  decltype(&::zip_set_archive_comment) setArchiveComment = nullptr;
  decltype(&::zip_set_file_compression) setFileCompression = nullptr;
  decltype(&::zip_source_file) sourceFile = nullptr;
  decltype(&::zip_source_function) sourceFunction = nullptr;
  decltype(&::zip_source_free) sourceFree = nullptr;
  decltype(&::zip_stat_index) statIndex = nullptr;
  decltype(&::zip_stat_init) statInit = nullptr;
  decltype(&::zip_strerror) strerror = nullptr;
  bool loaded = false;
};

const Libzip& libzip() {
  static const Libzip library = [] {
    static OpenedLibrary lib("libzip.so.4");
    Libzip z;
    lib.find(z.close, "zip_close");
    lib.find(z.discard, "zip_discard");
    lib.find(z.errorFini, "zip_error_fini");
    lib.find(z.errorInitWithCode, "zip_error_init_with_code");
    lib.find(z.errorStrerror, "zip_error_strerror");
    lib.find(z.fclose, "zip_fclose");
    lib.find(z.fileAdd, "zip_file_add");
    lib.find(z.fileGetExternalAttributes, "zip_file_get_external_attributes");
    lib.find(z.fileStrerror, "zip_file_strerror");
    lib.find(z.fopenIndex, "zip_fopen_index");
    lib.find(z.fread, "zip_fread");
    lib.find(z.getArchiveComment, "zip_get_archive_comment");
    lib.find(z.getNumEntries, "zip_get_num_entries");
    lib.find(z.open, "zip_open");
    lib.find(z.setArchiveComment, "zip_set_archive_comment");
    lib.find(z.setFileCompression, "zip_set_file_compression");
    lib.find(z.sourceFile, "zip_source_file");
    lib.find(z.sourceFunction, "zip_source_function");
    lib.find(z.sourceFree, "zip_source_free");
    lib.find(z.statIndex, "zip_stat_index");
    lib.find(z.statInit, "zip_stat_init");
    lib.find(z.strerror, "zip_strerror");
    z.loaded = lib.loaded();
    return z;
  }();
  return library;
}

// zlib, which libzip brings along, for the entries this layer compresses itself.
struct Zlib {
  int (*deflateStart)(z_streamp, int, int, int, int, int, const char*, int) = nullptr;
  int (*deflateSetDictionary)(z_streamp, const Bytef*, uInt) = nullptr;
  int (*deflate)(z_streamp, int) = nullptr;
  int (*deflateEnd)(z_streamp) = nullptr;
  uLong (*deflateBound)(z_streamp, uLong) = nullptr;
  uLong (*crc32)(uLong, const Bytef*, uInt) = nullptr;
  uLong (*crc32Combine)(uLong, uLong, z_off64_t) = nullptr;
  bool loaded = false;
};

const Zlib& zlib() {
  static const Zlib library = [] {
    static OpenedLibrary lib("libz.so.1");
    Zlib z;
    lib.find(z.deflateStart, "deflateInit2_");
    lib.find(z.deflateSetDictionary, "deflateSetDictionary");
    lib.find(z.deflate, "deflate");
    lib.find(z.deflateEnd, "deflateEnd");
    lib.find(z.deflateBound, "deflateBound");
    lib.find(z.crc32, "crc32");
    lib.find(z.crc32Combine, "crc32_combine64");
    z.loaded = lib.loaded();
    return z;
  }();
  return library;
}

// The level the zip tool uses by default: its archives and ours come out alike in size.
constexpr int kDeflateLevel = 6;
// A file is deflated in pieces of this size, side by side on several threads; each piece starts
// with the window of the bytes before it as its dictionary, so the archive is as small as one
// deflated in one go. The pieces are joined into one stream (each but the last ends on a byte
// boundary with an empty stored block, the last with the final block).
constexpr size_t kPiece = size_t(1) << 20;
constexpr size_t kWindow = size_t(32) << 10;
// A larger file is left to libzip, which deflates it as it reads, in little memory.
constexpr std::uint64_t kLargestDeflatedInMemory = std::uint64_t(256) << 20;

// An entry deflated ahead, handed to libzip as data already compressed.
struct Deflated {
  std::string data;  // the raw deflate stream
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  std::time_t modified = 0;
  std::uint32_t mode = 0;  // the file's type and permissions, as the archive records them
  size_t read = 0;
};

// Reads `size` bytes at `offset` of `fd` into `to`; false when the file ends before.
bool readAt(int fd, char* to, size_t size, std::uint64_t offset) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, to, size, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    to += n;
    size -= size_t(n);
    offset += std::uint64_t(n);
  }
  return true;
}

// Deflates `length` bytes at `data` as one piece of a stream, the `window` bytes before them as
// its dictionary, into `out` (with `scratch` as room to work in); false when zlib fails.
bool deflatePiece(const char* data, size_t window, size_t length, bool last, std::vector<char>& scratch,
                  std::string& out) {
  const Zlib& z = zlib();
  z_stream s{};
  const int started =
      z.deflateStart(&s, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, ZLIB_VERSION, int(sizeof s));
  if (started != Z_OK) return false;
  bool ok = window == 0 ||
            z.deflateSetDictionary(&s, reinterpret_cast<const Bytef*>(data - window), uInt(window)) == Z_OK;
  // Room for the whole piece at once, and for the empty stored block that closes a piece.
  const size_t room = z.deflateBound(&s, uLong(length)) + 16;
  if (scratch.size() < room) scratch.resize(room);
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  s.avail_in = uInt(length);
  s.next_out = reinterpret_cast<Bytef*>(scratch.data());
  s.avail_out = uInt(room);
  if (ok) {
    const int result = z.deflate(&s, last ? Z_FINISH : Z_SYNC_FLUSH);
    ok = (last ? result == Z_STREAM_END : result == Z_OK) && s.avail_in == 0;
  }
  if (ok) out.assign(scratch.data(), room - s.avail_out);
  z.deflateEnd(&s);
  return ok;
}

// The file deflated in memory, its pieces read and deflated on up to four threads; false when it
// could not be read whole (or is larger than is deflated in memory) or zlib failed.
bool deflateFile(const fs::path& file, Deflated& d) {
  if (!zlib().loaded) return false;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || std::uint64_t(st.st_size) > kLargestDeflatedInMemory) {
    ::close(fd);
    return false;
  }
  // A file that grows while it is read keeps the size it had when it was opened.
  const size_t size = size_t(st.st_size);
  d.size = size;
  d.modified = st.st_mtime;
  d.mode = std::uint32_t(st.st_mode);
  const size_t pieces = std::max<size_t>(1, (size + kPiece - 1) / kPiece);
  std::vector<std::string> out(pieces);
  std::vector<uLong> crcs(pieces);
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  const auto work = [&] {
    std::vector<char> in(std::min(size, kWindow + kPiece)), scratch;
    for (size_t i; !failed && (i = next++) < pieces;) {
      const size_t begin = i * kPiece, end = std::min(size, begin + kPiece);
      const size_t from = begin > kWindow ? begin - kWindow : 0;
      if (!readAt(fd, in.data(), end - from, from) ||
          !deflatePiece(in.data() + (begin - from), begin - from, end - begin, end == size, scratch, out[i])) {
        failed = true;
        break;
      }
      crcs[i] = zlib().crc32(0, reinterpret_cast<const Bytef*>(in.data() + (begin - from)), uInt(end - begin));
    }
  };
  const size_t helpers = std::min<size_t>(pieces, std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4)) - 1;
  std::vector<std::thread> threads;
  try {
    for (size_t t = 0; t < helpers; ++t) threads.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: the ones started and this one do the rest.
  }
  work();
  for (std::thread& t : threads) t.join();
  ::close(fd);
  if (failed) return false;
  uLong crc = crcs[0];
  size_t total = out[0].size();
  for (size_t i = 1; i < pieces; ++i) {
    crc = zlib().crc32Combine(crc, crcs[i], z_off64_t(std::min(kPiece, size - i * kPiece)));
    total += out[i].size();
  }
  d.crc = std::uint32_t(crc);
  d.data.reserve(total);
  for (const std::string& piece : out) d.data += piece;
  return true;
}

// libzip's view of a deflated entry: its bytes as already compressed, with their checksum and size,
// so libzip stores them as they are.
zip_int64_t deflatedSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  Deflated& d = *static_cast<Deflated*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN: d.read = 0; return 0;
    case ZIP_SOURCE_READ: {
      const size_t n = std::min<size_t>(length, d.data.size() - d.read);
      std::memcpy(data, d.data.data() + d.read, n);
      d.read += n;
      return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
      if (length < sizeof(zip_stat_t)) return -1;
      zip_stat_t* st = static_cast<zip_stat_t*>(data);
      libzip().statInit(st);
      st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_MTIME;
      st->size = d.size;
      st->comp_size = d.data.size();
      st->comp_method = ZIP_CM_DEFLATE;
      st->crc = d.crc;
      st->mtime = d.modified;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
      // What libzip records of a file it reads itself: made on Unix, with the file's mode.
      if (length < sizeof(zip_file_attributes_t)) return -1;
      zip_file_attributes_t* a = static_cast<zip_file_attributes_t*>(data);
      a->valid |= ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
      a->host_system = ZIP_OPSYS_UNIX;
      a->external_file_attributes = d.mode << 16;
      return sizeof(zip_file_attributes_t);
    }
    case ZIP_SOURCE_ERROR: {
      if (length < 2 * sizeof(int)) return -1;
      std::memset(data, 0, 2 * sizeof(int));
      return 2 * sizeof(int);
    }
    case ZIP_SOURCE_FREE: return 0;
    case ZIP_SOURCE_SUPPORTS:
      return ZIP_SOURCE_SUPPORTS_READABLE | ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_GET_FILE_ATTRIBUTES) |
             ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_SUPPORTS);
    default: return -1;
  }
}

void say(const Report& report, int type, const std::string& text) {
  if (report) report(type, text);
}

void error(const Report& report, const std::string& what, const std::string& message) {
  say(report, kErrorMessage, "error|" + what + "|" + message + "|");
}

// False, with the error reported, when libzip cannot be loaded.
bool zipLibraryLoaded(const fs::path& archive, const Report& report) {
  if (libzip().loaded) return true;
  error(report, archive.string(), "The zip library (libzip) could not be loaded");
  return false;
}

std::string zipErrorText(int code) {
  zip_error_t e;
  libzip().errorInitWithCode(&e, code);
  std::string text = libzip().errorStrerror(&e);
  libzip().errorFini(&e);
  return text;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// An archive opened for reading, closed (never written) at the end of the scope.
struct Reader {
  zip_t* za = nullptr;
  ~Reader() {
    if (za) libzip().discard(za);
  }
  bool open(const fs::path& archive, const Report& report) {
    if (!zipLibraryLoaded(archive, report)) return false;
    int code = 0;
    za = libzip().open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za) error(report, archive.string(), zipErrorText(code));
    return za != nullptr;
  }
};

// A file of `folder` that does not exist yet, created empty for writing with `mode` (the process's
// file-creation mask applies); -1 when none could be made.
int createUniqueFile(const fs::path& folder, const std::string& stem, fs::path& made, mode_t mode) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    made = folder / ("." + stem + "." + suffix + ".part");
    int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

// The path in `folder` whose name equals `name` without regard to letter case; the name itself
// when none does.
fs::path namesake(const fs::path& folder, const std::string& name) {
  const std::string wanted = lower(name);
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    if (lower(e.path().filename().string()) == wanted) return e.path();
  }
  return folder / name;
}

std::string dateText(std::int64_t t) {
  if (t <= 0) return {};
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
  return buf;
}

// Whether the entry's recorded attributes make it something other than a plain file (a link, a
// device, a folder).
bool notAPlainFile(zip_t* za, zip_uint64_t index, const std::string& name) {
  if (!name.empty() && (name.back() == '/' || name.back() == '\\')) return true;
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (libzip().fileGetExternalAttributes(za, index, 0, &opsys, &attributes) != 0) return false;
  if (opsys != ZIP_OPSYS_UNIX) return false;
  const mode_t mode = static_cast<mode_t>(attributes >> 16);
  return (mode & S_IFMT) != 0 && !S_ISREG(mode);
}

// Reads one entry to its end, handing the bytes to `sink`; the checksum is checked by libzip at
// the end. False with the problem in `problem`.
template <class Sink>
bool readEntry(zip_t* za, zip_uint64_t index, std::uint64_t expected, Sink&& sink, std::string& problem) {
  zip_file_t* f = libzip().fopenIndex(za, index, 0);
  if (!f) {
    problem = libzip().strerror(za);
    return false;
  }
  std::vector<char> buffer(1 << 16);
  std::uint64_t total = 0;
  bool ok = true;
  for (;;) {
    zip_int64_t n = libzip().fread(f, buffer.data(), buffer.size());
    if (n < 0) {
      problem = libzip().fileStrerror(f);
      ok = false;
      break;
    }
    if (n == 0) break;
    total += std::uint64_t(n);
    if (total > expected || total > kLargestEntry) {
      problem = "more data than the entry's recorded size";
      ok = false;
      break;
    }
    if (!sink(buffer.data(), size_t(n))) {
      problem = std::strerror(errno);
      ok = false;
      break;
    }
  }
  if (ok && total != expected) {
    problem = "entry is shorter than its recorded size";
    ok = false;
  }
  libzip().fclose(f);
  return ok;
}

// Calls `each(index, stat)` for every entry in order; false (with the error reported) when an
// entry's record cannot be read or `each` says stop.
template <class Each>
bool forEachEntry(zip_t* za, const fs::path& archive, const Report& report, Each&& each) {
  const zip_int64_t count = libzip().getNumEntries(za, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    libzip().statInit(&st);
    if (libzip().statIndex(za, zip_uint64_t(i), 0, &st) != 0) {
      error(report, archive.string(), libzip().strerror(za));
      return false;
    }
    if (!each(zip_uint64_t(i), st)) return false;
  }
  return true;
}

}  // namespace

std::string bareEntryName(const std::string& entryName) {
  const size_t cut = entryName.find_last_of("/\\");
  std::string bare = cut == std::string::npos ? entryName : entryName.substr(cut + 1);
  if (bare.empty() || bare == "." || bare == "..") return {};
  for (unsigned char c : bare)
    if (c < 32 || c == 127) return {};
  return bare;
}

namespace {

// The archive written under `temporary` given to `group` to read (0640), through the file itself,
// never a link put in its place; it stays 0600 where this account may not give it that group.
void shareWithGroup(const fs::path& temporary, gid_t group) {
  const int fd = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_gid == group || ::fchown(fd, uid_t(-1), group) == 0))
    ::fchmod(fd, 0640);
  ::close(fd);
}

}  // namespace

bool createArchive(const fs::path& archive, const std::vector<ArchiveInput>& files, const Report& report,
                   const std::string& comment, std::optional<gid_t> readingGroup) {
  if (!zipLibraryLoaded(archive, report)) return false;
  for (const ArchiveInput& in : files) {
    std::error_code ec;
    if (!fs::is_regular_file(in.file, ec)) {
      error(report, in.file.string(), "file not found");
      return false;
    }
  }
  fs::path folder = archive.parent_path();
  if (folder.empty()) folder = ".";
  fs::path temporary;
  // An archive holds every table and the settings with the mail password: it is the user's alone,
  // also in a folder others may read (the library keeps the mode of the file it replaces).
  int fd = createUniqueFile(folder, archive.filename().string(), temporary, 0600);
  if (fd < 0) {
    error(report, archive.string(), std::strerror(errno));
    return false;
  }
  ::close(fd);
  int code = 0;
  zip_t* za = libzip().open(temporary.c_str(), ZIP_TRUNCATE, &code);
  if (!za) {
    error(report, archive.string(), zipErrorText(code));
    std::error_code ec;
    fs::remove(temporary, ec);
    return false;
  }
  auto fail = [&](const std::string& what, const std::string& message) {
    error(report, what, message);
    libzip().discard(za);
    std::error_code ec;
    fs::remove(temporary, ec);
    return false;
  };
  // Each file is deflated ahead where it can be, on several threads; libzip stores those bytes as
  // they are and deflates the others itself as it writes the archive. They live until it is
  // written.
  std::vector<std::unique_ptr<Deflated>> deflated;
  for (const ArchiveInput& in : files) {
    auto ahead = std::make_unique<Deflated>();
    const bool isAhead = deflateFile(in.file, *ahead);
    zip_source_t* source = isAhead ? libzip().sourceFunction(za, deflatedSource, ahead.get())
                                   : libzip().sourceFile(za, in.file.c_str(), 0, -1);
    if (!source) return fail(in.file.string(), libzip().strerror(za));
    if (isAhead) deflated.push_back(std::move(ahead));
    zip_int64_t index = libzip().fileAdd(za, in.name.c_str(), source, ZIP_FL_ENC_GUESS | ZIP_FL_OVERWRITE);
    if (index < 0) {
      libzip().sourceFree(source);
      return fail(in.file.string(), libzip().strerror(za));
    }
    if (!isAhead) libzip().setFileCompression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, kDeflateLevel);
  }
  // The comment is a note about the files, never a reason to go without them: one libzip refuses
  // (longer than a zip holds, or not UTF-8) is left out and said.
  if (!comment.empty()) {
    if (comment.size() > kLongestComment)
      say(report, kWarningMessage, "left out|comment|longer than an archive's comment may be|");
    else if (libzip().setArchiveComment(za, comment.data(), zip_uint16_t(comment.size())) != 0)
      say(report, kWarningMessage, "left out|comment|" + std::string(libzip().strerror(za)) + "|");
  }
  if (libzip().close(za) != 0) return fail(archive.string(), libzip().strerror(za));
  if (readingGroup) shareWithGroup(temporary, *readingGroup);
  std::error_code ec;
  fs::rename(temporary, archive, ec);
  if (ec) {
    error(report, archive.string(), ec.message());
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

bool extractArchive(const fs::path& archive, const fs::path& target, const Report& report, const EntryFilter& accept) {
  Reader r;
  if (!r.open(archive, report)) return false;
  struct Written {
    fs::path temporary;
    std::string bare;
    std::uint64_t size;
  };
  std::vector<Written> written;
  auto discard = [&] {
    std::error_code ec;
    for (const Written& w : written) fs::remove(w.temporary, ec);
    return false;
  };
  const bool whole = forEachEntry(r.za, archive, report, [&](zip_uint64_t i, const zip_stat_t& st) {
    const std::string name = st.name ? st.name : "";
    if (notAPlainFile(r.za, i, name)) {
      if (!name.empty() && name.back() != '/') say(report, kWarningMessage, "refused|" + name + "|not a plain file|");
      return true;
    }
    const std::string bare = bareEntryName(name);
    if (bare.empty()) {
      say(report, kWarningMessage, "refused|" + name + "|no usable file name|");
      return true;
    }
    if (accept && !accept(bare)) {
      say(report, kWarningMessage, "skipped|" + name + "|not wanted here|");
      return true;
    }
    if (std::any_of(written.begin(), written.end(), [&](const Written& w) { return lower(w.bare) == lower(bare); })) {
      say(report, kWarningMessage, "refused|" + name + "|a second entry of that name|");
      return true;
    }
    if (st.size > kLargestEntry) {
      error(report, name, "entry too large");
      return false;
    }
    fs::path temporary;
    int fd = createUniqueFile(target, bare, temporary, 0666);
    if (fd < 0) {
      error(report, name, std::strerror(errno));
      return false;
    }
    written.push_back({temporary, bare, st.size});
    std::string problem;
    bool ok = readEntry(r.za, i, st.size, [fd](const char* d, size_t n) { return writeAll(fd, d, n); }, problem);
    if (ok && ::fsync(fd) != 0) {
      ok = false;
      problem = std::strerror(errno);
    }
    if (::close(fd) != 0 && ok) {
      ok = false;
      problem = std::strerror(errno);
    }
    if (!ok) {
      error(report, name, problem);
      return false;
    }
    if (st.valid & ZIP_STAT_MTIME) {
      struct timespec times[2] = {{st.mtime, 0}, {st.mtime, 0}};
      ::utimensat(AT_FDCWD, temporary.c_str(), times, 0);
    }
    return true;
  });
  if (!whole) return discard();
  // Every entry is whole: now each takes its namesake's place.
  for (size_t k = 0; k < written.size(); ++k) {
    const fs::path destination = namesake(target, written[k].bare);
    std::error_code ec;
    fs::rename(written[k].temporary, destination, ec);
    if (ec) {
      error(report, destination.string(), ec.message());
      for (size_t m = k; m < written.size(); ++m) fs::remove(written[m].temporary, ec);
      return false;
    }
    say(report, kFileMessage, "extracted|" + destination.string() + "|" + std::to_string(written[k].size) + "|");
  }
  return true;
}

bool listArchive(const fs::path& archive, std::vector<ArchiveEntry>* entries, const Report& report) {
  Reader r;
  if (!r.open(archive, report)) return false;
  return forEachEntry(r.za, archive, report, [&](zip_uint64_t index, const zip_stat_t& st) {
    ArchiveEntry e;
    e.name = st.name ? st.name : "";
    e.plainFile = !notAPlainFile(r.za, index, e.name);
    e.size = st.size;
    e.packed = st.comp_size;
    e.crc = st.crc;
    e.modified = (st.valid & ZIP_STAT_MTIME) ? std::int64_t(st.mtime) : 0;
    say(report, kFileMessage,
        "listed|" + e.name + "|" + std::to_string(e.size) + "|" + std::to_string(e.packed) + "|" + dateText(e.modified) + "|");
    if (entries) entries->push_back(std::move(e));
    return true;
  });
}

bool archiveComment(const fs::path& archive, std::string& comment) {
  comment.clear();
  Reader r;
  if (!r.open(archive, {})) return false;
  int length = 0;
  if (const char* text = libzip().getArchiveComment(r.za, &length, ZIP_FL_ENC_RAW); text && length > 0)
    comment.assign(text, size_t(length));
  return true;
}

bool readEntryText(const fs::path& archive, const std::string& bareName, std::string& text, std::uint64_t limit) {
  text.clear();
  Reader r;
  if (!r.open(archive, {})) return false;
  bool found = false;
  bool read = false;
  forEachEntry(r.za, archive, {}, [&](zip_uint64_t index, const zip_stat_t& st) {
    const std::string name = st.name ? st.name : "";
    if (lower(bareEntryName(name)) != lower(bareName) || notAPlainFile(r.za, index, name)) return true;
    found = true;
    if (st.size > limit) return false;
    std::string problem;
    read = readEntry(r.za, index, st.size, [&](const char* d, size_t n) { return text.append(d, n), true; }, problem);
    return false;
  });
  if (!read) text.clear();
  return found && read;
}

bool testArchive(const fs::path& archive, const Report& report) {
  Reader r;
  if (!r.open(archive, report)) return false;
  bool whole = true;
  const bool read = forEachEntry(r.za, archive, report, [&](zip_uint64_t index, const zip_stat_t& st) {
    std::string problem;
    if (!readEntry(r.za, index, st.size, [](const char*, size_t) { return true; }, problem)) {
      error(report, st.name ? st.name : "", problem);
      whole = false;
    }
    return true;
  });
  return read && whole;
}

}  // namespace vt::zip
