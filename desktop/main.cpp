// The spindora executable: reads the command line and hands over to the host it asks for.
// Command-line mistakes end here with one line on stderr and exit status 2.
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/cli.h"
#include "desktop/headless.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  const desktop::ParseResult parsed = desktop::parse_command_line(args);
  if (parsed.help) {
    std::fputs(desktop::usage(), stdout);
    return 0;
  }
  if (!parsed.options) {
    std::fprintf(stderr, "spindora: %s\n", parsed.error.c_str());
    return 2;
  }
  if (parsed.options->headless) return desktop::run_headless(*parsed.options);
  std::fprintf(stderr, "spindora: the window is not built yet; run with --headless\n");
  return 2;
}
