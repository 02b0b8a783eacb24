// Tests for the stored settings: crash safety under SIGKILL at random moments, the table of bad
// files and what each reads as, the round trip, and flushes into a folder that cannot be written.
// Every test works in its own temporary folder and captures the debug log.
#include "engine/settings/settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>  // Required for: prctl(PR_SET_PDEATHSIG) [no child outlives a crashed test]
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/log.h"

namespace {

namespace fs = std::filesystem;
using engine::UserDefault;

// A default that no file in these tests holds: reading it back means "no value".
constexpr int kAbsent = -12345;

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
    store().reset();
    engine::setLogSink([this](const std::string& line) { logs_.push_back(line); });
  }

  void TearDown() override {
    engine::setLogSink(nullptr);
    store().reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  static UserDefault& store() { return UserDefault::getInstance(); }
  std::string file(const std::string& name = "settings.txt") const { return (dir_ / name).string(); }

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
    stored = now;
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
     true, "line 2: the value is not a decimal integer"},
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
    {"BlankBeforeValue", "HighScore= 42\n", 1, false, kDefaults, true, true,
     "line 1: the value is not a decimal integer"},
    {"NoKey", "=42\n", 1, false, kDefaults, true, true, "line 1 has a bad key"},
    {"BlankLine", "Level=3\n\nHighScore=42\n", 1, false, kDefaults, true, true, "line 2 is empty"},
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

TEST_F(SettingsTest, FolderWhereTheFileShouldBeFailsEveryFlushAfterOneWarning) {
  const std::string path = file();
  ASSERT_TRUE(fs::create_directory(path));
  store().open(path);
  store().setIntegerForKey("HighScore", 9);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(store().flush()) << "flush " << i;
  EXPECT_EQ(logs_.size(), 1u) << "the open warning only, got:" << joined(logs_);
  EXPECT_EQ(store().getIntegerForKey("HighScore", kAbsent), 9);
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(SettingsTest, UnreadableFileWarnsAndReadsAsDefaults) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files whatever their permissions";
  const std::string path = file();
  writeBytes(path, "HighScore=42\n");
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  store().open(path);
  EXPECT_EQ(store().getIntegerForKey("HighScore", kAbsent), kAbsent);
  ASSERT_EQ(logs_.size(), 1u) << joined(logs_);
  EXPECT_NE(logs_[0].find("\"" + path + "\""), std::string::npos) << logs_[0];
  EXPECT_FALSE(fs::exists(path + ".corrupt"));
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
  EXPECT_FALSE(fs::exists(path + ".tmp"));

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
