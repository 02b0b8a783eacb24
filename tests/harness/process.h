// Runs a real program for end-to-end tests: no shell, stdout and stderr captured in files of a
// folder the test owns, the exit status returned.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace harness {

struct Outcome {
  int status = -1;  // exit status; -1 when the process did not exit normally
  std::string out, err;
  std::vector<std::string> lines() const;  // stdout, a line each
};

struct RunOptions {
  // Removes DISPLAY and WAYLAND_DISPLAY, so the program can open no window.
  bool without_display = false;
};

// Runs `program` with `args`; the captured output goes through `folder`.
Outcome runProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::filesystem::path& folder, RunOptions options = {});

// The same with stdout sent to `stdout_file` (such as "/dev/full") instead of captured, or, when
// it is "", closed before the program starts; `out` stays empty.
Outcome runProgramWithStdout(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& folder, const std::string& stdout_file);

std::string readFile(const std::filesystem::path& path);

// What stands at `path`, never following a link: "nothing", "a link to <target>",
// "the file \"<text>\"", "a folder", "a FIFO", "a socket", "a character device", or
// "something else". Tests of what a run left on disk compare these.
std::string describePath(const std::filesystem::path& path);

// A fresh folder for the running test, named after it and removed again when this goes.
class TestFolder {
 public:
  explicit TestFolder(const std::string& prefix);
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace harness
