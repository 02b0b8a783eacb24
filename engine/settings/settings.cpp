// The stored settings: reading and checking the "key=value" file, and the crash-safe flush
// (temporary file, fsync, rename, fsync of the folder). Plain POSIX, no SDL.
#include "engine/settings/settings.h"

#include <fcntl.h>     // Required for: open(), O_* flags
#include <sys/stat.h>  // Required for: fstat() [type and size of the file before reading]
#include <unistd.h>    // Required for: read(), write(), fsync(), close(), unlink()

#include <cerrno>
#include <cstdint>
#include <cstdio>  // Required for: rename()
#include <cstring>
#include <string_view>

#include "engine/platform/log.h"

namespace engine {

namespace {

bool isKeyChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-';
}

bool isValidKey(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    if (!isKeyChar(c)) return false;
  }
  return true;
}

enum class ValueError { kNone, kNotInteger, kOutOfRange };

// Strict decimal: an optional '-' and at least one digit, nothing else (no blanks, no '+'), so
// every file we accept is one we could have written ourselves.
ValueError parseValue(std::string_view text, int* out) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) i = 1;
  if (i == text.size()) return ValueError::kNotInteger;
  const std::int64_t limit = negative ? std::int64_t{2147483648} : std::int64_t{2147483647};
  std::int64_t magnitude = 0;
  bool too_big = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return ValueError::kNotInteger;
    // Keep scanning after an overflow: "99999999999999999999x" is not an integer at all.
    if (!too_big) {
      magnitude = magnitude * 10 + (c - '0');
      if (magnitude > limit) too_big = true;
    }
  }
  if (too_big) return ValueError::kOutOfRange;
  *out = static_cast<int>(negative ? -magnitude : magnitude);
  return ValueError::kNone;
}

std::string tooLarge() {
  return "larger than " + std::to_string(UserDefault::kMaxFileBytes) + " bytes";
}

// Parses the whole file into `values`; on the first bad line returns false with the reason.
bool parseFile(std::string_view text, std::map<std::string, int>* values, std::string* reason) {
  if (static_cast<long>(text.size()) > UserDefault::kMaxFileBytes) {
    *reason = tooLarge();
    return false;
  }
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int line_no = 0;
  while (!text.empty()) {
    ++line_no;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    const std::string where = "line " + std::to_string(line_no);
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      *reason = where + (line.empty() ? " is empty" : " has no '='");
      return false;
    }
    const std::string_view key = line.substr(0, eq);
    if (!isValidKey(key)) {
      *reason = where + " has a bad key (letters, digits, '_', '.', '-' expected)";
      return false;
    }
    int value = 0;
    switch (parseValue(line.substr(eq + 1), &value)) {
      case ValueError::kNone:
        break;
      case ValueError::kNotInteger:
        *reason = where + ": the value is not a decimal integer";
        return false;
      case ValueError::kOutOfRange:
        *reason = where + ": the value is outside the 32-bit range";
        return false;
    }
    (*values)[std::string(key)] = value;  // a repeated key: the last one wins
  }
  return true;
}

// `err` is taken by the caller right after the failed call, before any string work can touch it.
std::string failure(const std::string& what, int err) { return what + ": " + std::strerror(err); }

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool writeAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes `data` to `path` crash-safely. On failure returns false with the reason.
bool replaceFile(const std::string& path, const std::string& data, std::string* reason) {
  const std::string tmp = path + ".tmp";
  // O_TRUNC: a temporary file left by a crash in an earlier flush is simply overwritten.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int err = errno;
    *reason = failure("cannot create \"" + tmp + "\"", err);
    return false;
  }
  bool ok = writeAll(fd, data);
  if (!ok) {
    const int err = errno;
    *reason = failure("cannot write \"" + tmp + "\"", err);
  }
  // The data must be on disk before the rename makes it the file; otherwise a crash could leave
  // the new name pointing at an empty or partial file.
  if (ok && ::fsync(fd) != 0) {
    const int err = errno;
    ok = false;
    *reason = failure("cannot sync \"" + tmp + "\"", err);
  }
  if (::close(fd) != 0 && ok) {
    const int err = errno;
    ok = false;
    *reason = failure("cannot close \"" + tmp + "\"", err);
  }
  if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ok = false;
    *reason = failure("cannot rename the temporary file over it", err);
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // The rename itself lives in the folder; until the folder is synced a crash may bring back
  // the old file (whole, but old).
  const std::string folder = folderOf(path);
  const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) {
    const int err = errno;
    *reason = failure("cannot open its folder \"" + folder + "\" to sync it", err);
    return false;
  }
  ok = ::fsync(dir_fd) == 0;
  if (!ok) {
    const int err = errno;
    *reason = failure("cannot sync its folder \"" + folder + "\"", err);
  }
  ::close(dir_fd);
  return ok;
}

