// libFuzzer target for the spindora command line. The input is the argument list, each argument
// ended by a NUL byte (bytes after the last NUL make one more argument). Any list must parse
// without a crash into help, good options within their ranges, or one error line that names a
// flag given or says "unknown flag" / "unexpected argument".
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/cli.h"

namespace {

// The flags that take a value and so may name themselves in an error.
constexpr const char* kValueFlags[] = {"--seconds",  "--level",       "--tap",
                                       "--key",      "--dump-at",     "--settings",
                                       "--ads-latency", "--ads-error"};

// Each argument gets a leading space and its own brackets, so an empty argument still shows, as "
// []", and spaces inside one can be told from the gaps between them.
std::string shown(const std::vector<std::string>& args) {
  std::string s;
  for (const auto& a : args) {
    s += " [";
    for (const char byte : a) {
      // The byte must become unsigned before the comparison and the "%02x": where char is signed,
      // 0x80 would be negative and print as ffffff80, cut short by the buffer.
      const auto c = static_cast<unsigned char>(byte);
      if (c < 0x20 || c >= 0x7f) {
        // Room for a backslash, "x", two hex digits and the closing NUL.
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        s += hex;
      } else {
        s += static_cast<char>(c);
      }
    }
    s += ']';
  }
  return s.empty() ? " (no arguments)" : s;
}

[[noreturn]] void broken(const char* rule, const std::vector<std::string>& args,
                         const std::string& detail) {
  std::fprintf(stderr, "cli_fuzz: %s\n  arguments:%s\n  %s\n", rule, shown(args).c_str(),
               detail.c_str());
  // Aborting is what makes libFuzzer report the input as a crash and save it.
  std::abort();
}

bool startsWith(std::string_view s, std::string_view prefix) {
  // substr clamps the length, so an `s` shorter than the prefix compares unequal instead of being
  // read past its end.
  return s.substr(0, prefix.size()) == prefix;
}

// Matches whole arguments at any position: "--tap" counts even where it stands as another flag's
// value, while "--tap=1" does not.
bool given(const std::vector<std::string>& args, std::string_view flag) {
  for (const auto& a : args) {
    if (a == flag) return true;
  }
  return false;
}

void checkError(const std::vector<std::string>& args, const std::string& error) {
  if (error.empty()) broken("neither options nor an error", args, "");
  if (error.find_first_of("\r\n") != std::string::npos) broken("error is not one line", args, error);
  // The opening quote is part of each prefix, so the message must go on to quote something.
  if (startsWith(error, "unknown flag \"") || startsWith(error, "unexpected argument \"")) return;
  for (const char* flag : kValueFlags) {
    if (startsWith(error, std::string(flag) + ": ")) {
      if (!given(args, flag)) broken("error names a flag that was not given", args, error);
      return;
    }
  }
  broken("error does not start with a flag", args, error);
}

bool gameTime(double t) { return std::isfinite(t) && t >= 0; }

void checkOptions(const std::vector<std::string>& args, const desktop::Options& o) {
  // The range is checked before frame_count gets the value; zero is refused here, though gameTime
  // allows it for the moments below.
  if (!(std::isfinite(o.seconds) && o.seconds > 0 && o.seconds <= desktop::kMaxSeconds)) {
    broken("--seconds out of range", args, std::to_string(o.seconds));
  }
  const long frames = desktop::frame_count(o.seconds);
  // The limit is 60 frames a second plus one to spare: a kMaxSeconds of 10 would allow 601.
  if (frames < 1 || frames > static_cast<long>(desktop::kMaxSeconds) * 60 + 1) {
    broken("frame count out of range", args, std::to_string(frames));
  }
  // Taps and keys have no upper limit here, so one timed after the last frame passes; only dumps
  // must fall within the run.
  for (const auto& tap : o.taps) {
    if (!gameTime(tap.t) || !std::isfinite(tap.x) || !std::isfinite(tap.y)) {
      broken("tap out of range", args,
             std::to_string(tap.t) + "@" + std::to_string(tap.x) + "," + std::to_string(tap.y));
    }
    if (desktop::input_frame(tap.t) < 1) broken("tap before frame 1", args, std::to_string(tap.t));
  }
  for (const auto& key : o.keys) {
    if (!gameTime(key.t)) broken("key time out of range", args, std::to_string(key.t));
    if (desktop::input_frame(key.t) < 1) broken("key before frame 1", args, std::to_string(key.t));
  }
  for (const double d : o.dumps) {
    if (!gameTime(d)) broken("dump time out of range", args, std::to_string(d));
    const long at = desktop::dump_frame(d);
    if (at < 1 || at > frames) {
      broken("dump outside the run", args,
             "frame " + std::to_string(at) + " of " + std::to_string(frames));
    }
  }
  // An absent settings name is fine; one that is present but empty is not.
  if (o.settings && o.settings->empty()) broken("empty settings file name", args, "");
  if (o.ads_latency && !gameTime(*o.ads_latency)) {
    broken("ads latency out of range", args, std::to_string(*o.ads_latency));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  // The bytes "a", NUL, NUL, "b" give "a", "" and "b". A final NUL closes its argument without
  // adding an empty one, and empty input gives no arguments.
  while (start < input.size()) {
    const std::size_t nul = input.find('\0', start);
    const std::size_t end = nul == std::string_view::npos ? input.size() : nul;
    args.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }

  const desktop::ParseResult r = desktop::parse_command_line(args);
  if (r.help) {
    if (r.options || !r.error.empty()) broken("help with options or an error", args, r.error);
    // This holds one way only: "--help" among the arguments may still end in options or an error.
    if (!given(args, "--help")) broken("help without --help", args, "");
  } else if (r.options) {
    if (!r.error.empty()) broken("options and an error at once", args, r.error);
    checkOptions(args, *r.options);
  } else {
    checkError(args, r.error);
  }
  return 0;
}
