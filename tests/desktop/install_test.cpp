// A broken installation, end to end: a copy of the real spindora executable beside an asset
// folder of its own that lacks a picture or holds a corrupt font. Headless and windowed, it
// must end with status 1 and one line on stderr naming the file, and print nothing on stdout.
#include <gtest/gtest.h>
#include <sys/stat.h>  // Required for: mkfifo()
#include <unistd.h>    // Required for: getpid()

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "harness/process.h"

namespace {

namespace fs = std::filesystem;

using harness::Outcome;

class BrokenInstall : public ::testing::Test {
 protected:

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
  Outcome run(const std::vector<std::string>& args) const {
    return harness::runProgram((dir_ / "spindora").string(), args, dir_, {true});
  }

  std::string settings() const { return (dir_ / "settings.txt").string(); }

  harness::TestFolder folder_{"spindora-install"};
  const fs::path& dir_ = folder_.path();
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
      // Would wait forever for a writer if opened as a file is.
      {"a FIFO for a picture",
       [](const fs::path& a) {
         fs::remove(a / "homebg.png");
         ASSERT_EQ(::mkfifo((a / "homebg.png").c_str(), 0600), 0);
       },
       "homebg.png"},
      // A 45-byte file that claims 20000 x 20000: refused from its header, with no libpng line.
      {"a picture that claims too much",
       [](const fs::path& a) {
         std::ofstream(a / "help.png", std::ios::binary | std::ios::trunc)
             << std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x4e\x20\0\0\x4e\x20"
                            "\x08\x06\0\0\0\xe3\x70\x46\x39\0\0\0\0IEND\xae\x42\x60\x82",
                            45);
       },
       "help.png"},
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
