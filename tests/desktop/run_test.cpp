// End-to-end runs of the real spindora executable: what a user sees on stdout and stderr, the
// exit status, and the settings file a headless run leaves behind, whatever stands at its name.
#include <fcntl.h>  // Required for: open() [the unprivileged run's output]
#include <grp.h>    // Required for: setgroups() [a run that gives up root]
#include <gtest/gtest.h>
#include <pwd.h>            // Required for: getpwnam("nobody")
#include <signal.h>         // Required for: kill() [the first of two games]
#include <sys/stat.h>       // Required for: mkfifo(), mknod(), lstat()
#include <sys/sysmacros.h>  // Required for: makedev()
#include <sys/wait.h>       // Required for: waitpid()
#include <unistd.h>         // Required for: getpid(), geteuid(), fork(), execv(), pipe()
#ifdef __linux__
#include <sys/prctl.h>  // Required for: prctl(PR_SET_PDEATHSIG) [no game outlives a crashed test]
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>  // Required for: setenv()
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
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

// In a forked child: becomes `exe` with `args`, or ends with status 122.
[[noreturn]] void execProgram(const std::string& exe, const Args& args) {
  std::vector<std::string> storage = {exe};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(exe.c_str(), argv.data());
  ::_exit(122);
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

// A settings file whose name is not UTF-8 is named in a warning line: the bad byte comes out as
// U+FFFD, so a strict JSON reader still takes the line.
TEST_F(SpindoraRun, LinesStayValidUtf8) {
  const std::string path = (dir_ / "settings-\xff.txt").string();
  { std::ofstream(path) << "HighScore=abc\n"; }
  const Outcome r = run({"--headless", "--level", "1", "--seconds", "0.1", "--settings", path});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string warning = find_line(r, {"settings-\xef\xbf\xbd.txt", "corrupt"});
  EXPECT_NE(warning, "") << r.out;
  EXPECT_EQ(r.out.find('\xff'), std::string::npos) << r.out;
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

// --- the save file survives what stands at its names -------------------------------------------

// Four shots at 1, 2, 3 and 4 s win level 1.
const Args kWinLevelOne = {"--seconds", "6", "--tap", "1", "--tap", "2",
                           "--tap", "3", "--tap", "4"};

std::string describe(const std::filesystem::path& path) { return harness::describePath(path); }

// Each row puts something at the --settings path or beside it, wins level 1 (which flushes
// "HighScore" 2), and says what stands there afterwards and what the run logged about it.
TEST_F(SpindoraRun, AWinLeavesWhatStandsAtTheSettingsPathAlone) {
  struct Row {
    const char* name;
    std::function<bool(const fs::path& dir, const std::string& path)> setup;
    std::vector<std::pair<std::string, std::string>> after;  // name in the folder, describe()
    std::vector<std::string> logged;  // parts of one log line (empty: no settings warning)
  };
  const Row rows[] = {
      {"a FIFO",
       [](const fs::path&, const std::string& p) { return ::mkfifo(p.c_str(), 0644) == 0; },
       {{"settings.txt", "a FIFO"}},
       {"is a FIFO, not a regular file", "will not be saved"}},
      {"a link to a FIFO",
       [](const fs::path& d, const std::string& p) {
         fs::create_symlink("pipe", p);
         return ::mkfifo((d / "pipe").c_str(), 0644) == 0;
       },
       {{"settings.txt", "a link to pipe"}, {"pipe", "a FIFO"}},
       {"is a FIFO, not a regular file", "will not be saved"}},
      {"a device node",
       [](const fs::path&, const std::string& p) {
         return ::mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
       },
       {{"settings.txt", "a character device"}},
       {"is a character device, not a regular file", "will not be saved"}},
      {"a link to a regular file",
       [](const fs::path& d, const std::string& p) {
         std::ofstream(d / "save.txt") << "HighScore=1\n";
         fs::create_symlink("save.txt", p);
         return true;
       },
       {{"settings.txt", "a link to save.txt"}, {"save.txt", "the file \"HighScore=2\n\""}},
       {}},
      {"a second corrupt file",
       [](const fs::path&, const std::string& p) {
         std::ofstream(p) << "HighScore=120\njunk\n";
         std::ofstream(p + ".corrupt") << "HighScore=150\nold junk\n";
         return true;
       },
       {{"settings.txt", "the file \"HighScore=2\n\""},
        {"settings.txt.corrupt", "the file \"HighScore=150\nold junk\n\""},
        {"settings.txt.corrupt.2", "the file \"HighScore=120\njunk\n\""}},
       {"is corrupt", "kept aside as", "settings.txt.corrupt.2"}},
      {"a hand-edited file",
       [](const fs::path&, const std::string& p) {
         std::ofstream(p) << "\nHighScore = 50 \n\n";
         return true;
       },
       {{"settings.txt", "the file \"HighScore=50\n\""}},
       {}},
  };
  for (const Row& row : rows) {
    const fs::path dir = dir_ / "case";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "settings.txt").string();
    if (!row.setup(dir, path)) {
      std::printf("skipped \"%s\": cannot be set up here\n", row.name);
      continue;
    }
    Args args = {"--headless", "--level", "1", "--settings", path};
    args.insert(args.end(), kWinLevelOne.begin(), kWinLevelOne.end());
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 0) << row.name << "\n" << r.err;
    EXPECT_NE(find_line(r, {R"("event":"scene","scene":"Gameplay","transition":"jumpzoom")"}), "")
        << row.name << ": level 1 was not won";
    const std::string warning = find_line(r, {"engine: settings file"});
    if (row.logged.empty()) {
      EXPECT_EQ(warning, "") << row.name;
    } else {
      EXPECT_NE(find_line(r, row.logged), "") << row.name << ": " << warning;
    }
    for (const auto& [name, what] : row.after) {
      EXPECT_EQ(describe(dir / name), what) << row.name << ": " << name;
    }
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      const bool listed = std::any_of(row.after.begin(), row.after.end(),
                                      [&](const auto& a) { return a.first == name; });
      const bool lock_file = name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0;
      EXPECT_TRUE(listed || lock_file) << row.name << ": left " << name;
    }
  }
}

