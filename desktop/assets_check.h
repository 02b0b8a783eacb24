// The check of the installation that both desktop hosts make before they start the game: every
// picture and font of the game opened once through the engine's resources (a picture's PNG
// header, which gives its size, without decoding it; a font measuring a digit), so that a
// missing, damaged or oversized file, or one that is not a regular file, ends the run with one
// line naming it, before any window opens or any line of a headless run is printed.
#pragma once

#include <optional>
#include <string>

namespace desktop {

// Reads every file of game_assets::kFiles through engine::resources(), which must be installed
// with its asset folder set. Returns nothing when all can be read, else one line for the first
// that cannot: cannot read asset "<file>": <reason>.
std::optional<std::string> check_assets();

}  // namespace desktop
