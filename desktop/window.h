// The window host: the game played in a resizable portrait SDL2 window, from the splash screen.
// It owns the process while it runs: it installs the engine's hooks (exit, URL opener), the
// stored settings and the app settings, drives the application's lifecycle from the window's
// events and runs the frame loop in fixed steps of the frame interval, like a headless run, so
// the same input gives the same game. Ads are drawn as marked placeholders; nothing is fetched.
#pragma once

#include "desktop/cli.h"

namespace desktop {

// Plays until the window is closed (or the game exits), which ends the process with status 0.
// Returns only when the game cannot start, with the status of desktop/start.h and one line on
// stderr: kExitFailed for an asset that cannot be read, no display (the line says how to run
// headless), a window that cannot be made or a launch that failed; kExitCommandLine for an
// unusable --settings file.
int run_window(const Options& options);

}  // namespace desktop
