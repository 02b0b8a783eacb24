// Tests for the stored settings: crash safety under SIGKILL at random moments, the table of bad
// files and what each reads as, the table of hostile things at the save's names, files an
// unprivileged player cannot read or move, two processes on one file, the round trip, and
// flushes into a folder that cannot be written. Every test works in its own temporary folder
// and captures the debug log.
#include "engine/settings/settings.h"

#include <fcntl.h>
#include <grp.h>  // Required for: setgroups() [a child that gives up root]
#include <gtest/gtest.h>
#include <pwd.h>  // Required for: getpwnam("nobody")
#include <signal.h>
#include <sys/file.h>  // Required for: flock() [holding the lock as another process would]
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>  // Required for: makedev() [a device node for the hostile table]
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>  // Required for: prctl(PR_SET_PDEATHSIG) [no child outlives a crashed test]
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/director/director.h"  // Required for: resetProcessState
#include "engine/platform/log.h"
#include "harness/process.h"

namespace {

namespace fs = std::filesystem;
using engine::UserDefault;

// A default that no file in these tests holds: reading it back means "no value".
constexpr int kAbsent = -12345;
// What every warning of a run that will not save says.
const char* const kNotSaved = "progress will not be saved this run";

// A string literal with every byte it holds, embedded NULs included.
template <std::size_t N>
std::string bytesOf(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

void writeBytes(const std::string& path, const std::string& bytes, std::size_t repeat = 1) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (std::size_t i = 0; i < repeat; ++i) out.write(bytes.data(), static_cast<long>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write test file " << path;
}

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += "\n  " + l;
  return all.empty() ? " (none)" : all;
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "spindora-settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << "mkdtemp: " << std::strerror(errno);
    dir_ = pattern;
    engine::resetProcessState();
    engine::setLogSink([this](const std::string& line) { logs_.push_back(line); });
  }

  void TearDown() override {
    engine::resetProcessState();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  static UserDefault& store() { return UserDefault::getInstance(); }
  std::string file(const std::string& name = "settings.txt") const { return (dir_ / name).string(); }

  // The flush's temporary files in the test's folder.
  std::vector<std::string> tempFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("settings.txt.tmp", 0) == 0) names.push_back(name);
    }
    return names;
  }

  fs::path dir_;
  std::vector<std::string> logs_;
};

// --- crash safety -----------------------------------------------------------------------------

// The child's whole life: flush rising values of "HighScore" and report each one done.
[[noreturn]] void flushRisingValues(const std::string& path, int report_fd) {
  UserDefault& s = UserDefault::getInstance();
  s.open(path);
  int value = s.getIntegerForKey("HighScore", 0);
  for (;;) {
    ++value;
    s.setIntegerForKey("HighScore", value);
    if (!s.flush()) ::_exit(3);
    // Reported only after flush() returned: the parent may rely on this value being stored.
    if (::write(report_fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) ::_exit(4);
  }
}

// Reads reports into `bytes` until it holds `count` of them or the pipe ends (count -1: to the end).
void readReports(int fd, std::string* bytes, int count) {
  char buf[4096];
  while (count < 0 || bytes->size() < static_cast<std::size_t>(count) * sizeof(int)) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes->append(buf, static_cast<std::size_t>(n));
  }
}

TEST_F(SettingsTest, SigkillAtAnyMomentLeavesTheOldOrTheNewFileWhole) {
  const std::string path = file();
  constexpr unsigned kSeed = 20240611;
  constexpr int kRounds = 300;
  std::mt19937 rng(kSeed);
  // Waiting for a few flushes first puts the kills inside the flush loop however slow the disk
  // is; waiting for none puts some inside the child's start-up and first read.
  std::uniform_int_distribution<int> flushes_first(0, 2);
  std::uniform_int_distribution<int> delay_us(0, 3000);

  int stored = 0;  // what the file held after the previous round (0: no file yet)
  for (int round = 0; round < kRounds; ++round) {
    const int wait_for = flushes_first(rng);
    const int delay = delay_us(rng);
    const auto where = [&] {
      return "round " + std::to_string(round) + " (seed " + std::to_string(kSeed) + ", kill " +
             std::to_string(delay) + " us after flush " + std::to_string(wait_for) + ")";
    };
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0) << std::strerror(errno);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0) << "fork: " << std::strerror(errno);
    if (pid == 0) {
      ::close(fds[0]);
#ifdef __linux__
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
      flushRisingValues(path, fds[1]);
    }
    ::close(fds[1]);
    std::string bytes;
    readReports(fds[0], &bytes, wait_for);
    ::usleep(static_cast<useconds_t>(delay));
    ::kill(pid, SIGKILL);
    readReports(fds[0], &bytes, -1);  // the pipe ends when the dead child's end closes
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << where() << ": the child ended by itself, status " << status
        << " (exit 3: flush failed, exit 4: report failed)";

    int done = stored;  // the last value reported flushed in this round
    for (std::size_t i = 0; i + sizeof(int) <= bytes.size(); i += sizeof(int)) {
      int v = 0;
      std::memcpy(&v, bytes.data() + i, sizeof v);
      ASSERT_EQ(v, done + 1) << where() << ": reports out of order";
      done = v;
    }

    logs_.clear();
    store().reset();
    store().open(path);
    const int now = store().getIntegerForKey("HighScore", 0);  // the child's default too
    ASSERT_TRUE(logs_.empty()) << where() << ": warnings on re-reading:" << joined(logs_);
    ASSERT_FALSE(fs::exists(path + ".corrupt")) << where();
    // A kill between flush() returning and the report may leave one value more than reported.
    ASSERT_GE(now, done) << where() << ": the file lost a value reported flushed";
    ASSERT_LE(now, done + 1) << where() << ": the file holds a value never flushed";
    // The re-open took the lock, so it removed what the killed flush left behind.
    ASSERT_EQ(tempFiles(), std::vector<std::string>{}) << where();
    stored = now;
    store().reset();  // the next child takes the lock itself
  }
}