// Two games on one settings file: the first holds it (stalled on output nobody reads, so it
// runs on), the second wins level 1, says which process holds the file, and saves nothing.
TEST_F(SpindoraRun, ASecondGameOnTheSameSettingsFileSavesNothing) {
  { std::ofstream(settings()) << "HighScore=1\n"; }
  Args first = {"--headless", "--level", "100", "--seconds", "300", "--settings", settings()};
  for (int t = 1; t <= 200; ++t) {  // some 2 KB a dump: far more than a pipe holds
    first.push_back("--dump-at");
    first.push_back(std::to_string(t));
  }
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    execProgram(SPINDORA_EXE, first);
  }
  ::close(fds[1]);
  // The holder writes its id into the lock file once it holds the lock.
  const std::string id = std::to_string(holder) + "\n";
  for (int i = 0; i < 1000 && read_file(settings() + ".lock") != id; ++i) ::usleep(10000);
  ASSERT_EQ(read_file(settings() + ".lock"), id) << "the first game did not lock the file";

  const Outcome second = play(kWinLevelOne);
  ::kill(holder, SIGKILL);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(holder, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the first game ended before the second one ran";
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_NE(find_line(second, {R"("event":"scene","scene":"Gameplay","transition":"jumpzoom")"}),
            "")
      << "level 1 was not won";
  EXPECT_NE(find_line(second, {"is in use by process " + std::to_string(holder) + " (spindora)",
                               "will not be saved"}),
            "")
      << second.out;
  EXPECT_EQ(read_file(settings()), "HighScore=1\n");
}

// Runs `exe` with `args` as the user "nobody" when the test runs as root (as itself otherwise),
// with XDG_DATA_HOME set to `data_home`: there the player's own settings file lives.
Outcome runUnprivileged(const std::string& exe, const Args& args, const fs::path& folder,
                        const fs::path& data_home) {
  const std::string out = (folder / "stdout").string(), err = (folder / "stderr").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The output files are opened before giving up root, so they need no open folder.
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out_fd < 0 || err_fd < 0 || ::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0) ::_exit(120);
    ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
    if (::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      if (nobody == nullptr || ::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
          ::setuid(nobody->pw_uid) != 0) {
        ::_exit(121);
      }
    }
    execProgram(exe, args);
  }
  Outcome r;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    r.status = WEXITSTATUS(status);
  r.out = read_file(out);
  r.err = read_file(err);
  return r;
}

