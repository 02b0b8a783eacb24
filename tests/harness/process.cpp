// Running a program without a shell and capturing what it prints.
#include "harness/process.h"

#include <fcntl.h>     // Required for: O_* flags [capturing the output in files]
#include <gtest/gtest.h>
#include <spawn.h>     // Required for: posix_spawn() [running the program without a shell]
#include <sys/stat.h>  // Required for: lstat() [describePath]
#include <sys/wait.h>  // Required for: waitpid()
#include <unistd.h>    // Required for: getpid()

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

extern char** environ;

namespace harness {

std::vector<std::string> Outcome::lines() const {
  std::vector<std::string> v;
  std::istringstream s(out);
  for (std::string line; std::getline(s, line);) v.push_back(line);
  return v;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string describePath(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "nothing";
  if (S_ISLNK(st.st_mode)) return "a link to " + std::filesystem::read_symlink(path).string();
  if (S_ISREG(st.st_mode)) return "the file \"" + readFile(path) + "\"";
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  if (S_ISCHR(st.st_mode)) return "a character device";
  return "something else";
}

TestFolder::TestFolder(const std::string& prefix) {
  // A parameterised test's name holds '/': kept, it would nest the folder one level down and
  // leave the outer one behind when this one is removed.
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::replace(name.begin(), name.end(), '/', '_');
  path_ = std::filesystem::temp_directory_path() /
          (prefix + "-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TestFolder::~TestFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

namespace {

// `stdout_file`: nothing to capture stdout, "" to close it, else the file it goes to.
Outcome spawn(const std::string& program, const std::vector<std::string>& args,
              const std::filesystem::path& folder, RunOptions options,
              const std::optional<std::string>& stdout_file) {
  const std::string out = (folder / "stdout").string(), err = (folder / "stderr").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!stdout_file) {
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  } else if (stdout_file->empty()) {
    posix_spawn_file_actions_addclose(&actions, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, stdout_file->c_str(), O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> storage = {program};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) {
    if (options.without_display &&
        (std::strncmp(*e, "DISPLAY=", 8) == 0 || std::strncmp(*e, "WAYLAND_DISPLAY=", 16) == 0))
      continue;
    env.push_back(*e);
  }
  env.push_back(nullptr);
  Outcome r;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << program << ": error " << spawned;
    return r;
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  if (!stdout_file) r.out = readFile(out);
  r.err = readFile(err);
  return r;
}

}  // namespace

Outcome runProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::filesystem::path& folder, RunOptions options) {
  return spawn(program, args, folder, options, std::nullopt);
}

Outcome runProgramWithStdout(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& folder, const std::string& stdout_file) {
  return spawn(program, args, folder, {}, stdout_file);
}

}  // namespace harness
