// Building the store links.
#include "menus/store_links.h"

std::string percent_encode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (char ch : value) {
    // Through unsigned char: a UTF-8 byte above 0x7F must give two hex digits, not a sign.
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::string game_store_link(const AppIdentifiers& ids) {
  return "https://" + ids.store_host + "/store/apps/details?id=" + percent_encode(ids.package_id) +
         "&hl=en";
}

std::string developer_store_link(const AppIdentifiers& ids) {
  return "https://" + ids.store_host + "/store/apps/developer?id=" +
         percent_encode(ids.developer_name) + "&hl=en";
}
