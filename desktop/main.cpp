// The spindora executable: reads the command line and hands over to the host it asks for.
// Command-line mistakes end here with one line on stderr and exit status 2 (kExitCommandLine).
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "desktop/cli.h"
#include "desktop/headless.h"
#include "desktop/start.h"
#include "desktop/window.h"

namespace {

// The window always starts at the splash screen and runs in real time, so of the flags only
// --settings means something there. The line has parsed, so every flag left takes one value.
std::optional<std::string> headless_only_flag(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); i += 2) {
    if (args[i] != "--settings") return args[i] + ": only with --headless";
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  const desktop::ParseResult parsed = desktop::parse_command_line(args);
  // What goes to stdout is the run's result: a reader that left early is a write error like a
  // full disk (one line, status 1), not a death by signal with nothing said. The window prints
  // nothing there and starts other programs, which should not inherit the setting.
  if (parsed.help || (parsed.options && parsed.options->headless)) std::signal(SIGPIPE, SIG_IGN);
  if (parsed.help) {
    std::fputs(desktop::usage(), stdout);
    if (std::fflush(stdout) != 0) {
      desktop::say_error(std::string("cannot write the output: ") + std::strerror(errno));
      return desktop::kExitFailed;
    }
    return desktop::kExitDone;
  }
  if (!parsed.options) {
    desktop::say_error(parsed.error);
    return desktop::kExitCommandLine;
  }
  if (parsed.options->headless) return desktop::run_headless(*parsed.options);
  if (auto refused = headless_only_flag(args)) {
    desktop::say_error(*refused);
    return desktop::kExitCommandLine;
  }
  return desktop::run_window(*parsed.options);
}
