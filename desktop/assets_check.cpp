// The installation check: each asset file through the engine's resources, in list order; a
// picture is checked from its header alone, so the check costs a few reads, not a decoding.
#include "desktop/assets_check.h"

#include "app/assets.h"
#include "engine/core/resources.h"

namespace desktop {

std::optional<std::string> check_assets() {
  engine::Resources* resources = engine::resources();
  for (const game_assets::File& file : game_assets::kFiles) {
    std::string error = "no backend to read it with";
    bool read = false;
    if (resources) {
      // A font is opened by measuring a digit, at a size the game uses.
      read = file.kind == game_assets::Kind::kPicture
                 ? resources->imageSize(file.name, &error).has_value()
                 : resources->textSize(file.name, 30, "0", &error).has_value();
    }
    if (!read) {
      if (error.empty()) error = "unknown error";
      for (char& c : error) {
        if (c == '\n' || c == '\r') c = ' ';  // the message stays one line
      }
      return "cannot read asset \"" + std::string(file.name) + "\": " + error;
    }
  }
  return std::nullopt;
}

}  // namespace desktop
