// The desktop hosts' files: the executable's folder, the player's data folder and the check of
// a --settings file.
#include "desktop/paths.h"

#include <SDL.h>       // Required for: SDL_GetBasePath(), SDL_GetPrefPath(), SDL_free()
#include <fcntl.h>     // Required for: open() [checking --settings]
#include <sys/stat.h>  // Required for: stat()
#include <unistd.h>    // Required for: close()

#include <cerrno>
#include <cstring>

#include "engine/platform/log.h"

namespace desktop {

namespace {

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

// A missing file is a fresh start, but a file that exists and cannot be read, a folder, or a
// file in a folder that does not exist is a mistake on the command line.
std::optional<std::string> check_settings_file(const std::string& path) {
  // Only a regular file is opened here: a device or a FIFO is never opened at all (opening a
  // device can act on it), and the settings store refuses it with its own warning.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return "--settings: " + quoted(path) + " is a folder, not a file";
    if (!S_ISREG(st.st_mode)) return std::nullopt;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return std::nullopt;
  }
  const int err = errno;
  if (err == ENOENT) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    struct stat folder_st {};
    if (::stat(folder.c_str(), &folder_st) == 0 && S_ISDIR(folder_st.st_mode)) return std::nullopt;
  }
  if (err == ENOENT || err == ENOTDIR)
    return "--settings: the folder of " + quoted(path) + " does not exist";
  return "--settings: " + quoted(path) + " cannot be read: " + std::strerror(err);
}

std::string settings_path(const Options& options) {
  if (options.settings) return *options.settings;
  char* folder = SDL_GetPrefPath("Spindora", "Spindora");
  if (!folder) {
    engine::log("spindora: no data folder for the settings (%s); they are kept in memory only",
                SDL_GetError());
    return "";
  }
  std::string path = std::string(folder) + "settings.txt";
  SDL_free(folder);
  return path;
}

std::string executable_folder() {
  char* base = SDL_GetBasePath();
  if (!base) return "";
  std::string dir(base);
  SDL_free(base);
  return dir;
}

std::string asset_folder() { return executable_folder() + "assets/"; }

}  // namespace desktop