// --- bad files ---------------------------------------------------------------------------------

struct FileRow {
  const char* name;
  std::string content;  // written `repeat` times
  std::size_t repeat;
  bool folder;  // a folder stands where the file should be
  std::vector<std::pair<const char*, int>> reads;  // key, expected value (kAbsent: none)
  bool warns;          // exactly one warning line (else none)
  bool kept_aside;     // renamed to "<file>.corrupt"
  const char* reason;  // part of the warning line, after the file's name
};

void PrintTo(const FileRow& row, std::ostream* os) { *os << row.name; }

const std::vector<std::pair<const char*, int>> kDefaults = {{"HighScore", kAbsent},
                                                            {"Level", kAbsent}};

const FileRow kFileRows[] = {
    // name                 content                         repeat folder reads / warns / aside
    {"Empty", "", 1, false, kDefaults, false, false, ""},
    {"LastLineWithoutNewline", "Level=3\nHighScore=42", 1, false,
     {{"HighScore", 42}, {"Level", 3}}, false, false, ""},
    {"CutOffMidLine", "Level=3\nHighSc", 1, false, kDefaults, true, true, "line 2 has no '='"},
    {"BinaryJunk", bytesOf("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe"), 1, false, kDefaults,
     true, true, "line 1 has no '='"},
    {"EmbeddedNul", bytesOf("Level=3\nHighScore=4\0" "2\n"), 1, false, kDefaults, true,
     true, "line 2 holds a NUL byte"},
    {"ByteOrderMark", "\xEF\xBB\xBFHighScore=42\nLevel=3\n", 1, false,
     {{"HighScore", 42}, {"Level", 3}}, false, false, ""},
    {"ByteOrderMarkNotAtStart", "Level=3\n\xEF\xBB\xBFHighScore=42\n", 1, false, kDefaults, true,
     true, "line 2 has a bad key"},
    {"CrlfLineEnds", "HighScore=42\r\nLevel=3\r\n", 1, false, {{"HighScore", 42}, {"Level", 3}},
     false, false, ""},
    {"LoneCarriageReturn", "HighScore=4\r2\n", 1, false, kDefaults, true, true,
     "line 1: the value is not a decimal integer"},
    {"DuplicateKeyLastWins", "HighScore=5\nLevel=3\nHighScore=42\n", 1, false,
     {{"HighScore", 42}, {"Level", 3}}, false, false, ""},
    {"MinusOne", "HighScore=-1\n", 1, false, {{"HighScore", -1}, {"Level", kAbsent}}, false, false,
     ""},
    {"Int32Limits", "HighScore=2147483647\nLevel=-2147483648\n", 1, false,
     {{"HighScore", 2147483647}, {"Level", -2147483647 - 1}}, false, false, ""},
    {"Abc", "Level=3\nHighScore=abc\n", 1, false, kDefaults, true, true,
     "line 2: the value is not a decimal integer"},
    {"DigitsThenLetters", "Level=3\nHighScore=12abc\n", 1, false, kDefaults, true, true,
     "line 2: the value is not a decimal integer"},
    {"NoValue", "Level=3\nHighScore=\n", 1, false, kDefaults, true, true,
     "line 2: the value is not a decimal integer"},
    // Hand edits: blank lines and blanks around the key, the '=' and the value are fine.
    {"BlanksAroundKeyEqualsAndValue", "HighScore = 42\n\tLevel\t=3 \r\n", 1, false,
     {{"HighScore", 42}, {"Level", 3}}, false, false, ""},
    {"BlankLinesAnywhere", "\n  \nHighScore=42\n\t\r\n\nLevel=3\n\n", 1, false,
     {{"HighScore", 42}, {"Level", 3}}, false, false, ""},
    {"BlankInsideValue", "HighScore=4 2\n", 1, false, kDefaults, true, true,
     "line 1: the value is not a decimal integer"},
    {"BlankInsideKey", "High Score=42\n", 1, false, kDefaults, true, true,
     "line 1 has a bad key"},
    {"CommentLine", "# mine\nHighScore=42\n", 1, false, kDefaults, true, true,
     "line 1 has no '='"},
    {"NoKey", "=42\n", 1, false, kDefaults, true, true, "line 1 has a bad key"},
    {"HugeNumber", "Level=3\nHighScore=99999999999999999999\n", 1, false, kDefaults, true, true,
     "line 2: the value is outside the 32-bit range"},
    {"JustAboveInt32", "HighScore=2147483648\n", 1, false, kDefaults, true, true,
     "line 1: the value is outside the 32-bit range"},
    {"TenMegabytesOfValidLines", "HighScore=42\n", 10 * 1024 * 1024 / 13, false, kDefaults, true,
     true, "larger than 65536 bytes"},
    {"FolderInstead", "", 0, true, kDefaults, true, false, "is a folder"},
};

