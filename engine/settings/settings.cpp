// The stored settings: reading and checking the "key=value" file, the lock that lets one process
// save it, keeping corrupt files aside, and the crash-safe flush (unique temporary file, fsync,
// rename, fsync of the folder). Plain POSIX, no SDL.
#include "engine/settings/settings.h"

#include <dirent.h>    // Required for: opendir(), readdir() [temporary files of killed runs]
#include <fcntl.h>     // Required for: open(), O_* flags
#include <sys/file.h>  // Required for: flock() [one process saves a file]
#include <sys/stat.h>  // Required for: lstat() [links and file types at the save's names]
#include <unistd.h>    // Required for: write(), fsync(), close(), unlink(), readlink(), getpid()

#include <cerrno>
#include <chrono>
#include <csignal>  // Required for: kill() [is the lock file's process alive]
#include <cstdint>
#include <cstdio>  // Required for: rename(), renameat2()
#include <cstring>
#include <string_view>

#include "engine/platform/log.h"

namespace engine {

namespace {

constexpr const char* kNotSaved = "progress will not be saved this run";

enum class ValueError { kNone, kNotInteger, kOutOfRange };

// Strict decimal: an optional '-' and at least one digit, nothing else (no '+', no blanks
// inside), so every value we accept is one we could have written ourselves.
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
  KeyValueReader reader(text, /*comments=*/false);
  KeyValueLine line;
  while (reader.next(&line)) {
    const std::string where = "line " + std::to_string(line.number);
    switch (line.kind) {
      case LineKind::kBlank:
      case LineKind::kComment:
        continue;
      case LineKind::kNoEquals:
        *reason = where + " has no '='";
        return false;
      case LineKind::kBadKey:
        *reason = where + " has a bad key (letters, digits, '_', '.', '-' expected)";
        return false;
      case LineKind::kNulByte:
        *reason = where + " holds a NUL byte";
        return false;
      case LineKind::kSetting:
        break;
    }
    int value = 0;
    switch (parseValue(line.value, &value)) {
      case ValueError::kNone:
        break;
      case ValueError::kNotInteger:
        *reason = where + ": the value is not a decimal integer";
        return false;
      case ValueError::kOutOfRange:
        *reason = where + ": the value is outside the 32-bit range";
        return false;
    }
    (*values)[std::string(line.key)] = value;  // a repeated key: the last one wins
  }
  return true;
}

// `err` is taken by the caller right after the failed call, before any string work can touch it.
std::string failure(const std::string& what, int err) { return what + ": " + std::strerror(err); }

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

enum class Resolved { kFile, kDangling, kFailed };

// Follows the links that stand at `path` itself (folders on the way may be links: a rename
// in them works as well) to the name a flush must replace.
Resolved followLinks(const std::string& path, std::string* target, std::string* reason) {
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) {
      const int err = errno;
      *target = at;
      if ((err == ENOENT || err == ENOTDIR) && hops > 0) return Resolved::kDangling;
      if (err == ENOENT || err == ENOTDIR) return Resolved::kFile;  // nothing there yet
      *reason = failure("lstat failed", err);
      return Resolved::kFailed;
    }
    if (!S_ISLNK(st.st_mode)) {
      *target = at;
      return Resolved::kFile;
    }
    char buf[4096];
    const ssize_t n = ::readlink(at.c_str(), buf, sizeof buf);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof buf) {
      const int err = n < 0 ? errno : ENAMETOOLONG;
      *reason = failure("readlink failed", err);
      return Resolved::kFailed;
    }
    const std::string link(buf, static_cast<std::size_t>(n));
    at = link.front() == '/' ? link : folderOf(at) + "/" + link;
  }
  *reason = failure("following its links", ELOOP);
  return Resolved::kFailed;
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

constexpr const char* kTempMark = ".tmp-";
constexpr std::size_t kTempSuffix = 6;

