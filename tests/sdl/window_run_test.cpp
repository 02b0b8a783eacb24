// The real spindora executable asked for a window where it cannot have one, or with flags that
// only a headless run reads: one line on stderr and the documented exit status, never a hang.
// Runs with DISPLAY and WAYLAND_DISPLAY removed, so no display is ever opened.
#include <gtest/gtest.h>
#include <unistd.h>  // Required for: getpid()

#include <filesystem>
#include <string>
#include <vector>

#include "harness/process.h"

namespace {

namespace fs = std::filesystem;

using harness::Outcome;

Outcome runWithoutDisplay(const std::vector<std::string>& args, const fs::path& dir) {
  return harness::runProgram(SPINDORA_EXE, args, dir, {true});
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
