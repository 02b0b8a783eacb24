// Reading the app's string settings file: line by line, a bad line costs only itself, and the
// warnings about a hostile file stay a handful of short lines.
#include "engine/settings/app_config.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "engine/platform/log.h"
#include "engine/settings/key_value.h"

namespace engine {

// Fills one process-wide map from a settings file and answers lookups from it. load() reads the
// whole text, walks its lines and stores only the keys its caller lists; other bad or unknown
// lines end in a capped warning. Until load() has run, and after reset(), getString() gives the
// caller's default.
AppConfig& AppConfig::getInstance() {
  static AppConfig config;
  return config;
}

void AppConfig::load(const std::string& path, const std::vector<std::string>& keys) {
  // Cleared before the read, so every early return below leaves the store empty rather than
  // holding values of an earlier file.
  values_.clear();
  const char* file = path.c_str();
  std::string text, why;
  switch (readSmallFile(path, kMaxSettingsFileBytes, &text, &why)) {
    case FileRead::kRead:
      break;
    case FileRead::kMissing:
      return;
    case FileRead::kNotRegular:
      log("app settings: %s is %s, not a readable file; using the defaults", file, why.c_str());
      return;
    case FileRead::kTooLarge:
      log("app settings: %s is %s; using the defaults", file, why.c_str());
      return;
    case FileRead::kFailed:
      log("app settings: %s could not be read (%s); using the defaults", file, why.c_str());
      return;
  }

  int warned = 0, not_shown = 0;
  std::set<std::string, std::less<>> unknown_seen;
  // The reader and its lines are views into text, which must stay alive and unchanged throughout
  // the loop; values are copied into the map for that reason.
  KeyValueReader reader(text, /*comments=*/true);
  KeyValueLine line;
  while (reader.next(&line)) {
    std::string problem;
    switch (line.kind) {
      case LineKind::kBlank:
      case LineKind::kComment:
        // Continue goes on to the next line, while break leaves only the switch and reaches the
        // warning below.
        continue;
      case LineKind::kNoEquals:
        problem = "no '=' in it";
        break;
      case LineKind::kBadKey:
        problem = line.key.empty() ? "an empty key"
                                   : "a bad key (letters, digits, '_', '.', '-' expected)";
        break;
      case LineKind::kNulByte:
        problem = "a NUL byte";
        break;
      case LineKind::kSetting:
        if (std::find(keys.begin(), keys.end(), line.key) != keys.end()) {
          values_[std::string(line.key)] = std::string(line.value);
          continue;
        }
        // One word per unknown key, however often it stands in the file.
        if (!unknown_seen.emplace(line.key).second) continue;
        problem = "the unknown key " + quotedShort(line.key);
        break;
    }
    // With eight bad lines, the first five are logged and the other three only counted, so the
    // closing line says 3.
    if (warned == kMaxWarnings) {
      ++not_shown;
      continue;
    }
    ++warned;
    log("app settings: %s line %d has %s; skipped", file, line.number, problem.c_str());
  }
  if (not_shown > 0) {
    log("app settings: %s has %d more bad lines or unknown keys, not shown", file, not_shown);
  }
}

std::string AppConfig::getString(const std::string& key, const std::string& default_value) const {
  const auto it = values_.find(key);
  return it == values_.end() ? default_value : it->second;
}

void AppConfig::reset() { values_.clear(); }

}  // namespace engine