bool isTempSuffixChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A name no other flush uses at the same moment: the process id, a counter and the clock
// stirred into six letters and digits.
std::string tempName(const std::string& target) {
  static std::uint64_t counter = 0;
  std::uint64_t x =
      static_cast<std::uint64_t>(::getpid()) * std::uint64_t{0x9E3779B97F4A7C15} ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (++counter << 32);
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name = target + kTempMark;
  for (std::size_t i = 0; i < kTempSuffix; ++i) {
    x ^= x >> 31;
    x *= std::uint64_t{0xBF58476D1CE4E5B9};
    x ^= x >> 29;
    name += kChars[x % (sizeof kChars - 1)];
  }
  return name;
}

// Removes the temporary files that killed flushes left beside `target`. Only the lock holder
// calls this, so no other flush is using one. unlink() removes a planted link, not its target.
void removeStaleTemps(const std::string& target) {
  const std::string folder = folderOf(target);
  const std::string prefix = nameOf(target) + kTempMark;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dir_fd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name.size() != prefix.size() + kTempSuffix || name.substr(0, prefix.size()) != prefix) {
      continue;
    }
    bool ours = true;
    for (const char c : name.substr(prefix.size())) ours = ours && isTempSuffixChar(c);
    if (ours) ::unlinkat(dir_fd, entry->d_name, 0);
  }
  ::closedir(dir);
}

// Writes `data` to `target` crash-safely. On failure returns false with the reason.
bool replaceFile(const std::string& target, const std::string& data, std::string* reason) {
  // The name may have changed hands since open(): never rename over anything but a file.
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    *reason = quoted(target) + " is now " + fileKindName(static_cast<unsigned>(st.st_mode)) +
              ", not a regular file";
    return false;
  }
  // O_EXCL with O_CREAT never follows a link, and a unique name leaves nothing to plant.
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    tmp = tempName(target);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) {
      const int err = errno;
      *reason = failure("cannot create a temporary file \"" + tmp + "\"", err);
      return false;
    }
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
  if (ok && std::rename(tmp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ok = false;
    *reason = failure("cannot rename the temporary file over " + quoted(target), err);
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // The rename itself lives in the folder; until the folder is synced a crash may bring back
  // the old file (whole, but old).
  const std::string folder = folderOf(target);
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

// Renames `from` to `to` unless something already has that name.
bool renameNoReplace(const std::string& from, const std::string& to) {
#ifdef __linux__
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // Without an atomic no-replace rename: a second name made exclusively, then the first goes.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

// The process named in the lock file at `lock_fd`: "process 123 (spindora)", or a plain
// "another process" when it has not written its id yet.
std::string lockHolder(int lock_fd) {
  // The holder writes its id just after it takes the lock: until then the file holds nothing
  // or the id of an earlier holder, gone now. Wait a little for the id of a living process.
  long pid = 0;
  for (int attempt = 0; attempt <= 20; ++attempt) {
    if (attempt > 0) ::usleep(1000);
    char buf[32] = {};
    const ssize_t n = ::pread(lock_fd, buf, sizeof buf - 1, 0);
    pid = 0;
    for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9' && pid < 100000000; ++i) {
      pid = pid * 10 + (buf[i] - '0');
    }
    if (pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)) break;
    pid = 0;
  }
  if (pid <= 0) return "another process";
  std::string holder = "process " + std::to_string(pid);
  // Its program's name, where the system tells it.
  const std::string comm = "/proc/" + std::to_string(pid) + "/comm";
  std::string text, why;
  if (readSmallFile(comm, 64, &text, &why) == FileRead::kRead) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!text.empty()) holder += " (" + text + ")";
  }
  return holder;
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
  releaseLock();
  unlocked_text_.reset();
  path_ = path;
  target_.clear();
  values_.clear();
  may_write_ = true;
  flush_warned_ = false;
  if (!path_.empty()) read();
  // A run that will not save holds no lock: a later run may well be able to.
  if (!may_write_) releaseLock();
}

