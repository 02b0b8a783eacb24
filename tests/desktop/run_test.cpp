// End-to-end runs of the real spindora executable: what a user sees on stdout and stderr, the
// exit status, and the settings file a headless run leaves behind.
#include <gtest/gtest.h>
#include <unistd.h>  // Required for: getpid(), geteuid()

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness/process.h"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

using harness::Outcome;

std::string read_file(const fs::path& p) { return harness::readFile(p); }

std::string join(const Args& args) {
  std::string s = "spindora";
  for (const auto& a : args) s += " " + a;
  return s;
}

class SpindoraRun : public ::testing::Test {
 protected:

  std::string settings() const { return (dir_ / "settings.txt").string(); }

  // Runs the executable with `args`, stdout and stderr captured in files of the test's folder.
  Outcome run(const Args& args) const { return harness::runProgram(SPINDORA_EXE, args, dir_); }

  // A headless run of level 1 on the test's own settings file.
  Outcome play(Args extra) const {
    Args args = {"--headless", "--level", "1", "--settings", settings()};
    args.insert(args.end(), extra.begin(), extra.end());
    return run(args);
  }

  harness::TestFolder folder_{"spindora-run"};
  const fs::path& dir_ = folder_.path();
};

// The first line of `run` that contains every one of `parts`, or "".
std::string find_line(const Outcome& run, const std::vector<std::string>& parts) {
  for (const std::string& line : run.lines()) {
    bool all = true;
    for (const auto& p : parts) all = all && line.find(p) != std::string::npos;
    if (all) return line;
  }
  return "";
}

// The node object in a dump line that contains `part`: node objects hold no braces of their own.
std::string find_node(const std::string& dump, const std::string& part) {
  const std::size_t at = dump.find(part);
  if (at == std::string::npos) return "";
  const std::size_t begin = dump.rfind('{', at), end = dump.find('}', at);
  return dump.substr(begin, end - begin + 1);
}

