// The app's own string settings: a small read-only "key=value" text file that the host loads at
// start (identifiers, host names). The game never touches files; it asks this service for values
// by key and falls back to its own defaults for anything the file does not give.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace engine {

// File format, one setting per line:
//   key=value
// - a key is made of letters, digits, '_', '.' and '-'; blanks around the key and the value are
//   dropped, blanks inside the value are kept, and everything after the first '=' is the value
//   (so a value may itself hold '=');
// - empty lines and lines whose first non-blank character is '#' are ignored;
// - CRLF line ends and a UTF-8 byte-order mark at the start are accepted; a key given twice keeps
//   its last value.
// A file larger than the settings store's limit (kMaxSettingsFileBytes) is not read: one warning,
// no values. Any other bad line (no '=', a bad key, a NUL byte) and each key the app does not
// know get one warning in the debug log naming the file and the line number, and are skipped;
// the rest of the file still counts. At most kMaxWarnings such warnings are logged per load, and
// then one line that counts the others.
//
// There is one store per process; reset() gives tests a fresh one.
class AppConfig {
 public:
  static constexpr int kMaxWarnings = 5;

  static AppConfig& getInstance();

  // Replaces every value with the ones in `path` for the keys in `keys`. A missing file gives
  // no values, silently; a file that exists but cannot be read gives no values and one warning.
  void load(const std::string& path, const std::vector<std::string>& keys);

  // The value of `key`, or `default_value` when no loaded line gave one.
  std::string getString(const std::string& key, const std::string& default_value) const;

  // Forgets every value.
  void reset();

 private:
  AppConfig() = default;
  std::map<std::string, std::string> values_;
};

}  // namespace engine
