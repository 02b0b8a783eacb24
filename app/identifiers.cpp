// The identifiers in force, taken from the app's settings file with checks that keep a setting
// from changing what a store link or an ad request points at.
#include "app/identifiers.h"

#include "engine/platform/log.h"
#include "engine/settings/app_config.h"
#include "engine/settings/key_value.h"

namespace {

AppIdentifiers& current() {
  static AppIdentifiers ids;
  return ids;
}

// Letters, digits, dots and hyphens only: no "/", "?", "#", "@", ":" or blank can reach the
// link, so the host stays the host and nothing is added to the path or the query.
bool isPlainHostName(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  for (char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

bool notEmpty(const std::string& value) { return !value.empty(); }

// A key the file may hold, the identifier it sets and what its value must be.
struct Setting {
  const char* key;
  std::string AppIdentifiers::*field;
  bool (*acceptable)(const std::string&);
  const char* requirement;
};

constexpr const char* kNotEmpty = "must not be empty";

// Every key, in the order they are taken (and warned about).
const Setting kSettings[] = {
    {"ad_application_id", &AppIdentifiers::ad_application_id, notEmpty, kNotEmpty},
    {"banner_unit_id", &AppIdentifiers::banner_unit_id, notEmpty, kNotEmpty},
    {"interstitial_unit_id", &AppIdentifiers::interstitial_unit_id, notEmpty, kNotEmpty},
    {"store_host", &AppIdentifiers::store_host, isPlainHostName,
     "a plain host name: letters, digits, '.' and '-'"},
    {"package_id", &AppIdentifiers::package_id, notEmpty, kNotEmpty},
    {"developer_name", &AppIdentifiers::developer_name, notEmpty, kNotEmpty},
};

// The setting when the file gave an acceptable value, else the default with one warning.
void take(const Setting& setting, AppIdentifiers* ids) {
  std::string& field = ids->*setting.field;
  const std::string value = engine::AppConfig::getInstance().getString(setting.key, field);
  if (setting.acceptable(value)) {
    field = value;
  } else {
    // Quoted short: a refused value may be most of a hostile file.
    engine::log("app settings: %s %s refused (%s); keeping %s", setting.key,
                engine::quotedShort(value).c_str(), setting.requirement,
                engine::quotedShort(field).c_str());
  }
}

}  // namespace

const std::vector<std::string>& app_setting_keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> all;
    for (const Setting& s : kSettings) all.emplace_back(s.key);
    return all;
  }();
  return keys;
}

const AppIdentifiers& app_identifiers() { return current(); }
void set_app_identifiers(const AppIdentifiers& ids) { current() = ids; }

void refresh_app_identifiers() {
  AppIdentifiers ids;  // the defaults, for every key the file leaves out or gets wrong
  for (const Setting& setting : kSettings) take(setting, &ids);
  current() = ids;
}

void load_app_settings(const std::string& path) {
  engine::AppConfig::getInstance().load(path, app_setting_keys());
  refresh_app_identifiers();
}
