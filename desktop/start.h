// The game's start as the engine's host makes it: load (the start entry), ask for the GL context
// attributes, report launch finished. Shared by the window and the headless run.
#pragma once

#include <optional>
#include <string>

namespace desktop {

// Starts the game; on failure returns one line saying what went wrong.
std::optional<std::string> launch_game();

}  // namespace desktop