// The player's own file and a --settings file that the player cannot read, in a folder where
// the player could replace them: the first plays on in memory, the second is refused; neither
// is written. Under root the runs drop to "nobody", for whom permissions hold.
TEST_F(SpindoraRun, ASettingsFileThatCannotBeReadIsNeverReplaced) {
  // A copy of the game that any user can run, wherever the build lies.
  const fs::path bin = dir_ / "bin";
  fs::create_directories(bin / "assets");
  fs::copy_file(SPINDORA_EXE, bin / "spindora");
  fs::copy(fs::path(SPINDORA_EXE).parent_path() / "assets", bin / "assets");
  const fs::path data = dir_ / "data", own = data / "Spindora" / "Spindora";
  fs::create_directories(own);
  for (const fs::path& p : {dir_, bin, bin / "assets", data, data / "Spindora", own}) {
    fs::permissions(p, fs::perms::all);  // anyone may rename in them, and reach below
  }
  const std::string file = (own / "settings.txt").string();
  { std::ofstream(file) << "HighScore=40\n"; }
  fs::permissions(file, fs::perms::none);
  const std::string exe = (bin / "spindora").string();

  Args args = {"--headless", "--level", "1"};
  args.insert(args.end(), kWinLevelOne.begin(), kWinLevelOne.end());
  const Outcome own_run = runUnprivileged(exe, args, dir_, data);
  EXPECT_EQ(own_run.status, 0) << own_run.err << " (120-122: the child could not start it)";
  EXPECT_NE(find_line(own_run, {R"("event":"scene","scene":"Gameplay","transition":"jumpzoom")"}),
            "")
      << "level 1 was not won\n"
      << own_run.out;
  EXPECT_NE(find_line(own_run, {file, "cannot be read", "Permission denied", "will not be saved"}),
            "")
      << own_run.out;

  const Outcome given =
      runUnprivileged(exe, {"--headless", "--seconds", "1", "--settings", file}, dir_, data);
  EXPECT_EQ(given.status, 2);
  EXPECT_EQ(given.err.rfind("spindora: --settings: \"" + file + "\" cannot be read: ", 0), 0u)
      << given.err;
  EXPECT_EQ(given.out, "");

  fs::permissions(file, fs::perms::owner_all);
  EXPECT_EQ(read_file(file), "HighScore=40\n");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(own)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"settings.txt"});
}

// Output that cannot be written is a failed run, not a quiet success: one line on stderr and
// status 1, whether the loss shows at the end (a short run) or midway (a long one fills the buffer).
TEST_F(SpindoraRun, LostOutputEndsTheRunWithStatusOne) {
  struct Case {
    const char* what;
    Args args;
    std::string stdout_file;  // "": closed
    const char* reason;
  };
  const Args short_run = {"--headless", "--level", "1", "--seconds", "1", "--settings", settings()};
  // A dump a second: more lines than stdout's buffer holds, so the loss shows while running.
  Args long_run = {"--headless", "--level", "1", "--seconds", "60", "--settings", settings()};
  for (int t = 1; t <= 60; ++t) long_run.insert(long_run.end(), {"--dump-at", std::to_string(t)});
  const Case cases[] = {
      {"a full disk, short run", short_run, "/dev/full", "No space left on device"},
      {"a full disk, long run", long_run, "/dev/full", "No space left on device"},
      {"stdout closed", short_run, "", "Bad file descriptor"},
      {"help on a full disk", {"--help"}, "/dev/full", "No space left on device"},
  };
  for (const Case& c : cases) {
    const Outcome r = harness::runProgramWithStdout(SPINDORA_EXE, c.args, dir_, c.stdout_file);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, std::string("spindora: cannot write the output: ") + c.reason + "\n") << c.what;
  }

  // A reader that takes the first byte and goes, as `| head -c 1` does: the same line and
  // status, not a death by signal.
  const fs::path fifo = dir_ / "reader-leaves";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread reader([&fifo] {
    const int fd = ::open(fifo.c_str(), O_RDONLY);  // waits for the game to open its end
    char first = 0;
    if (fd >= 0 && ::read(fd, &first, 1) >= 0) ::close(fd);
  });
  const Outcome r = harness::runProgramWithStdout(SPINDORA_EXE, long_run, dir_, fifo.string());
  // Should the game never have opened the FIFO, this lets the reader go.
  const int unblock = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (unblock >= 0) ::close(unblock);
  reader.join();
  EXPECT_EQ(r.status, 1) << "a pipe whose reader left";
  EXPECT_EQ(r.err, "spindora: cannot write the output: Broken pipe\n");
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
