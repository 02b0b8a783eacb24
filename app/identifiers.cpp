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

// The setting `key` when the file gave an acceptable one, else the default with one warning.
void take(const char* key, std::string* field, bool (*acceptable)(const std::string&),
          const char* requirement) {
  const std::string value = engine::AppConfig::getInstance().getString(key, *field);
  if (acceptable(value)) {
    *field = value;
  } else {
    // Quoted short: a refused value may be most of a hostile file.
    engine::log("app settings: %s %s refused (%s); keeping %s", key,
                engine::quotedShort(value).c_str(), requirement,
                engine::quotedShort(*field).c_str());
  }
}

bool notEmpty(const std::string& value) { return !value.empty(); }

}  // namespace

const std::vector<std::string>& app_setting_keys() {
  static const std::vector<std::string> keys = {"ad_application_id", "banner_unit_id",
                                                "interstitial_unit_id", "store_host",
                                                "package_id", "developer_name"};
  return keys;
}

const AppIdentifiers& app_identifiers() { return current(); }
void set_app_identifiers(const AppIdentifiers& ids) { current() = ids; }

void refresh_app_identifiers() {
  AppIdentifiers ids;  // the defaults, for every key the file leaves out or gets wrong
  take("ad_application_id", &ids.ad_application_id, notEmpty, "must not be empty");
  take("banner_unit_id", &ids.banner_unit_id, notEmpty, "must not be empty");
  take("interstitial_unit_id", &ids.interstitial_unit_id, notEmpty, "must not be empty");
  take("store_host", &ids.store_host, isPlainHostName,
       "a plain host name: letters, digits, '.' and '-'");
  take("package_id", &ids.package_id, notEmpty, "must not be empty");
  take("developer_name", &ids.developer_name, notEmpty, "must not be empty");
  current() = ids;
}

void load_app_settings(const std::string& path) {
  engine::AppConfig::getInstance().load(path, app_setting_keys());
  refresh_app_identifiers();
}
