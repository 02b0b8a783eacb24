// The settings files' shared reading: a small regular file read whole, and its key=value lines.
#include "engine/settings/key_value.h"

#include <fcntl.h>     // Required for: open(), O_* flags
#include <sys/stat.h>  // Required for: stat(), fstat() [type and size before reading]
#include <unistd.h>    // Required for: read(), close()

#include <cerrno>
#include <cstdio>  // Required for: snprintf() [escaped bytes in quotedShort()]
#include <cstring>

namespace engine {

namespace {

bool isKeyChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-';
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string failure(const char* what, int err) {
  return std::string(what) + ": " + std::strerror(err);
}

}  // namespace

bool isSettingsKey(std::string_view key) {
  if (key.empty()) return false;
  for (const char c : key) {
    if (!isKeyChar(c)) return false;
  }
  return true;
}

const char* fileKindName(unsigned mode) {
  switch (mode & S_IFMT) {
    case S_IFREG:
      return "a regular file";
    case S_IFDIR:
      return "a folder";
    case S_IFIFO:
      return "a FIFO";
    case S_IFCHR:
      return "a character device";
    case S_IFBLK:
      return "a block device";
    case S_IFSOCK:
      return "a socket";
    case S_IFLNK:
      return "a symbolic link";
    default:
      return "not a regular file";
  }
}

FileRead readSmallFile(const std::string& path, long max_bytes, std::string* text,
                       std::string* reason) {
  text->clear();
  reason->clear();
  // The type first: opening a FIFO could hang and opening a device can act on it.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) return FileRead::kMissing;
    *reason = failure("stat failed", err);
    return FileRead::kFailed;
  }
  if (!S_ISREG(st.st_mode)) {
    *reason = fileKindName(static_cast<unsigned>(st.st_mode));
    return FileRead::kNotRegular;
  }
  // O_NONBLOCK and O_NOCTTY: should something else take the name after stat(), opening it
  // still neither hangs nor acts on a terminal; fstat() then turns it away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT) return FileRead::kMissing;
    *reason = failure("open failed", err);
    return FileRead::kFailed;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = errno;
    ::close(fd);
    *reason = S_ISREG(st.st_mode) ? failure("fstat failed", err)
                                  : fileKindName(static_cast<unsigned>(st.st_mode));
    return S_ISREG(st.st_mode) ? FileRead::kFailed : FileRead::kNotRegular;
  }
  const std::string too_large = "larger than " + std::to_string(max_bytes) + " bytes";
  if (st.st_size > max_bytes) {
    ::close(fd);
    *reason = too_large;
    return FileRead::kTooLarge;
  }
  // At most one byte past the limit: a file that grew after fstat() is still refused whole.
  char buf[4096];
  while (static_cast<long>(text->size()) <= max_bytes) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      text->clear();
      *reason = failure("read failed", err);
      return FileRead::kFailed;
    }
    if (n == 0) break;
    text->append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (static_cast<long>(text->size()) > max_bytes) {
    text->clear();
    *reason = too_large;
    return FileRead::kTooLarge;
  }
  return FileRead::kRead;
}

KeyValueReader::KeyValueReader(std::string_view text, bool comments)
    : rest_(text), comments_(comments) {
  if (rest_.substr(0, 3) == "\xEF\xBB\xBF") rest_.remove_prefix(3);
}

bool KeyValueReader::next(KeyValueLine* line) {
  if (rest_.empty()) return false;
  const std::size_t end = rest_.find('\n');
  std::string_view raw = rest_.substr(0, end);
  rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

  *line = KeyValueLine{};
  line->number = ++number_;
  if (raw.find('\0') != std::string_view::npos) {
    line->kind = LineKind::kNulByte;
    return true;
  }
  const std::string_view content = trim(raw);
  if (content.empty()) {
    line->kind = LineKind::kBlank;
    return true;
  }
  if (comments_ && content.front() == '#') {
    line->kind = LineKind::kComment;
    return true;
  }
  const std::size_t eq = content.find('=');
  if (eq == std::string_view::npos) {
    line->kind = LineKind::kNoEquals;
    return true;
  }
  line->key = trim(content.substr(0, eq));
  if (!isSettingsKey(line->key)) {
    line->kind = LineKind::kBadKey;
    return true;
  }
  line->kind = LineKind::kSetting;
  line->value = trim(content.substr(eq + 1));
  return true;
}

std::string quotedShort(std::string_view text) {
  constexpr std::size_t kShown = 40;
  std::string_view shown = text;
  if (text.size() > kShown) {
    std::size_t cut = kShown - 3;
    // Back to the start of a UTF-8 character: never half of one in a log line.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    shown = text.substr(0, cut);
  }
  std::string out = "\"";
  for (const char c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(byte));
      out += hex;
    } else {
      out += c;
    }
  }
  out += '"';
  if (shown.size() < text.size()) {
    out.insert(out.size() - 1, "...");
    out += " (" + std::to_string(text.size()) + " bytes)";
  }
  return out;
}

}  // namespace engine