// Moves a corrupt file aside so that the player's data is not overwritten by the next flush.
void keepAside(const std::string& path, const std::string& reason) {
  const std::string aside = path + ".corrupt";
  if (std::rename(path.c_str(), aside.c_str()) == 0) {
    log("engine: settings file \"%s\" is corrupt (%s); kept aside as \"%s\", using defaults",
        path.c_str(), reason.c_str(), aside.c_str());
  } else {
    const int err = errno;
    const std::string why = failure("rename failed", err);
    log("engine: settings file \"%s\" is corrupt (%s); could not keep it aside as \"%s\" (%s), "
        "using defaults",
        path.c_str(), reason.c_str(), aside.c_str(), why.c_str());
  }
}

}  // namespace

SettingsText parseSettingsText(std::string_view text) {
  SettingsText parsed;
  if (!parseFile(text, &parsed.values, &parsed.error)) parsed.values.clear();
  return parsed;
}

std::string formatSettingsText(const std::map<std::string, int>& values) {
  std::string data;
  for (const auto& [key, value] : values) {  // std::map: sorted by key
    data += key;
    data += '=';
    data += std::to_string(value);
    data += '\n';
  }
  return data;
}

UserDefault& UserDefault::getInstance() {
  static UserDefault instance;
  return instance;
}

void UserDefault::open(const std::string& path) {
  path_ = path;
  values_.clear();
  flush_warned_ = false;
  if (!path_.empty()) read();
}

void UserDefault::read() {
  // O_NONBLOCK: a FIFO at the path must not hang the game at start-up.
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // No file yet (or no folder yet): nothing stored, which is not worth a warning.
    if (errno == ENOENT || errno == ENOTDIR) return;
    const int err = errno;
    const std::string why = failure("open failed", err);
    log("engine: settings file \"%s\" cannot be read (%s); using defaults", path_.c_str(),
        why.c_str());
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    const std::string why = failure("fstat failed", err);
    ::close(fd);
    log("engine: settings file \"%s\" cannot be read (%s); using defaults", path_.c_str(),
        why.c_str());
    return;
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    log("engine: settings file \"%s\" is a folder, not a file; using defaults, settings will not "
        "be saved",
        path_.c_str());
    // The reason every flush will fail is given now; the flushes stay quiet.
    flush_warned_ = true;
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    log("engine: settings file \"%s\" is not a regular file; using defaults", path_.c_str());
    return;
  }
  if (st.st_size > kMaxFileBytes) {
    ::close(fd);
    keepAside(path_, tooLarge());
    return;
  }

  // Read at most one byte past the cap: a file that grew after fstat is still refused whole.
  std::string text;
  char buf[4096];
  bool read_failed = false;
  std::string why;
  while (static_cast<long>(text.size()) <= kMaxFileBytes) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      read_failed = true;
      const int err = errno;
      why = failure("read failed", err);
      break;
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (read_failed) {
    log("engine: settings file \"%s\" cannot be read (%s); using defaults", path_.c_str(),
        why.c_str());
    return;
  }
  // A file that grew past the cap after fstat is refused here, by the parse.
  SettingsText parsed = parseSettingsText(text);
  if (!parsed.ok()) {
    keepAside(path_, parsed.error);
    return;
  }
  values_ = std::move(parsed.values);
}

int UserDefault::getIntegerForKey(const char* key, int default_value) const {
  if (key == nullptr) return default_value;
  const auto it = values_.find(key);
  return it == values_.end() ? default_value : it->second;
}

void UserDefault::setIntegerForKey(const char* key, int value) {
  // A key the format cannot hold would make the next read call the whole file corrupt.
  if (key == nullptr || !isValidKey(key)) {
    log("engine: setIntegerForKey: refused the key \"%s\" (letters, digits, '_', '.', '-' "
        "expected)",
        key == nullptr ? "(null)" : key);
    return;
  }
  values_[key] = value;
}

bool UserDefault::flush() {
  if (path_.empty()) return true;
  const std::string data = formatSettingsText(values_);
  std::string reason;
  if (!replaceFile(path_, data, &reason)) {
    if (!flush_warned_) {
      log("engine: cannot save settings file \"%s\" (%s); the values stay in memory",
          path_.c_str(), reason.c_str());
      flush_warned_ = true;
    }
    return false;
  }
  flush_warned_ = false;
  return true;
}

void UserDefault::reset() {
  path_.clear();
  values_.clear();
  flush_warned_ = false;
}

}  // namespace engine
