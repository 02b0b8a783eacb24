// The app's outside identifiers: the ad network's application and ad-unit identifiers, the app
// store's web host, the game's package identifier and the developer's account name. They are
// settings with placeholder defaults in their published forms; no screen hard-wires them.
#pragma once

#include <string>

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
