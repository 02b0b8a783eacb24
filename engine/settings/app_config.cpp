// Reading the app's string settings file: line by line, a bad line costs only itself.
#include "engine/settings/app_config.h"

#include <filesystem>  // Required for: status() [missing file vs. unreadable file]
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "engine/platform/log.h"

namespace engine {

namespace {

bool isKeyChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-';
}

std::string_view trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The reason a line is refused, or null when it holds a setting (or nothing).
const char* parseLine(std::string_view line, std::map<std::string, std::string>* values) {
  const std::string_view content = trim(line);
  if (content.empty() || content.front() == '#') return nullptr;
  const std::size_t eq = content.find('=');
  if (eq == std::string_view::npos) return "no '=' in it";
  const std::string_view key = trim(content.substr(0, eq));
  if (key.empty()) return "an empty key";
  for (char c : key) {
    if (!isKeyChar(c)) return "a bad key (letters, digits, '_', '.', '-' expected)";
  }
  (*values)[std::string(key)] = std::string(trim(content.substr(eq + 1)));
  return nullptr;
}

}  // namespace

AppConfig& AppConfig::getInstance() {
  static AppConfig config;
  return config;
}

void AppConfig::load(const std::string& path) {
  values_.clear();
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(path, ec);
  if (st.type() == std::filesystem::file_type::not_found) return;
  if (ec || st.type() != std::filesystem::file_type::regular) {
    log("app settings: %s is not a readable file; using the defaults", path.c_str());
    return;
  }
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    log("app settings: %s could not be read; using the defaults", path.c_str());
    return;
  }

  std::string_view rest(text);
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  int line_no = 0;
  while (!rest.empty()) {
    ++line_no;
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (const char* reason = parseLine(line, &values_)) {
      log("app settings: %s line %d has %s; skipped", path.c_str(), line_no, reason);
    }
  }
}

std::string AppConfig::getString(const std::string& key, const std::string& default_value) const {
  const auto it = values_.find(key);
  return it == values_.end() ? default_value : it->second;
}

void AppConfig::reset() { values_.clear(); }

}  // namespace engine
