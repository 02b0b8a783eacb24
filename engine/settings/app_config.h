// The app's own string settings: a small read-only "key=value" text file that the host loads at
// start (identifiers, host names). The game never touches files; it asks this service for values
// by key and falls back to its own defaults for anything the file does not give.
#pragma once

#include <map>
#include <string>

namespace engine {

// File format, one setting per line:
//   key=value
// - a key is made of letters, digits, '_', '.' and '-'; blanks around the key and the value are
//   dropped, blanks inside the value are kept, and everything after the first '=' is the value
//   (so a value may itself hold '=');
// - empty lines and lines whose first non-blank character is '#' are ignored;
// - CRLF line ends and a UTF-8 byte-order mark at the start are accepted; a key given twice keeps
//   its last value.
// Any other line gets one warning in the debug log naming the file and the line number, and is
// skipped; the rest of the file still counts.
//
// There is one store per process; reset() gives tests a fresh one.
class AppConfig {
 public:
  static AppConfig& getInstance();

  // Replaces every value with the ones in `path`. A missing file gives no values, silently; a
  // file that exists but cannot be read gives no values and one warning.
  void load(const std::string& path);

  // The value of `key`, or `default_value` when no loaded line gave one.
  std::string getString(const std::string& key, const std::string& default_value) const;

  // Forgets every value.
  void reset();

 private:
  AppConfig() = default;
  std::map<std::string, std::string> values_;
};

}  // namespace engine
