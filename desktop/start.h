// The start-up that both desktop hosts make, as one sequence: the --settings file, the
// installation (the file loader on the asset folder, every asset checked), the host's own steps,
// then the app settings, the first scene and the launch in the engine's order. Also the exit
// statuses of the spindora executable, the same in both hosts.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "desktop/cli.h"

namespace desktop {

// Exit statuses of spindora, headless or windowed.
inline constexpr int kExitDone = 0;  // the run is done, or the game ended itself with 0
// The game could not start or its run failed: an asset that cannot be read, no display or no
// window, a launch that failed, output that could not be written.
inline constexpr int kExitFailed = 1;
// A command-line problem found at start: a bad flag or value, an unusable --settings file.
inline constexpr int kExitCommandLine = 2;

// The host's own steps between the installation check and the launch (its engine hooks, its
// stored settings, its window). False when the game cannot go on; the host has printed why.
using HostSteps = std::function<bool()>;

// Starts the game for a host, in this order, each failure with one line on stderr:
//   1. the --settings file is checked (kExitCommandLine);
//   2. the file loader is installed on the asset folder and every asset checked (kExitFailed);
//   3. `host_steps` run (kExitFailed when they return false);
//   4. the app settings are read from "spindora.conf" beside the executable, --level N makes a
//      play scene of level N the first scene, and the game is launched: start entry, GL context
//      attributes, launch finished, and a view to draw in (kExitFailed).
// Returns nothing when the game runs, else the status to exit with.
std::optional<int> start_game(const Options& options, const HostSteps& host_steps);

// "spindora: <what>" on stderr, after whatever stdout holds so far.
void say_error(const std::string& what);

}  // namespace desktop
