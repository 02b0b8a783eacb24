// The engine's stored settings: named integers kept in one small text file, written so that a
// crash at any moment leaves either the old file or the new one whole. A file that cannot be
// trusted is reported once, kept aside, and read as defaults; nothing here ever crashes the game.
#pragma once

#include <map>
#include <string>
#include <string_view>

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
// ends and a complete last line without its newline; a key given twice keeps its last value.
// Any other line, or a file larger than kMaxFileBytes, makes the whole file corrupt: one
// warning line goes to the debug log, the file is renamed to "<file>.corrupt" and the store
// reads as defaults (no value of a corrupt file is used, not even its valid lines).
//
// flush() writes "<file>.tmp" in the same folder, syncs it, renames it over the file and syncs
// the folder. The first failed flush logs one warning; later failures stay quiet until a flush
// succeeds again. Values always stay in memory, whatever happens on disk.
//
// There is one store per process; reset() gives tests a fresh one.
class UserDefault {
 public:
  // Files above this size are not read at all: they are corrupt (a real one is a few lines).
  static constexpr long kMaxFileBytes = 64 * 1024;

  static UserDefault& getInstance();

  // Uses `path` from now on and reads it; values read before are dropped. "" = memory only.
  // A missing file reads as empty, silently.
  void open(const std::string& path);
  const std::string& path() const { return path_; }

  // `default_value` when the key has no value (or is not a valid key).
  int getIntegerForKey(const char* key, int default_value) const;
  // Keeps the value in memory until the next flush(). A key that the file format cannot hold
  // (empty, or with other characters than the ones above) is refused with a warning.
  void setIntegerForKey(const char* key, int value);

  // Writes every value to the file crash-safely. Returns false when the write failed (the
  // values stay in memory). With the "" path it writes nothing and returns true.
  bool flush();

  // Forget all values and the path (a fresh store for tests).
  void reset();

 private:
  UserDefault() = default;
  void read();

  std::string path_;
  std::map<std::string, int> values_;
  // Set by a failed flush whose warning has been logged (or when opening already told why
  // flushes must fail); cleared by a successful flush, open() and reset().
  bool flush_warned_ = false;
};

}  // namespace engine
