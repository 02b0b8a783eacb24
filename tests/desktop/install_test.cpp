// A broken installation, end to end: a copy of the real spindora executable beside an asset
// folder of its own that lacks a picture or holds a corrupt font. Headless and windowed, it
// must end with status 1 and one line on stderr naming the file, and print nothing on stdout.
#include <fcntl.h>  // Required for: O_* flags [capturing the output in files]
#include <gtest/gtest.h>
#include <spawn.h>     // Required for: posix_spawn() [running the executable without a shell]
#include <sys/wait.h>  // Required for: waitpid()
#include <unistd.h>    // Required for: getpid()

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;  // exit status; -1 when the process did not exit normally
  std::string out, err;
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class BrokenInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("spindora-install-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The executable finds its assets beside itself, through the path of its own file: a
  // symbolic link would lead it back to the build's folder, so it is copied.
  void install(const std::function<void(const fs::path& assets)>& breakage) {
    const fs::path exe = dir_ / "spindora";
    fs::remove_all(dir_ / "assets");
    fs::remove(exe);
    fs::copy_file(SPINDORA_EXE, exe);
    fs::create_directories(dir_ / "assets");
    fs::copy(SPINDORA_TEST_ASSETS, dir_ / "assets");
    breakage(dir_ / "assets");
  }

  // Runs the installed copy without a display, output captured in files of the test's folder.
  Outcome run(std::vector<std::string> args) const {
    const std::string exe = (dir_ / "spindora").string();
    const std::string out = (dir_ / "stdout").string(), err = (dir_ / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    args.insert(args.begin(), exe);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
      if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0)
        env.push_back(*e);
    }
    env.push_back(nullptr);
    Outcome r;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << exe << ": error " << spawned;
      return r;
    }
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
    r.out = read_file(out);
    r.err = read_file(err);
    return r;
  }

  std::string settings() const { return (dir_ / "settings.txt").string(); }

  fs::path dir_;
};

void garble(const fs::path& file) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a font at all\n";
}

TEST_F(BrokenInstall, OneLineNamingTheFileAndStatusOne) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> breakage;
    const char* named;
  };
  const Case cases[] = {
      {"a picture missing", [](const fs::path& a) { fs::remove(a / "lock.png"); }, "lock.png"},
      {"the font corrupt", [](const fs::path& a) { garble(a / "MidCaseBlackLine.ttf"); },
       "MidCaseBlackLine.ttf"},
  };
  const std::vector<std::vector<std::string>> hosts = {
      {"--headless", "--seconds", "1", "--settings", settings()},
      {"--headless", "--level", "5", "--settings", settings()},
      {"--settings", settings()},  // the window, checked before it finds there is no display
  };
  for (const Case& c : cases) {
    install(c.breakage);
    for (const auto& args : hosts) {
      const std::string which = std::string(c.what) + ", " +
                                (args[0] == "--headless" ? args[0] + " " + args[1] : "window");
      const Outcome r = run(args);
      EXPECT_EQ(r.status, 1) << which << "\nstderr: " << r.err;
      EXPECT_EQ(r.out, "") << which;
      const std::string start = "spindora: cannot read asset \"" + std::string(c.named) + "\": ";
      EXPECT_EQ(r.err.rfind(start, 0), 0u) << which << "\nstderr: " << r.err;
      EXPECT_GT(r.err.size(), start.size() + 1) << which << ": no reason given";
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << which << ": not one line\n" << r.err;
    }
  }
}

// The same copy with its assets whole plays: the failures above come from the assets alone.
TEST_F(BrokenInstall, AWholeCopyPlays) {
  install([](const fs::path&) {});
  const Outcome r = run({"--headless", "--seconds", "1", "--settings", settings()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find(R"("event":"scene","scene":"Splash")"), std::string::npos) << r.out;
}

}  // namespace
