// Parsing of the spindora command line. Numbers are read with std::from_chars, which takes the
// whole token or fails, ignores the locale and never throws; the caller sees one error line.
#include "desktop/cli.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace desktop {

namespace {

// A whole token as a finite double. from_chars rejects leading spaces and '+', and reads "inf"
// and "nan", which are refused here.
std::optional<double> to_double(std::string_view s) {
  double v = 0;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, v);
  // The comparison of ptr with end rejects trailing text: for "1.5x" the parse succeeds but stops
  // at the x, so the token is refused rather than read as 1.5.
  if (s.empty() || ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

enum class IntStatus { kOk, kNotInteger, kOutOfRange };

// Callers may use *out only on kOk: for "12x", from_chars has already stored 12 when the leftover
// x makes the result kNotInteger.
IntStatus to_int(std::string_view s, int* out) {
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, *out, 10);
  // Tested before the leftover check, so a number too large for int gets its own status and,
  // through integer(), its own message.
  if (ec == std::errc::result_out_of_range) return IntStatus::kOutOfRange;
  if (s.empty() || ec != std::errc() || ptr != end) return IntStatus::kNotInteger;
  return IntStatus::kOk;
}

// Control bytes are written as \n, \r, \t or \xHH, so that an argument holding a line break
// still gives a one-line error.
std::string quoted(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string q;
  q.reserve(s.size() + 2);
  q += '"';
  for (const char c : s) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test for less than
    // 0x20. As unsigned they reach the last branch, so UTF-8 text is copied unchanged.
    const auto b = static_cast<unsigned char>(c);
    if (c == '\n') {
      q += "\\n";
    } else if (c == '\r') {
      q += "\\r";
    } else if (c == '\t') {
      q += "\\t";
    } else if (b < 0x20 || b == 0x7f) {
      q += "\\x";
      // High four bits first, then the low four: byte 0x1b gives 1 and b, written \x1b.
      q += kHex[b >> 4];
      q += kHex[b & 0xf];
    } else {
      q += c;
    }
  }
  q += '"';
  return q;
}

// Frame numbers from game times. Huge times clamp to a frame no run reaches, so the cast can
// never overflow.
long frame_from(double x) {
  // Converting a double that long cannot hold is undefined behaviour. 4e18 is below the 64-bit
  // limit of about 9.2e18 and far above the 60,000,000 frames of the longest run. There is no
  // lower clamp here, as the callers deal with values under 1 first.
  constexpr double kBeyondEveryRun = 4e18;
  if (x >= kBeyondEveryRun) return static_cast<long>(kBeyondEveryRun);
  return static_cast<long>(x);
}

