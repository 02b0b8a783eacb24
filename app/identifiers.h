// The app's outside identifiers: the ad network's application and ad-unit identifiers, the app
// store's web host, the game's package identifier and the developer's account name. They are
// settings with placeholder defaults in their published forms; no screen hard-wires them.
#pragma once

#include <string>
#include <vector>

struct AppIdentifiers {
  std::string ad_application_id = "ca-app-pub-0000000000000000~0000000000";
  std::string banner_unit_id = "ca-app-pub-0000000000000000/0000000001";
  std::string interstitial_unit_id = "ca-app-pub-0000000000000000/0000000002";
  std::string store_host = "play.google.com";
  std::string package_id = "com.example.spindora";
  std::string developer_name = "Spindora Games";
};

// The identifiers in force (the defaults until the app has read its settings file).
const AppIdentifiers& app_identifiers();
void set_app_identifiers(const AppIdentifiers& ids);

// Reads the app's settings file (the host passes "spindora.conf" beside the executable) and
// puts its identifiers in force. The file holds "key=value" lines (the format is
// engine::AppConfig's); the keys, each optional:
//   ad_application_id=ca-app-pub-<publisher>~<app number>
//   banner_unit_id=ca-app-pub-<publisher>/<unit number>
//   interstitial_unit_id=ca-app-pub-<publisher>/<unit number>
//   store_host=<host name>        letters, digits, '.' and '-' only
//   package_id=<package>          e.g. com.example.spindora
//   developer_name=<account>      blanks allowed; the store links percent-encode it
// A missing file or key keeps the default. A refused value (an empty one, or a store host that
// is not a plain host name, which could change the link's host or path) gets one warning line,
// the value quoted short, and keeps the default; any other key gets one warning.
void load_app_settings(const std::string& path);
// The keys above, the only ones the file may hold.
const std::vector<std::string>& app_setting_keys();

// Takes the identifiers from the loaded settings again (load_app_settings does this itself).
void refresh_app_identifiers();
