// The headless run: the game without a window, stepped in exact frames of 1/60 s, driven by the
// taps, keys and dumps of the command line, printing one JSON line per event on stdout.
// It owns the process while it runs: it installs the engine's hooks (log, Android log, scene
// requests, exit, URL opener) and never removes them.
#pragma once

#include "desktop/cli.h"

namespace desktop {

// Runs the game as `options` say and returns the process's exit status (desktop/start.h):
// kExitDone when the run is done; kExitCommandLine for an unusable --settings file; kExitFailed
// for an asset that cannot be read (one line on stderr, nothing on stdout), for a launch that
// failed (one line on stderr after the JSON lines so far) and, at once, for output that cannot be
// written (one line on stderr). A game that exits through engine::platform::exitProcess ends the
// process from inside, after its exit line, with the game's status.
int run_headless(const Options& options);

}  // namespace desktop