// Holds the state of one parse: the position in the arguments and the first error. The helpers
// report failure by filling error_, which ends the loop in run(), so a later problem can't replace
// the first message.
class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) : args_(args) {}

  ParseResult run() {
    ParseResult result;
    Options o;
    // Must match the default of Options::seconds, since the dump error below quotes it when
    // --seconds was not given.
    std::string seconds_text = "10";
    // Runs parallel to o.dumps, so that an error can show a time as it was typed. The views point
    // into args_.
    std::vector<std::string_view> dump_texts;
    // The index is a member because value() moves it past the token it takes, leaving the loop's
    // own increment to reach the next flag.
    for (i_ = 0; i_ < args_.size() && error_.empty(); ++i_) {
      const std::string_view flag = args_[i_];
      // Returns with neither options nor an error, dropping what was parsed so far. A bad argument
      // before --help still wins, because it has already ended the loop.
      if (flag == "--help") {
        result.help = true;
        return result;
      } else if (flag == "--headless") {
        o.headless = true;
      } else if (flag == "--seconds") {
        if (auto v = value(flag); v && number(flag, *v, &o.seconds)) {
          if (!(o.seconds > 0)) {
            fail(flag, quoted(*v) + " is not greater than 0");
          } else if (o.seconds > kMaxSeconds) {
            fail(flag, quoted(*v) + " is more than 1000000");
          } else {
            seconds_text = std::string(*v);
          }
        }
      } else if (flag == "--level") {
        int n = 0;
        if (auto v = value(flag); v && integer(flag, *v, &n)) o.level = n;
      } else if (flag == "--tap") {
        if (auto v = value(flag)) tap(flag, *v, &o);
      } else if (flag == "--key") {
        if (auto v = value(flag)) key(flag, *v, &o);
      } else if (flag == "--dump-at") {
        double t = 0;
        if (auto v = value(flag); v && time(flag, *v, &t)) {
          o.dumps.push_back(t);
          dump_texts.push_back(*v);
        }
      } else if (flag == "--settings") {
        if (auto v = value(flag)) {
          if (v->empty()) {
            fail(flag, "the file name is empty");
          } else {
            o.settings = std::string(*v);
          }
        }
      } else if (flag == "--ads-latency") {
        double s = 0;
        if (auto v = value(flag); v && time(flag, *v, &s)) o.ads_latency = s;
      } else if (flag == "--ads-error") {
        int n = 0;
        // Parsed into a local first, so the optional stays empty unless the whole token was good.
        if (auto v = value(flag); v && integer(flag, *v, &n)) o.ads_error = n;
      } else if (flag.size() > 1 && flag[0] == '-') {
        error_ = "unknown flag " + quoted(flag);
      } else {
        error_ = "unexpected argument " + quoted(flag);
      }
    }
    // Checked once every flag is read, since --seconds may come after the dumps.
    if (error_.empty()) {
      const long frames = frame_count(o.seconds);
      for (std::size_t d = 0; d < o.dumps.size(); ++d) {
        // With --seconds 1 there are 60 frames: a dump at 1 falls on frame 60 and fits, while one
        // at 1.01 needs frame 61 and is refused.
        if (dump_frame(o.dumps[d]) > frames) {
          error_ = "--dump-at: " + std::string(dump_texts[d]) + " is beyond --seconds " + seconds_text;
          break;
        }
      }
    }
    if (error_.empty()) {
      result.options = std::move(o);
    } else {
      result.error = std::move(error_);
    }
    return result;
  }

 private:
  void fail(std::string_view flag, const std::string& what) {
    error_ = std::string(flag) + ": " + what;
  }

  // The token after the flag; a flag at the end of the line is missing its value.
  std::optional<std::string_view> value(std::string_view flag) {
    if (i_ + 1 >= args_.size()) {
      fail(flag, "missing value");
      return std::nullopt;
    }
    // The next token is taken whatever it looks like, so "--settings --headless" names a file
    // called --headless. Negative numbers get through the same way and are judged by the caller.
    return std::string_view(args_[++i_]);
  }

  bool number(std::string_view flag, std::string_view v, double* out) {
    auto d = to_double(v);
    if (!d) {
      fail(flag, quoted(v) + " is not a number");
      return false;
    }
    *out = *d;
    return true;
  }

  // A game time or a duration: a number, 0 or more.
  bool time(std::string_view flag, std::string_view v, double* out) {
    if (!number(flag, v, out)) return false;
    if (*out < 0) {
      fail(flag, quoted(v) + " is negative");
      return false;
    }
    return true;
  }

  bool integer(std::string_view flag, std::string_view v, int* out) {
    switch (to_int(v, out)) {
      case IntStatus::kOk:
        return true;
      case IntStatus::kOutOfRange:
        fail(flag, quoted(v) + " is outside the 32-bit integer range");
        return false;
      case IntStatus::kNotInteger:
        break;
    }
    fail(flag, quoted(v) + " is not an integer");
    return false;
  }

  void tap(std::string_view flag, std::string_view v, Options* o) {
    Options::Tap tap{};
    const std::size_t at = v.find('@');
    // Without an '@', at is npos and substr yields the whole value, so "2.5" is a time alone and
    // the tap keeps its default point.
    std::optional<double> t = to_double(v.substr(0, at));
    bool good = t.has_value();
    if (good && at != std::string_view::npos) {
      const std::string_view point = v.substr(at + 1);
      const std::size_t comma = point.find(',');
      auto x = comma == std::string_view::npos ? std::nullopt : to_double(point.substr(0, comma));
      // Splitting at the first comma leaves any second one in y: "1@2,3,4" gives y the text "3,4",
      // which is not a number.
      auto y = comma == std::string_view::npos ? std::nullopt : to_double(point.substr(comma + 1));
      // Points must also fit a float: a double beyond its range would turn infinite.
      good = x && y && std::isfinite(static_cast<float>(*x)) && std::isfinite(static_cast<float>(*y));
      if (good) {
        tap.x = static_cast<float>(*x);
        tap.y = static_cast<float>(*y);
      }
    }
    if (!good) {
      fail(flag, "expected T[@X,Y], got " + quoted(v));
      return;
    }
    if (*t < 0) {
      fail(flag, "time " + quoted(v.substr(0, at)) + " is negative");
      return;
    }
    tap.t = *t;
    o->taps.push_back(tap);
  }

  void key(std::string_view flag, std::string_view v, Options* o) {
    const std::size_t colon = v.find(':');
    int code = 0;
    std::optional<double> t;
    if (colon != std::string_view::npos) t = to_double(v.substr(0, colon));
    // The order matters: with no colon or a bad time, t is empty and the test stops there, so the
    // code is read only after a valid time.
    if (!t || to_int(v.substr(colon + 1), &code) != IntStatus::kOk) {
      fail(flag, "expected T:CODE (CODE a 32-bit integer), got " + quoted(v));
      return;
    }
    if (*t < 0) {
      fail(flag, "time " + quoted(v.substr(0, colon)) + " is negative");
      return;
    }
    o->keys.push_back({*t, code});
  }

  const std::vector<std::string>& args_;
  std::size_t i_ = 0;
  std::string error_;
};

}  // namespace