UserDefault::Lock UserDefault::takeLock(std::string* detail, bool name_holder) {
  const std::string lock_path = target_ + ".lock";
  const std::string cannot = "cannot make the lock file " + quoted(lock_path);
  // Never through a link, and never anything but a regular file: opening a device can act on it.
  struct stat st {};
  if (::lstat(lock_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    *detail = cannot + ": " + fileKindName(static_cast<unsigned>(st.st_mode)) + " stands there";
    return Lock::kNone;
  }
  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  // flock() needs no write access: a lock file this user may not write (left by a run of
  // another user, say) still locks, it only cannot name us.
  const bool writable = fd >= 0;
  if (fd < 0 && errno == EACCES) {
    fd = ::open(lock_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) {
    const int err = errno;
    *detail = failure(cannot, err);
    return Lock::kNone;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    *detail = cannot + ": not a regular file";
    return Lock::kNone;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    if (err == EWOULDBLOCK) {
      *detail = name_holder ? lockHolder(fd) : "another process";
    } else {
      *detail = failure("cannot lock " + quoted(lock_path), err);
    }
    ::close(fd);
    return err == EWOULDBLOCK ? Lock::kOtherProcess : Lock::kNone;
  }
  // Who holds it, for the warning of a later process; the lock works without it. Written over
  // the old id before the rest is cut, so a reader never finds the file empty; and never into
  // a file with a second name, which may be anyone's.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (writable && st.st_nlink == 1 &&
      ::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size())) {
    (void)::ftruncate(fd, static_cast<off_t>(pid.size()));
  }
  lock_fd_ = fd;
  removeStaleTemps(target_);
  return Lock::kHeld;
}

void UserDefault::releaseLock() {
  // close() alone, never LOCK_UN: a forked child shares this lock with its parent, and
  // unlocking would end it for both.
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = -1;
}

bool UserDefault::keepAside(const std::string& reason) {
  std::string aside = target_ + ".corrupt";
  int last_err = 0;
  for (int n = 2; n <= 101; ++n) {
    if (renameNoReplace(target_, aside)) {
      log("engine: settings file \"%s\" is corrupt (%s); kept aside as \"%s\", using defaults",
          path_.c_str(), reason.c_str(), aside.c_str());
      return true;
    }
    last_err = errno;
    // Any other failure would fail for every name.
    if (last_err != EEXIST) break;
    aside = target_ + ".corrupt." + std::to_string(n);
  }
  const std::string why = failure("rename failed", last_err);
  log("engine: settings file \"%s\" is corrupt (%s); could not keep it aside (%s), so it stays "
      "as it is; using defaults, %s",
      path_.c_str(), reason.c_str(), why.c_str(), kNotSaved);
  return false;
}

void UserDefault::read() {
  const char* file = path_.c_str();
  std::string why;
  switch (followLinks(path_, &target_, &why)) {
    case Resolved::kFile:
      break;
    case Resolved::kDangling:
      log("engine: settings file \"%s\" is a link to \"%s\", which does not exist; using "
          "defaults, %s",
          file, target_.c_str(), kNotSaved);
      may_write_ = false;
      return;
    case Resolved::kFailed:
      log("engine: settings file \"%s\" cannot be read (%s); using defaults, %s", file, why.c_str(),
          kNotSaved);
      may_write_ = false;
      return;
  }
  const std::string via = target_ == path_ ? "" : " (a link to \"" + target_ + "\")";

  // What stands there and whether it can be read, before any lock file is made beside it.
  std::string text;
  FileRead result = readSmallFile(target_, kMaxFileBytes, &text, &why);
  if (result == FileRead::kNotRegular) {
    log("engine: settings file \"%s\"%s is %s, not a regular file; using defaults, %s", file,
        via.c_str(), why.c_str(), kNotSaved);
    may_write_ = false;
    return;
  }
  if (result == FileRead::kFailed) {
    log("engine: settings file \"%s\"%s cannot be read (%s); using defaults, %s", file, via.c_str(),
        why.c_str(), kNotSaved);
    may_write_ = false;
    return;
  }

  std::string holder;
  const Lock lock = takeLock(&holder);
  // Read again under the lock: the holder before us may have saved in between, and a save of
  // older values would lower the file.
  if (lock == Lock::kHeld) result = readSmallFile(target_, kMaxFileBytes, &text, &why);
  if (lock == Lock::kOtherProcess) {
    log("engine: settings file \"%s\" is in use by %s; using the values it holds, %s", file,
        holder.c_str(), kNotSaved);
    may_write_ = false;
  }

  if (lock == Lock::kNone) {
    // A flush that takes the lock later writes only over what this read found.
    unlocked_text_.reset();
    if (result == FileRead::kRead) unlocked_text_ = text;
  }

  SettingsText parsed;
  switch (result) {
    case FileRead::kMissing:
      return;  // nothing stored yet, which is not worth a warning
    case FileRead::kRead:
      parsed = parseSettingsText(text);
      break;
    case FileRead::kTooLarge:
      parsed.error = tooLarge();
      break;
    case FileRead::kNotRegular:
    case FileRead::kFailed:
      log("engine: settings file \"%s\"%s cannot be read (%s); using defaults, %s", file,
          via.c_str(), why.c_str(), kNotSaved);
      may_write_ = false;
      return;
  }
  if (parsed.ok()) {
    values_ = std::move(parsed.values);
    return;
  }
  if (lock == Lock::kOtherProcess) {
    // The file is the other process's to keep aside.
    log("engine: settings file \"%s\" is corrupt (%s); using defaults", file, parsed.error.c_str());
    return;
  }
  if (!keepAside(parsed.error)) {
    may_write_ = false;
  } else {
    unlocked_text_.reset();  // it is gone from the path now
  }
}

