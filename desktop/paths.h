// Where the desktop hosts find their files: the assets and the app settings beside the
// executable, the stored settings in the player's data folder (or the --settings file), and the
// check that a --settings file given on the command line can be used.
#pragma once

#include <optional>
#include <string>

#include "desktop/cli.h"

namespace desktop {

// The folder of the executable, with a trailing slash ("" when SDL cannot tell).
std::string executable_folder();
// "assets/" beside the executable.
std::string asset_folder();
// The --settings file, else "settings.txt" in the player's data folder, else "" (kept in memory
// only, with one log line).
std::string settings_path(const Options& options);
// One line naming --settings when `path` cannot be used: a folder, a file that exists and cannot
// be read, or a file in a folder that does not exist. A missing file is a fresh start.
std::optional<std::string> check_settings_file(const std::string& path);

}  // namespace desktop