ParseResult parse_command_line(const std::vector<std::string>& args) { return Parser(args).run(); }

// The tolerance is in frames, not seconds. If the product comes out as 21.0000000001, subtracting
// it gives just under 21 and ceil returns 21 instead of 22.
long frame_count(double seconds) {
  // A run of any positive length has at least one frame, so a dump at 0 always fits.
  const double frames = std::ceil(seconds * 60 - kFrameTolerance);
  return frames < 1 ? 1 : frame_from(frames);
}

// Frame k starts at (k-1)/60, hence the added 1: time 0.5 gives 30 + 1 = 31, the frame that starts
// at 30/60. Only dumps are checked against the run's length, so a tap at 1 in a one-second run
// maps to frame 61 and is not delivered.
long input_frame(double t) {
  const double k = std::ceil(t * 60 - kFrameTolerance) + 1;
  return k < 1 ? 1 : frame_from(k);
}

// Rounds exactly as frame_count does, so a dump at the very end of the run lands on its last
// frame; change the two together. Time 0.5 gives frame 30, and time 0 is raised to frame 1.
long dump_frame(double t) {
  const double k = std::ceil(t * 60 - kFrameTolerance);
  return k < 1 ? 1 : frame_from(k);
}

// The defaults and the limit are typed out in this text, so a change to Options or kMaxSeconds
// must be repeated here.
const char* usage() {
  return "usage: spindora [--headless] [flags]\n"
         "\n"
         "Without --headless the game opens a window and plays from the splash screen; of the\n"
         "flags below only --settings applies to it. With --headless, the game runs without a\n"
         "window in fixed steps of 1/60 s and prints one JSON object per line on standard output.\n"
         "\n"
         "  --headless         no window; fixed steps; exits 0 when done\n"
         "  --seconds S        game time to run (default 10, at most 1000000)\n"
         "  --level N          start in a play scene of level N\n"
         "  --tap T[@X,Y]      at game time T a touch begins and ends at design point (X, Y),\n"
         "                     default (360, 300); repeatable\n"
         "  --key T:CODE       at game time T a key with that code is released; repeatable\n"
         "  --dump-at T        at game time T, after that frame's step, print the running\n"
         "                     scene's node tree; repeatable\n"
         "  --settings FILE    the stored-settings file to use\n"
         "  --ads-latency S    seconds the ads stand-in takes to initialise or load\n"
         "  --ads-error N      the error the ads stand-in's operations end with\n"
         "  --help             print this text\n";
}

}  // namespace desktop
