// The headless run: the game without a window, stepped in exact frames of 1/60 s, driven by the
// taps, keys and dumps of the command line, printing one JSON line per event on stdout.
// It owns the process while it runs: it installs the engine's hooks (log, Android log, scene
// requests, exit, URL opener) and never removes them.
#pragma once

#include <optional>
#include <string>

#include "desktop/cli.h"

namespace desktop {

// Runs the game as `options` say and returns the process's exit status: 0 when the run is done,
// 2 for a command-line problem found at start, 1 for an asset that cannot be read (each with one
// line on stderr and nothing on stdout). A game that exits
// through engine::platform::exitProcess ends the process from inside, after its exit line.
int run_headless(const Options& options);

// Opens the first scene. Gives the one-line reason when the game cannot start this way.
std::optional<std::string> start_game(const Options& options);

}  // namespace desktop