class SettingsFileTable : public SettingsTest, public ::testing::WithParamInterface<FileRow> {};

TEST_P(SettingsFileTable, ReadsAsTheRowSays) {
  const FileRow& row = GetParam();
  const std::string path = file();
  if (row.folder) {
    ASSERT_TRUE(fs::create_directory(path));
  } else {
    writeBytes(path, row.content, row.repeat);
  }
  const std::uintmax_t size = row.folder ? 0 : fs::file_size(path);

  store().open(path);

  for (const auto& [key, expected] : row.reads) {
    EXPECT_EQ(store().getIntegerForKey(key, kAbsent), expected)
        << row.name << ": key " << key << " (" << kAbsent << " means no value)";
  }
  if (row.warns) {
    ASSERT_EQ(logs_.size(), 1u) << row.name << ": expected one warning, got:" << joined(logs_);
    EXPECT_NE(logs_[0].find("\"" + path + "\""), std::string::npos)
        << row.name << ": the warning does not name the file: " << logs_[0];
    EXPECT_NE(logs_[0].find(row.reason), std::string::npos)
        << row.name << ": expected the reason \"" << row.reason << "\" in: " << logs_[0];
  } else {
    EXPECT_TRUE(logs_.empty()) << row.name << ": expected no warning, got:" << joined(logs_);
  }

  const std::string aside = path + ".corrupt";
  if (row.kept_aside) {
    EXPECT_FALSE(fs::exists(path)) << row.name << ": the corrupt file is still in place";
    ASSERT_TRUE(fs::exists(aside)) << row.name << ": nothing kept aside as " << aside;
    EXPECT_EQ(fs::file_size(aside), size) << row.name << ": the file kept aside is not whole";
    if (row.repeat == 1) {
      EXPECT_EQ(readBytes(aside), row.content) << row.name;
    }
  } else {
    EXPECT_FALSE(fs::exists(aside)) << row.name << ": kept aside though it should not be";
    if (row.folder) {
      EXPECT_TRUE(fs::is_directory(path)) << row.name << ": the folder was moved";
    } else {
      EXPECT_EQ(readBytes(path), row.content) << row.name << ": reading changed the file";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BadFiles, SettingsFileTable, ::testing::ValuesIn(kFileRows),
                         [](const ::testing::TestParamInfo<FileRow>& row) {
                           return std::string(row.param.name);
                         });

TEST_F(SettingsTest, FlushAfterAFileWasKeptAsideLeavesTheCorruptCopyAlone) {
  const std::string path = file();
  writeBytes(path, "HighScore=12abc\n");
  store().open(path);
  store().setIntegerForKey("HighScore", 7);
  ASSERT_TRUE(store().flush());
  EXPECT_EQ(readBytes(path), "HighScore=7\n");
  EXPECT_EQ(readBytes(path + ".corrupt"), "HighScore=12abc\n");
  EXPECT_EQ(logs_.size(), 1u) << joined(logs_);
}

TEST_F(SettingsTest, WhenEveryKeptAsideNameIsTakenTheFileStaysAndTheLockIsLetGo) {
  const std::string path = file();
  writeBytes(path, "HighScore=120\njunk\n");
  writeBytes(path + ".corrupt", "old\n");
  for (int n = 2; n <= 100; ++n) writeBytes(path + ".corrupt." + std::to_string(n), "old\n");
  store().open(path);
  ASSERT_EQ(logs_.size(), 1u) << joined(logs_);
  for (const std::string& part : {std::string("could not keep it aside (rename failed: ") +
                                      std::strerror(EEXIST),
                                  std::string(kNotSaved)}) {
    EXPECT_NE(logs_[0].find(part), std::string::npos) << logs_[0];
  }
  EXPECT_FALSE(fs::exists(path + ".corrupt.101"));
  store().setIntegerForKey("HighScore", 7);
  EXPECT_FALSE(store().flush());
  EXPECT_EQ(readBytes(path), "HighScore=120\njunk\n");
  EXPECT_EQ(logs_.size(), 1u) << joined(logs_);
  // A run that saves nothing leaves the lock to one that may.
  const int lock = ::open((path + ".lock").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lock, 0) << std::strerror(errno);
  EXPECT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0) << std::strerror(errno);
  ::close(lock);
}

TEST_F(SettingsTest, FolderWhereTheFileShouldBeFailsEveryFlushAfterOneWarning) {
  const std::string path = file();
  ASSERT_TRUE(fs::create_directory(path));
  store().open(path);
  store().setIntegerForKey("HighScore", 9);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(store().flush()) << "flush " << i;
  EXPECT_EQ(logs_.size(), 1u) << "the open warning only, got:" << joined(logs_);
  EXPECT_EQ(store().getIntegerForKey("HighScore", kAbsent), 9);
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_EQ(tempFiles(), std::vector<std::string>{});
}

// --- hostile paths -------------------------------------------------------------------------------

std::string describe(const std::filesystem::path& path) { return harness::describePath(path); }

// Binds a Unix socket at `path` (closed again at once: the node stays).
bool makeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const bool ok = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

struct HostileRow {
  const char* name;
  // Puts the hostile things in place (folder, settings path); false: not possible here.
  std::function<bool(const fs::path&, const std::string&)> setup;
  bool saved;                        // the flush of HighScore=7 succeeds
  std::vector<const char*> warning;  // parts of the one warning line at open (empty: none)
  // What each name in the folder holds afterwards (describe()); a name not listed is absent.
  std::vector<std::pair<const char*, std::string>> after;
};

void PrintTo(const HostileRow& row, std::ostream* os) { *os << row.name; }

const std::string kSaved = "the file \"HighScore=7\n\"";
const std::string kVictim = "the file \"victim\n\"";

bool plantVictim(const fs::path& dir) {
  std::ofstream(dir / "victim") << "victim\n";
  return true;
}

const HostileRow kHostileRows[] = {
    {"CharacterDevice",
     [](const fs::path&, const std::string& path) {
       return ::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;  // what /dev/null is
     },
     false, {"is a character device, not a regular file", kNotSaved},
     {{"settings.txt", "a character device"}}},
    {"Fifo",
     [](const fs::path&, const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; },
     false, {"is a FIFO, not a regular file", kNotSaved}, {{"settings.txt", "a FIFO"}}},
    {"Socket", [](const fs::path&, const std::string& path) { return makeSocket(path); }, false,
     {"is a socket, not a regular file", kNotSaved}, {{"settings.txt", "a socket"}}},
    {"LinkToFifo",
     [](const fs::path& dir, const std::string& path) {
       fs::create_symlink("pipe", path);
       return ::mkfifo((dir / "pipe").c_str(), 0644) == 0;
     },
     false, {"(a link to", "is a FIFO, not a regular file", kNotSaved},
     {{"settings.txt", "a link to pipe"}, {"pipe", "a FIFO"}}},
    {"DanglingLink",
     [](const fs::path&, const std::string& path) {
       fs::create_symlink("gone/save.txt", path);
       return true;
     },
     false, {"is a link to", "which does not exist", kNotSaved},
     {{"settings.txt", "a link to gone/save.txt"}}},
    // Saved through: the link stays, the file it leads to is replaced in its own folder.
    {"LinkToRegularFile",
     [](const fs::path& dir, const std::string& path) {
       fs::create_directory(dir / "real");
       std::ofstream(dir / "real" / "save.txt") << "HighScore=3\n";
       fs::create_symlink("real/save.txt", path);
       return true;
     },
     true, {}, {{"settings.txt", "a link to real/save.txt"}, {"real", "a folder"}}},
    // The name the flush once used for its temporary file: never followed.
    {"LinkPlantedAtOldTemporaryName",
     [](const fs::path& dir, const std::string& path) {
       fs::create_symlink("victim", path + ".tmp");
       return plantVictim(dir);
     },
     true, {},
     {{"settings.txt", kSaved},
      {"settings.txt.lock", "a lock"},
      {"settings.txt.tmp", "a link to victim"},
      {"victim", kVictim}}},
    // Temporary files of killed runs, one of them a planted link: removed, never followed.
    {"StaleTemporaryFiles",
     [](const fs::path& dir, const std::string& path) {
       std::ofstream(path + ".tmp-AbC123") << "HighScore=1";
       fs::create_symlink("victim", path + ".tmp-zzzzzz");
       return plantVictim(dir);
     },
     true, {}, {{"settings.txt", kSaved}, {"settings.txt.lock", "a lock"}, {"victim", kVictim}}},
    {"LinkPlantedAtLockName",
     [](const fs::path& dir, const std::string& path) {
       fs::create_symlink("victim", path + ".lock");
       return plantVictim(dir);
     },
     false, {}, {{"settings.txt.lock", "a link to victim"}, {"victim", kVictim}}},
    // Keeping aside replaces nothing: not an earlier kept-aside file, a folder or a link.
    {"SecondCorruptFile",
     [](const fs::path&, const std::string& path) {
       std::ofstream(path) << "HighScore=5\nnew junk\n";
       std::ofstream(path + ".corrupt") << "HighScore=120\nold junk\n";
       return true;
     },
     true, {"is corrupt (line 2 has no '=')", "kept aside as", ".corrupt.2\""},
     {{"settings.txt", kSaved}, {"settings.txt.lock", "a lock"},
      {"settings.txt.corrupt", "the file \"HighScore=120\nold junk\n\""},
      {"settings.txt.corrupt.2", "the file \"HighScore=5\nnew junk\n\""}}},
    {"FolderAndLinkAtKeptAsideNames",
     [](const fs::path& dir, const std::string& path) {
       std::ofstream(path) << "HighScore=5\nnew junk\n";
       fs::create_directory(path + ".corrupt");
       fs::create_symlink("victim", path + ".corrupt.2");
       return plantVictim(dir);
     },
     true, {"kept aside as", ".corrupt.3\""},
     {{"settings.txt", kSaved},
      {"settings.txt.lock", "a lock"},
      {"settings.txt.corrupt", "a folder"},
      {"settings.txt.corrupt.2", "a link to victim"},
      {"settings.txt.corrupt.3", "the file \"HighScore=5\nnew junk\n\""}, {"victim", kVictim}}},
};

class SettingsHostilePaths : public SettingsTest,
                             public ::testing::WithParamInterface<HostileRow> {};

TEST_P(SettingsHostilePaths, FlushLeavesTheRowsThingsAlone) {
  const HostileRow& row = GetParam();
  const std::string path = file();
  if (!row.setup(dir_, path)) GTEST_SKIP() << row.name << ": cannot be set up here";

  store().open(path);  // a FIFO must not hang this
  if (row.warning.empty()) {
    EXPECT_TRUE(logs_.empty()) << row.name << ":" << joined(logs_);
  } else {
    ASSERT_EQ(logs_.size(), 1u) << row.name << ":" << joined(logs_);
    EXPECT_NE(logs_[0].find("\"" + path + "\""), std::string::npos) << logs_[0];
    for (const char* part : row.warning) {
      EXPECT_NE(logs_[0].find(part), std::string::npos) << row.name << ": no \"" << part
                                                        << "\" in: " << logs_[0];
    }
  }
  logs_.clear();
  store().setIntegerForKey("HighScore", 7);
  EXPECT_EQ(store().flush(), row.saved) << row.name;
  EXPECT_EQ(store().flush(), row.saved) << row.name;
  EXPECT_EQ(store().getIntegerForKey("HighScore", kAbsent), 7) << row.name << ": values stay";
  EXPECT_LE(logs_.size(), row.saved ? 0u : 1u) << row.name << ":" << joined(logs_);

  std::map<std::string, std::string> want(row.after.begin(), row.after.end());
  for (const auto& entry : fs::directory_iterator(dir_)) {
    const std::string name = entry.path().filename().string();
    const auto it = want.find(name);
    if (it == want.end()) {
      ADD_FAILURE() << row.name << ": unexpected " << name << ": " << describe(entry.path());
      continue;
    }
    // A lock file's content is the holder's process id.
    if (it->second != "a lock") {
      EXPECT_EQ(describe(entry.path()), it->second) << row.name << ": " << name;
    }
    want.erase(it);
  }
  for (const auto& [name, what] : want) ADD_FAILURE() << row.name << ": missing " << name;
  if (std::string(row.name) == "LinkToRegularFile") {
    EXPECT_EQ(describe(file("real/save.txt")), kSaved);
    EXPECT_TRUE(fs::exists(file("real/save.txt.lock"))) << "the lock stands beside the target";
    store().open(path);
    EXPECT_EQ(store().getIntegerForKey("HighScore", kAbsent), 7);
  }
}

INSTANTIATE_TEST_SUITE_P(Hostile, SettingsHostilePaths, ::testing::ValuesIn(kHostileRows),
                         [](const ::testing::TestParamInfo<HostileRow>& row) {
                           return std::string(row.param.name);
                         });

// --- what an unprivileged player cannot read or move --------------------------------------------

// Runs `body` in a forked child that, when the test runs as root, first becomes "nobody" (for
// whom permissions hold); the child works in `dir` by relative names, so the folders above it
// need not be open to that user. Returns the child's complaint, "" when it had none.
std::string runUnprivileged(const fs::path& dir, const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return std::string("pipe: ") + std::strerror(errno);
  const pid_t pid = ::fork();
  if (pid < 0) return std::string("fork: ") + std::strerror(errno);
  if (pid == 0) {
    ::close(fds[0]);
    std::string complaint;
    if (::chdir(dir.c_str()) != 0) complaint = "chdir failed";
    if (complaint.empty() && ::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      if (nobody == nullptr || ::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
          ::setuid(nobody->pw_uid) != 0) {
        complaint = "cannot become nobody";
      }
    }
    if (complaint.empty()) complaint = body();
    const bool written =
        ::write(fds[1], complaint.data(), complaint.size()) ==
        static_cast<ssize_t>(complaint.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(fds[1]);
  std::string complaint;
  readReports(fds[0], &complaint, -1);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    complaint += " (child ended with wait status " + std::to_string(status) + ")";
  }
  return complaint;
}

// Opens "settings.txt", stores 7 and flushes twice; the complaint when the store does not keep
// the value in memory, or when it saves though `parts` (the parts of its one warning) are given,
// or fails to save without a warning though none are.
std::string openStoreAndFlush(const std::vector<std::string>& parts) {
  std::vector<std::string> lines;
  engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
  UserDefault& s = UserDefault::getInstance();
  s.reset();
  s.open("settings.txt");
  s.setIntegerForKey("HighScore", 7);
  const bool saves = parts.empty();
  std::string complaint;
  for (int i = 0; i < 2; ++i) {
    if (s.flush() != saves) complaint += saves ? "a flush failed; " : "a flush succeeded; ";
  }
  if (s.getIntegerForKey("HighScore", kAbsent) != 7) complaint += "the value was lost; ";
  if (lines.size() != (saves ? 0u : 1u)) {
    complaint += "expected " + std::string(saves ? "no warning" : "one warning") +
                 ", got:" + joined(lines);
  } else {
    for (const std::string& part : parts) {
      if (lines[0].find(part) == std::string::npos) {
        complaint += "no \"" + part + "\" in " + lines[0];
      }
    }
  }
  return complaint;
}

struct UnprivilegedRow {
  const char* name;
  // As the test's own user: what stands in the folder and its permissions.
  std::function<void(const fs::path&)> setup;
  std::vector<std::string> warning;  // parts of the one warning (empty: both flushes save)
  std::string file_after;            // what "settings.txt" holds afterwards
  fs::perms file_mode_after;         // its permissions afterwards (fs::perms::unknown: any)
  std::vector<std::string> names_after;  // the whole folder afterwards, sorted
};

void PrintTo(const UnprivilegedRow& row, std::ostream* os) { *os << row.name; }

const UnprivilegedRow kUnprivilegedRows[] = {
    // The folder lets anyone rename over the file; the file itself lets nobody read it.
    {"AFileThatCannotBeReadIsNeverReplaced",
     [](const fs::path& dir) {
       writeBytes((dir / "settings.txt").string(), "HighScore=40\n");
       ::chmod((dir / "settings.txt").c_str(), 0);
       ::chmod(dir.c_str(), 0777);
     },
     {"\"settings.txt\" cannot be read", std::strerror(EACCES), kNotSaved}, "HighScore=40\n",
     fs::perms::none, {"settings.txt"}},
    {"ACorruptFileThatCannotBeKeptAsideStaysWhereItIs",
     [](const fs::path& dir) {
       writeBytes((dir / "settings.txt").string(), "HighScore=120\njunk\n");
       ::chmod(dir.c_str(), 0555);  // readable, not writable
     },
     {"is corrupt (line 2 has no '=')", "could not keep it aside", kNotSaved},
     "HighScore=120\njunk\n", fs::perms::unknown, {"settings.txt"}},
    // A lock file the player may not write (a run of another user left it) still locks.
    {"ALockFileThatCannotBeWrittenStillLocks",
     [](const fs::path& dir) {
       writeBytes((dir / "settings.txt").string(), "HighScore=3\n");
       writeBytes((dir / "settings.txt.lock").string(), "1\n");
       ::chmod((dir / "settings.txt.lock").c_str(), 0444);
       ::chmod(dir.c_str(), 0777);
     },
     {}, "HighScore=7\n", fs::perms::unknown, {"settings.txt", "settings.txt.lock"}},
};

class SettingsUnprivileged : public SettingsTest,
                             public ::testing::WithParamInterface<UnprivilegedRow> {};

TEST_P(SettingsUnprivileged, StoreAsAPlayerDoesWhatTheRowSays) {
  const UnprivilegedRow& row = GetParam();
  row.setup(dir_);
  const std::vector<std::string> parts = row.warning;
  EXPECT_EQ(runUnprivileged(dir_, [&parts] { return openStoreAndFlush(parts); }), "") << row.name;
  if (row.file_mode_after != fs::perms::unknown) {
    EXPECT_EQ(fs::status(file()).permissions(), row.file_mode_after) << row.name;
  }
  ASSERT_EQ(::chmod(dir_.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(file().c_str(), 0600), 0);
  EXPECT_EQ(readBytes(file()), row.file_after) << row.name;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, row.names_after) << row.name << ": nothing else made beside it";
}

INSTANTIATE_TEST_SUITE_P(Player, SettingsUnprivileged, ::testing::ValuesIn(kUnprivilegedRows),
                         [](const ::testing::TestParamInfo<UnprivilegedRow>& row) {
                           return std::string(row.param.name);
                         });

// --- two processes on one file -------------------------------------------------------------------

// A child's life: open, tell the parent, then flush `count` values from `first` by `step`.
// Exits 0 when every flush gave `flushes_ok` and the warnings matched `warning` ("": none).
[[noreturn]] void flushSeries(const std::string& path, int report_fd, int first, int step,
                              int count, bool flushes_ok, const std::string& warning,
                              std::vector<std::string>* logs) {
  UserDefault& s = UserDefault::getInstance();
  s.open(path);
  const char ready = 'r';
  if (::write(report_fd, &ready, 1) != 1) ::_exit(4);
  ::close(report_fd);
  const bool warned_right =
      warning.empty() ? logs->empty()
                      : logs->size() == 1 && (*logs)[0].find(warning) != std::string::npos;
  if (!warned_right) {
    for (const auto& line : *logs) std::fprintf(stderr, "child log: %s\n", line.c_str());
    ::_exit(5);
  }
  for (int i = 0; i < count; ++i) {
    s.setIntegerForKey("HighScore", first + i * step);
    if (s.flush() != flushes_ok) ::_exit(3);
  }
  ::_exit(0);
}

TEST_F(SettingsTest, ASecondProcessNeitherCorruptsNorLowersTheFile) {
  const std::string path = file();
  constexpr int kFlushes = 400;
  const auto start = [&](auto&& life) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
#ifdef __linux__
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
      life(fds[1]);
    }
    ::close(fds[1]);
    char ready = 0;
    EXPECT_EQ(::read(fds[0], &ready, 1), 1) << "the child did not open the store";
    ::close(fds[0]);
    return pid;
  };
  // The first to open saves rising values; the second, refused, tries falling ones from high.
  const pid_t rising = start([&](int fd) {
    flushSeries(path, fd, 1, 1, kFlushes, true, "", &logs_);
  });
  const std::string names_rising = "is in use by process " + std::to_string(rising);
  const pid_t falling = start([&](int fd) {
    flushSeries(path, fd, 1000000, -1, kFlushes, false, names_rising, &logs_);
  });

  int last = 0, reads = 0;
  bool rising_done = false, falling_done = false;
  int rising_status = -1, falling_status = -1;
  while (!rising_done || !falling_done) {
    const std::string text = readBytes(path);
    if (!text.empty() || last > 0) {
      const engine::SettingsText parsed = engine::parseSettingsText(text);
      ASSERT_TRUE(parsed.ok() && parsed.values.count("HighScore") == 1)
          << "read " << reads << " saw \"" << text << "\" (" << parsed.error << ")";
      const int now = parsed.values.at("HighScore");
      ASSERT_GE(now, last) << "read " << reads << ": the stored value went down";
      last = now;
      ++reads;
    }
    if (!rising_done) rising_done = ::waitpid(rising, &rising_status, WNOHANG) == rising;
    if (!falling_done) falling_done = ::waitpid(falling, &falling_status, WNOHANG) == falling;
  }
  EXPECT_TRUE(WIFEXITED(rising_status) && WEXITSTATUS(rising_status) == 0) << rising_status;
  EXPECT_TRUE(WIFEXITED(falling_status) && WEXITSTATUS(falling_status) == 0)
      << falling_status << " (exit 3: a flush saved or failed wrongly, 5: the warning was wrong)";
  EXPECT_EQ(readBytes(path), "HighScore=" + std::to_string(kFlushes) + "\n");
  EXPECT_GT(reads, 0);

  // Both gone: the lock went with its holder.
  store().open(path);
  EXPECT_EQ(store().getIntegerForKey("HighScore", kAbsent), kFlushes);
  EXPECT_TRUE(store().flush());
  EXPECT_TRUE(logs_.empty()) << joined(logs_);
  store().reset();

  // A holder is named only once its own id stands in the lock file: never by the id an earlier,
  // dead holder left there (as in the moment after a lock is taken).
  const int held = ::open((path + ".lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0) << std::strerror(errno);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0) << std::strerror(errno);
  const std::pair<std::string, std::string> ids[] = {
      {std::to_string(rising), "is in use by another process;"},
      {std::to_string(::getpid()), "is in use by process " + std::to_string(::getpid()) + " ("}};
  for (const auto& [id, named] : ids) {
    ASSERT_EQ(::ftruncate(held, 0), 0);
    const std::string line = id + "\n";
    ASSERT_EQ(::pwrite(held, line.data(), line.size(), 0), static_cast<ssize_t>(line.size()));
    logs_.clear();
    store().open(path);
    ASSERT_EQ(logs_.size(), 1u) << joined(logs_);
    EXPECT_NE(logs_[0].find(named), std::string::npos) << logs_[0];
    EXPECT_FALSE(store().flush());
  }
  ::close(held);
}

TEST_F(SettingsTest, ALockTakenLateNeverLowersWhatAnotherProcessSavedMeanwhile) {
  // No folder at open, so no lock: the first flush fails, and the folder appears later.
  const std::string blocker = file("blocker");
  writeBytes(blocker, "");
  const std::string path = blocker + "/settings.txt";
  store().open(path);
  store().setIntegerForKey("HighScore", 4);
  EXPECT_FALSE(store().flush());
  ASSERT_TRUE(fs::remove(blocker));
  ASSERT_TRUE(fs::create_directory(blocker));
  writeBytes(path, "HighScore=10\n");  // another process's save, made under its own lock

  logs_.clear();
  EXPECT_FALSE(store().flush());
  EXPECT_FALSE(store().flush());
  ASSERT_EQ(logs_.size(), 1u) << joined(logs_);
  for (const std::string& part : {"\"" + path + "\" has changed since this run read it",
                                 std::string(kNotSaved)}) {
    EXPECT_NE(logs_[0].find(part), std::string::npos) << logs_[0];
  }
  EXPECT_EQ(readBytes(path), "HighScore=10\n");
  EXPECT_EQ(store().getIntegerForKey("HighScore", kAbsent), 4) << "the values stay in memory";
  // It let go of the lock: the next process saves.
  const int lock = ::open((path + ".lock").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lock, 0) << std::strerror(errno);
  EXPECT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0) << std::strerror(errno);
  ::close(lock);
}

// --- round trip ----------------------------------------------------------------------------------

TEST_F(SettingsTest, RoundTripWritesSortedLinesAndReadsThemBack) {
  const std::string path = file();
  store().open(path);
  EXPECT_EQ(store().getIntegerForKey("HighScore", 0), 0) << "no file: defaults";
  EXPECT_EQ(store().getIntegerForKey("HighScore", 17), 17);
  store().setIntegerForKey("min", -2147483647 - 1);
  store().setIntegerForKey("HighScore", 151);
  store().setIntegerForKey("a.b-c_9", -1);
  store().setIntegerForKey("Zeta", 2147483647);
  ASSERT_TRUE(store().flush());
  EXPECT_EQ(readBytes(path), "HighScore=151\nZeta=2147483647\na.b-c_9=-1\nmin=-2147483648\n");
  EXPECT_EQ(tempFiles(), std::vector<std::string>{});

  store().reset();
  EXPECT_EQ(store().getIntegerForKey("HighScore", kAbsent), kAbsent) << "reset forgets values";
  store().open(path);
  EXPECT_EQ(store().getIntegerForKey("HighScore", kAbsent), 151);
  EXPECT_EQ(store().getIntegerForKey("a.b-c_9", kAbsent), -1);
  EXPECT_EQ(store().getIntegerForKey("Zeta", kAbsent), 2147483647);
  EXPECT_EQ(store().getIntegerForKey("min", kAbsent), -2147483647 - 1);
  EXPECT_EQ(store().getIntegerForKey("Other", 5), 5);

  store().setIntegerForKey("HighScore", 152);
  ASSERT_TRUE(store().flush());
  store().open(path);
  EXPECT_EQ(store().getIntegerForKey("HighScore", kAbsent), 152);

  store().open(file("other.txt"));
  EXPECT_EQ(store().path(), file("other.txt"));
  EXPECT_EQ(store().getIntegerForKey("HighScore", kAbsent), kAbsent) << "open drops old values";
  EXPECT_TRUE(logs_.empty()) << joined(logs_);
}

TEST_F(SettingsTest, EmptyPathKeepsValuesInMemoryOnly) {
  store().open("");
  store().setIntegerForKey("HighScore", 3);
  EXPECT_TRUE(store().flush());
  EXPECT_EQ(store().getIntegerForKey("HighScore", kAbsent), 3);
  EXPECT_TRUE(fs::is_empty(dir_));
  EXPECT_TRUE(logs_.empty()) << joined(logs_);
}

TEST_F(SettingsTest, KeysTheFileCannotHoldAreRefused) {
  const std::string path = file();
  store().open(path);
  const char* bad_keys[] = {"", "High Score", "a=b", "line\nbreak", "H\xC3\xB6he"};
  for (const char* key : bad_keys) {
    logs_.clear();
    store().setIntegerForKey(key, 1);
    EXPECT_EQ(logs_.size(), 1u) << "key \"" << key << "\":" << joined(logs_);
    EXPECT_EQ(store().getIntegerForKey(key, kAbsent), kAbsent) << "key \"" << key << "\"";
  }
  store().setIntegerForKey(nullptr, 1);
  store().setIntegerForKey("HighScore", 4);
  ASSERT_TRUE(store().flush());
  EXPECT_EQ(readBytes(path), "HighScore=4\n");
}

// --- unwritable folder ---------------------------------------------------------------------------

TEST_F(SettingsTest, UnwritableFolderWarnsOnceAndKeepsValuesInMemory) {
  // A regular file where the folder should be: even root cannot create files inside it.
  const std::string blocker = file("blocker");
  writeBytes(blocker, "");
  const std::string path = blocker + "/settings.txt";
  store().open(path);
  EXPECT_TRUE(logs_.empty()) << "a missing file is no warning:" << joined(logs_);

  for (int i = 1; i <= 4; ++i) {
    store().setIntegerForKey("HighScore", i);
    EXPECT_FALSE(store().flush()) << "flush " << i;
    EXPECT_EQ(store().getIntegerForKey("HighScore", kAbsent), i) << "flush " << i;
  }
  ASSERT_EQ(logs_.size(), 1u) << "expected one warning over four flushes:" << joined(logs_);
  EXPECT_NE(logs_[0].find("\"" + path + "\""), std::string::npos) << logs_[0];
  EXPECT_NE(logs_[0].find(std::strerror(ENOTDIR)), std::string::npos) << logs_[0];

  // Once the folder can be written the values kept in memory reach the file.
  ASSERT_TRUE(fs::remove(blocker));
  ASSERT_TRUE(fs::create_directory(blocker));
  EXPECT_TRUE(store().flush());
  EXPECT_EQ(readBytes(path), "HighScore=4\n");

  // A failure after a success is news again.
  fs::remove_all(blocker);
  writeBytes(blocker, "");
  EXPECT_FALSE(store().flush());
  EXPECT_EQ(logs_.size(), 2u) << joined(logs_);
}

}  // namespace
