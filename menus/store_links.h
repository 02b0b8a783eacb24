// The two app-store links of the home menu: the game's page and the developer's page. The host,
// the package identifier and the account name are settings (app/identifiers.h); every query
// value is percent-encoded so that no setting can end its value early or add a parameter.
#pragma once

#include <string>
#include <string_view>

#include "app/identifiers.h"

// RFC 3986 query-value encoding: the unreserved characters (letters, digits, '-', '.', '_', '~')
// stay, every other byte becomes %XX in upper-case hex ("a b&c" -> "a%20b%26c"). UTF-8 text is
// encoded byte by byte.
std::string percent_encode(std::string_view value);

// https://<store_host>/store/apps/details?id=<package_id>&hl=en
std::string game_store_link(const AppIdentifiers& ids);
// https://<store_host>/store/apps/developer?id=<developer_name>&hl=en
std::string developer_store_link(const AppIdentifiers& ids);