bool UserDefault::unchangedSinceRead() const {
  std::string text, why;
  switch (readSmallFile(target_, kMaxFileBytes, &text, &why)) {
    case FileRead::kMissing:
      return !unlocked_text_.has_value();
    case FileRead::kRead:
      return unlocked_text_.has_value() && *unlocked_text_ == text;
    case FileRead::kNotRegular:
    case FileRead::kTooLarge:
    case FileRead::kFailed:
      break;
  }
  return false;
}

int UserDefault::getIntegerForKey(const char* key, int default_value) const {
  if (key == nullptr) return default_value;
  const auto it = values_.find(key);
  return it == values_.end() ? default_value : it->second;
}

void UserDefault::setIntegerForKey(const char* key, int value) {
  // A key the format cannot hold would make the next read call the whole file corrupt.
  if (key == nullptr || !isSettingsKey(key)) {
    log("engine: setIntegerForKey: refused the key \"%s\" (letters, digits, '_', '.', '-' "
        "expected)",
        key == nullptr ? "(null)" : key);
    return;
  }
  values_[key] = value;
}

bool UserDefault::flush() {
  if (path_.empty()) return true;
  if (!may_write_) return false;  // open() said why, once
  std::string reason;
  bool ok = true;
  if (lock_fd_ < 0) {
    // No lock file could be made at open() (its folder may not have existed): try again.
    // The holder is named only for a warning still to come: naming may wait for its id.
    switch (takeLock(&reason, /*name_holder=*/!flush_warned_)) {
      case Lock::kHeld:
        // Until now another process could save: if it did, our older values would lower its
        // file. Stand back as a later process does, and let go of the lock for the next run.
        if (!unchangedSinceRead()) {
          releaseLock();
          may_write_ = false;
          log("engine: settings file \"%s\" has changed since this run read it (another process "
              "saved it); the values stay in memory, %s",
              path_.c_str(), kNotSaved);
          return false;
        }
        break;
      case Lock::kOtherProcess:
        reason = "it is in use by " + reason;
        ok = false;
        break;
      case Lock::kNone:
        ok = false;
        break;
    }
  }
  if (ok) ok = replaceFile(target_, formatSettingsText(values_), &reason);
  if (!ok) {
    if (!flush_warned_) {
      log("engine: cannot save settings file \"%s\" (%s); the values stay in memory", path_.c_str(),
          reason.c_str());
      flush_warned_ = true;
    }
    return false;
  }
  flush_warned_ = false;
  return true;
}

void UserDefault::reset() {
  releaseLock();
  unlocked_text_.reset();
  path_.clear();
  target_.clear();
  values_.clear();
  may_write_ = true;
  flush_warned_ = false;
}

}  // namespace engine