TEST_F(SpindoraRun, FirstSceneThenJsonLinesOnly) {
  const Outcome r = play({"--seconds", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(find_line(r, {R"("event":"scene")"}),
            R"({"t":0,"event":"scene","scene":"Gameplay","transition":"none","seconds":0})")
      << r.out;
  for (const std::string& line : r.lines())
    EXPECT_TRUE(line.rfind(R"({"t":)", 0) == 0 && line.back() == '}') << "not a JSON line: " << line;
}

// Input given for time T arrives in the frame that starts at T, so the game logs it at T.
TEST_F(SpindoraRun, InputIsDeliveredAtItsTime) {
  const Outcome r = play({"--seconds", "2", "--tap", "0.5", "--tap", "0.75@100,1000", "--key", "1:6"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> want = {
      R"({"t":0.5,"event":"log","text":"touch 300.000000 "})",
      R"({"t":0.75,"event":"log","text":"touch 1000.000000 "})",
      R"({"t":1,"event":"log","text":"end in back  6"})",
      R"({"t":1,"event":"scene","scene":"Homepage","transition":"fade","seconds":1})",
  };
  for (const std::string& line : want) EXPECT_NE(find_line(r, {line}), "") << line << "\n" << r.out;
}

TEST_F(SpindoraRun, DumpShowsTheWheelAndTheLevelNumber) {
  const Outcome r = play({"--seconds", "1", "--dump-at", "0.5"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string dump = find_line(r, {R"("event":"dump")"});
  EXPECT_EQ(dump.rfind(R"({"t":0.5,"event":"dump","scene":"Gameplay","nodes":[{"id":1,)", 0), 0u)
      << r.out;
  const std::string wheel = find_node(dump, R"("image":"sp.png")");
  EXPECT_NE(wheel.find(R"("world_x":360,"world_y":640,"rotation":110,)"), std::string::npos)
      << wheel;
  EXPECT_NE(find_node(dump, R"("kind":"label","text":"1")"), "") << dump;
}

// Without --level the whole game starts from the start entry: splash, home, and the play button
// (at the centre) opens the level select.
TEST_F(SpindoraRun, WholeGameStartsFromTheStartEntry) {
  const Outcome r = run({"--headless", "--seconds", "20", "--tap", "4@360,640", "--settings", settings()});
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(r.lines().empty());
  EXPECT_EQ(r.lines()[0],
            R"({"t":0,"event":"log","tag":"main","priority":3,"text":"engine_android_app_init"})");
  const std::vector<std::string> want = {
      R"({"t":0,"event":"scene","scene":"Splash","transition":"none","seconds":0})",
      R"({"t":2.4,"event":"scene","scene":"Homepage","transition":"fade","seconds":1})",
      R"({"t":4,"event":"scene","scene":"Levelpage","transition":"fade","seconds":1})",
      R"({"t":4,"event":"log","text":"i am here waiting.."})",
  };
  for (const std::string& line : want) EXPECT_NE(find_line(r, {line}), "") << line << "\n" << r.out;
  EXPECT_NE(read_file(settings()).find("HighScore=1\n"), std::string::npos) << read_file(settings());
}

TEST_F(SpindoraRun, WinningLevelOneOpensLevelTwoAndStoresIt) {
  const Outcome r = play({"--seconds", "6", "--tap", "1", "--tap", "2", "--tap", "3", "--tap", "4"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(find_line(r, {R"("event":"scene","scene":"Gameplay","transition":"jumpzoom")"}), "")
      << r.out;
  EXPECT_NE(read_file(settings()).find("HighScore=2\n"), std::string::npos)
      << "settings file: " << read_file(settings());
}

// The home menu's exit button ends the process at once, in the frame of the tap, with status 0
// and the exit line last: the run would otherwise go on to 20 s.
TEST_F(SpindoraRun, TheExitButtonEndsTheProcessWithStatusZero) {
  const Outcome r = run({"--headless", "--seconds", "20", "--tap", "4@592,476", "--settings", settings()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  ASSERT_FALSE(r.lines().empty());
  EXPECT_EQ(r.lines().back(), R"({"t":4,"event":"exit","status":0})") << r.out;
  EXPECT_NE(find_line(r, {R"("scene":"Homepage")"}), "") << r.out;
}

// Mistakes found before the game starts: one line on stderr that names the flag, status 2,
// nothing on stdout.
TEST_F(SpindoraRun, RefusalsAtStart) {
  fs::create_directories(dir_ / "folder");
  const std::vector<std::pair<Args, std::string>> cases = {
      {{"--headless", "--seconds", "abc"}, R"(spindora: --seconds: "abc" is not a number)"},
      {{"--headless", "--bogus"}, R"(spindora: unknown flag "--bogus")"},
      {{"--headless", "--level", "1", "--dump-at", "12"},
       "spindora: --dump-at: 12 is beyond --seconds 10"},
      {{"--headless", "--level", "1", "--settings", (dir_ / "missing" / "settings.txt").string()},
       "spindora: --settings: the folder of \"" + (dir_ / "missing" / "settings.txt").string() +
           "\" does not exist"},
      {{"--headless", "--level", "1", "--settings", (dir_ / "folder").string()},
       "spindora: --settings: \"" + (dir_ / "folder").string() + "\" is a folder, not a file"},
  };
  for (const auto& [args, message] : cases) {
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 2) << join(args);
    EXPECT_EQ(r.err, message + "\n") << join(args);
    EXPECT_EQ(r.out, "") << join(args);
  }
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

// Permissions do not bind root, so this case runs only for other users.
TEST_F(SpindoraRun, UnreadableSettingsFileIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  { std::ofstream(settings()) << "HighScore=3\n"; }
  fs::permissions(settings(), fs::perms::none);
  const Outcome r = play({"--seconds", "1"});
  fs::permissions(settings(), fs::perms::owner_all);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("spindora: --settings: \"" + settings() + "\" cannot be read: ", 0), 0u)
      << r.err;
  EXPECT_EQ(r.out, "");
}

TEST_F(SpindoraRun, HelpAndTheMissingWindow) {
  const Outcome help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: spindora", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");

  const Outcome window = run({"--level", "1"});
  EXPECT_EQ(window.status, 2);
  EXPECT_NE(window.err.find("--headless"), std::string::npos) << window.err;
  EXPECT_EQ(window.out, "");
}

}  // namespace
