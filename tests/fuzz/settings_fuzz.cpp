// libFuzzer target for the stored-settings text: any bytes either give values or one reason why
// the file is corrupt, and values that parse, written back in the store's format, parse to the
// same values; a value quoted for a warning stays short and on one line. A broken rule aborts
// with the input's size and what went wrong.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/settings/key_value.h"
#include "engine/settings/settings.h"

namespace {

[[noreturn]] void broken(const char* rule, std::size_t size, const std::string& detail) {
  std::fprintf(stderr, "settings_fuzz: %s (input of %zu bytes): %s\n", rule, size, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string quoted = engine::quotedShort(text);
  const std::string_view line_breaks("\r\n\0", 3);
  if (quoted.size() > 200 || quoted.find_first_of(line_breaks) != std::string::npos) {
    broken("a quoted value is long or not one line", size, quoted);
  }

  const engine::SettingsText parsed = engine::parseSettingsText(text);
  if (!parsed.ok()) {
    if (!parsed.values.empty()) broken("a corrupt text kept values", size, parsed.error);
    if (parsed.error.find_first_of("\r\n") != std::string::npos) {
      broken("the reason is not one line", size, parsed.error);
    }
    return 0;
  }
  for (const auto& [key, value] : parsed.values) {
    if (!engine::isSettingsKey(key)) broken("a parsed key cannot be stored", size, key);
  }

  const std::string written = engine::formatSettingsText(parsed.values);
  const engine::SettingsText again = engine::parseSettingsText(written);
  // Written text is never longer than what was read, but for the newline a last line may lack;
  // so only a text at the cap can come back too large, and then the size is the reason.
  if (static_cast<long>(written.size()) > engine::UserDefault::kMaxFileBytes) {
    if (again.ok()) broken("written text above the cap parsed", size, "");
    return 0;
  }
  if (!again.ok()) broken("written text is corrupt", size, again.error + " in:\n" + written);
  if (again.values != parsed.values) broken("written text reads other values", size, written);
  if (engine::formatSettingsText(again.values) != written) {
    broken("writing is not stable", size, written);
  }
  return 0;
}
