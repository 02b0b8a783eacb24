// The engine's stored settings: named integers kept in one small text file, written so that a
// crash at any moment leaves either the old file or the new one whole. A file that cannot be
// trusted is reported once, kept aside, and read as defaults; nothing here ever crashes the game.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/settings/key_value.h"

namespace engine {

// What the text of a settings file holds: its values, or why the whole file is corrupt.
struct SettingsText {
  std::map<std::string, int> values;  // empty when the text is corrupt
  std::string error;                  // "" when the text is good, else e.g. "line 3 has no '='"
  bool ok() const { return error.empty(); }
};

// Reads settings text in the format UserDefault describes below (size cap included). Pure: no
// I/O and no log; UserDefault reads every file through it.
SettingsText parseSettingsText(std::string_view text);
// The text UserDefault::flush() writes for `values`: sorted "key=value\n" lines. Keys must be
// ones the format can hold (UserDefault refuses any other).
std::string formatSettingsText(const std::map<std::string, int>& values);

// Integer settings in one small text file of "key=value" lines.
//
// File format: one "key=value" line per key, sorted by key, each ending in "\n"; a key is made
// of letters, digits, '_', '.' and '-'; a value is a signed 32-bit decimal integer ("-1" is a
// value like any other). Reading also accepts a UTF-8 byte-order mark at the start, CRLF line
// ends, a complete last line without its newline, blank lines, and spaces or tabs around the
// key, the '=' and the value; a key given twice keeps its last value. Any other line, or a file
// larger than kMaxFileBytes, makes the whole file corrupt: one warning line goes to the debug
// log, the file is kept aside as "<file>.corrupt" (or "<file>.corrupt.2", ".3", ...: an earlier
// kept-aside file is never replaced) and the store reads as defaults (no value of a corrupt
// file is used, not even its valid lines).
//
// The file is the player's only record, so nothing at the path is ever destroyed. The store
// never writes, renames or replaces, and keeps its values in memory for the run after one
// warning, when the path holds something it cannot read (an unreadable file, a folder, a FIFO,
// a device, a socket, a link to one of them or a dangling link), when a corrupt file cannot be
// kept aside, and when another process uses the file. A link to a regular file is saved through:
// the link stays and the file it leads to is replaced.
//
// One process at a time saves a given file: open() takes an advisory lock (flock) on
// "<file>.lock" beside it (beside the file a link leads to, like the temporary and kept-aside
// files), writes its process id there and holds it until the store is opened on another path
// or reset (the lock file itself stays: removing it could let two processes lock apart), or
// until it finds it must not write this run. A later process on the same file reads its values,
// says which process holds it, and saves nothing.
// When the lock file cannot be made (no folder yet), every flush tries again; one that takes
// it saves only while the file still holds what open() read, else it stops saving for the run
// (another process saved meanwhile) with one warning. A lock file this user may not write still
// locks.
//
// flush() writes a new temporary file "<file>.tmp-XXXXXX" of a unique name in the same folder
// (created exclusively, never through a link), syncs it, renames it over the file and syncs the
// folder; every failure removes it, and the lock holder removes those left by killed runs. The
// first failed flush logs one warning; later failures stay quiet until a flush succeeds again.
// Values always stay in memory, whatever happens on disk.
//
// There is one store per process; reset() gives tests a fresh one. A forked child shares the
// parent's lock: it may flush, but must not open() the same file again.
class UserDefault {
 public:
  // Files above this size are not read at all: they are corrupt (a real one is a few lines).
  static constexpr long kMaxFileBytes = kMaxSettingsFileBytes;

  static UserDefault& getInstance();

  // Uses `path` from now on, takes its lock and reads it; values read before are dropped and
  // an earlier path's lock is let go. "" = memory only. A missing file reads as empty, silently.
  void open(const std::string& path);
  const std::string& path() const { return path_; }

  // `default_value` when the key has no value (or is not a valid key).
  int getIntegerForKey(const char* key, int default_value) const;
  // Keeps the value in memory until the next flush(). A key that the file format cannot hold
  // (empty, or with other characters than the ones above) is refused with a warning.
  void setIntegerForKey(const char* key, int value);

  // Writes every value to the file crash-safely. Returns false when nothing was written: the
  // write failed, or open() found that this run must not write (the values stay in memory).
  // With the "" path it writes nothing and returns true.
  bool flush();

  // Forget all values and the path, and let go of the lock (a fresh store for tests).
  void reset();

 private:
  enum class Lock { kNone, kHeld, kOtherProcess };

  UserDefault() = default;
  void read();
  // Takes the lock on the file flushes write, cleaning up what killed runs left.
  // `detail`: who holds it (kOtherProcess; by its process id when `name_holder`), or why there
  // is no lock (kNone).
  Lock takeLock(std::string* detail, bool name_holder = true);
  void releaseLock();
  bool keepAside(const std::string& reason);
  // Whether the file still holds what open() read while it could not take the lock.
  bool unchangedSinceRead() const;

  std::string path_;    // as given to open()
  std::string target_;  // the regular file flushes replace: path_ with its links followed
  std::map<std::string, int> values_;
  // False once open() found a reason never to write this run (its one warning given).
  bool may_write_ = true;
  int lock_fd_ = -1;
  // What open() read while it could not take the lock (no value: no file there); a flush that
  // takes the lock later saves only while the file still holds just that.
  std::optional<std::string> unlocked_text_;
  // Set by a failed flush whose warning has been logged; cleared by a successful flush,
  // open() and reset().
  bool flush_warned_ = false;
};

}  // namespace engine
