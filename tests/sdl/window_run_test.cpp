// The real spindora executable asked for a window where it cannot have one, or with flags that
// only a headless run reads: one line on stderr and the documented exit status, never a hang.
// Runs with DISPLAY and WAYLAND_DISPLAY removed, so no display is ever opened.
#include <fcntl.h>  // Required for: O_* flags [capturing stderr in a file]
#include <gtest/gtest.h>
#include <spawn.h>     // Required for: posix_spawn() [running the executable without a shell]
#include <sys/wait.h>  // Required for: waitpid()
#include <unistd.h>    // Required for: getpid()

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string err;
};

Outcome runWithoutDisplay(const std::vector<std::string>& args, const fs::path& dir) {
  const std::string err = (dir / "stderr").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> storage = {SPINDORA_EXE};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0)
      env.push_back(*e);
  }
  env.push_back(nullptr);
  Outcome r;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, SPINDORA_EXE, &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << SPINDORA_EXE << ": error " << spawned;
    return r;
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  std::ifstream in(err);
  std::ostringstream s;
  s << in.rdbuf();
  r.err = s.str();
  return r;
}

TEST(WindowStart, RefusesWhatAWindowCannotDo) {
  const fs::path dir =
      fs::temp_directory_path() / ("spindora-window-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string settings = (dir / "settings.txt").string();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string line;  // the whole of stderr starts with this
    std::string also;  // and holds this
  };
  const Case cases[] = {
      {{}, 1, "spindora: no display to open a window on", "spindora --headless"},
      {{"--settings", settings},
       1,
       "spindora: no display to open a window on",
       "spindora --headless"},
      {{"--level", "3"}, 2, "spindora: --level: only with --headless", ""},
      {{"--settings", settings, "--tap", "1"}, 2, "spindora: --tap: only with --headless", ""},
      {{"--seconds", "10"}, 2, "spindora: --seconds: only with --headless", ""},
      {{"--settings", dir.string()}, 2, "spindora: --settings: ", "is a folder"},
  };
  for (const Case& c : cases) {
    std::string shown = "spindora";
    for (const auto& a : c.args) shown += " " + a;
    const Outcome r = runWithoutDisplay(c.args, dir);
    EXPECT_EQ(r.status, c.status) << shown << "\nstderr: " << r.err;
    EXPECT_EQ(r.err.rfind(c.line, 0), 0u) << shown << "\nstderr: " << r.err;
    EXPECT_NE(r.err.find(c.also), std::string::npos) << shown << "\nstderr: " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << shown << ": not one line:\n" << r.err;
  }
  fs::remove_all(dir);
}

}  // namespace
