// The command line: good lines and the options they give, bad lines and the one error each
// gives (naming its flag), and the mapping of game times to frames.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/cli.h"

namespace {

using desktop::Options;
using desktop::parse_command_line;
using Args = std::vector<std::string>;

// Brackets show where each argument starts and ends, so empty ones and stray spaces stay visible
// in a failure message: {"--seconds", " 5"} gives "[--seconds] [ 5]", and an empty line gives "".
std::string join(const Args& args) {
  std::string s;
  // s is non-empty after the first argument, even an empty one, because the brackets are added
  // regardless. The parentheses round the bracketed part make it a std::string first, which the
  // separator, a plain char pointer, needs for + to join them.
  for (const auto& a : args) s += (s.empty() ? "" : " ") + ("[" + a + "]");
  return s;
}

// Every field, so that a failure shows the whole difference.
std::string describe(const Options& o) {
  // Two Options count as equal in these tests when their texts match, so a field left out here
  // could differ without failing a row. A new field in Options needs a place in this text too.
  std::ostringstream s;
  // 17 significant digits tell any two different doubles apart. With the stream's default of 6,
  // the dump time 1.00000000001 would print as 1 and a parser that rounded it would pass.
  s.precision(17);
  // An option that was not given prints as "-", which keeps "no level" apart from level 0.
  s << "headless=" << o.headless << " seconds=" << o.seconds
    << " level=" << (o.level ? std::to_string(*o.level) : "-") << " taps=";
  // Entries are printed in stored order, so the comparison checks the order of repeated flags as
  // well as their values.
  for (const auto& t : o.taps) s << "(" << t.t << "@" << t.x << "," << t.y << ")";
  s << " keys=";
  for (const auto& k : o.keys) s << "(" << k.t << ":" << k.code << ")";
  s << " dumps=";
  for (double d : o.dumps) s << d << ";";
  s << " settings=" << o.settings.value_or("-")
    << " ads_latency=" << (o.ads_latency ? std::to_string(*o.ads_latency) : "-")
    << " ads_error=" << (o.ads_error ? std::to_string(*o.ads_error) : "-");
  return s.str();
}

// A row states only what its line changes. Fields that expect leaves alone must keep their
// defaults, so a flag that also disturbed another field fails its row.
struct Good {
  Args args;
  std::function<void(Options&)> expect;  // applied to the defaults
};

TEST(CommandLine, GoodLinesGiveTheirOptions) {
  // The empty line checks the plain defaults. The lowest level is written -2147483647 - 1 because
  // 2147483648 does not fit an int before the minus is applied. The lone "--dump-at 10" relies on
  // the default run length of 10 seconds.
  const std::vector<Good> cases = {
      {{}, [](Options&) {}},
      {{"--headless", "--level", "1", "--seconds", "2.5"},
       [](Options& o) { o.headless = true; o.level = 1; o.seconds = 2.5; }},
      // Levels the game handles itself, including ones past the table and below it.
      {{"--level", "0"}, [](Options& o) { o.level = 0; }},
      {{"--level", "151"}, [](Options& o) { o.level = 151; }},
      {{"--level", "-3"}, [](Options& o) { o.level = -3; }},
      {{"--level", "2147483647"}, [](Options& o) { o.level = 2147483647; }},
      {{"--level", "-2147483648"}, [](Options& o) { o.level = -2147483647 - 1; }},
      // Single-valued flags: the last one wins.
      {{"--seconds", "5", "--seconds", "2", "--level", "4", "--level", "7"},
       [](Options& o) { o.seconds = 2; o.level = 7; }},
      {{"--seconds", "1e6"}, [](Options& o) { o.seconds = 1e6; }},
      {{"--seconds", "0.001"}, [](Options& o) { o.seconds = 0.001; }},
      // Repeatable flags keep every value in command-line order.
      {{"--tap", "2", "--tap", "0.5@10,-20.25", "--tap", "0@0,0"},
       [](Options& o) { o.taps = {{2, 360, 300}, {0.5, 10, -20.25f}, {0, 0, 0}}; }},
      {{"--key", "1.5:6", "--key", "0:-1"}, [](Options& o) { o.keys = {{1.5, 6}, {0, -1}}; }},
      {{"--dump-at", "3", "--dump-at", "0"}, [](Options& o) { o.dumps = {3, 0}; }},
      // A dump on the last frame fits, whether --seconds comes before or after it.
      {{"--dump-at", "10"}, [](Options& o) { o.dumps = {10}; }},
      {{"--dump-at", "20", "--seconds", "20"}, [](Options& o) { o.dumps = {20}; o.seconds = 20; }},
      {{"--seconds", "1", "--dump-at", "1.00000000001"},
       [](Options& o) { o.seconds = 1; o.dumps = {1.00000000001}; }},
      {{"--settings", "my settings.txt"}, [](Options& o) { o.settings = "my settings.txt"; }},
      {{"--ads-latency", "0", "--ads-error", "-7"},
       [](Options& o) { o.ads_latency = 0.0; o.ads_error = -7; }},
  };
  for (const Good& c : cases) {
    const desktop::ParseResult r = parse_command_line(c.args);
    // Built afresh for each row, so nothing carries over from the row before.
    Options expected;
    c.expect(expected);
    // Has to be an ASSERT: the comparison below dereferences r.options. It ends the whole test, so
    // later rows do not run after a line that fails to parse.
    ASSERT_TRUE(r.options) << join(c.args) << " failed: " << r.error;
    EXPECT_FALSE(r.help) << join(c.args);
    EXPECT_EQ(describe(*r.options), describe(expected)) << join(c.args);
  }
}

TEST(CommandLine, BadLinesGiveOneErrorNamingTheFlag) {
  // Messages must match exactly. With two mistakes on a line the first is reported: "--bogus" wins
  // over the later "--level x". The limit on dumps needs the whole line, since "--dump-at 1.01" is
  // judged against a "--seconds 1" that follows it. In the raw strings, \n is a backslash and an
  // n, while in the arguments it is a real newline byte.
  const std::vector<std::pair<Args, std::string>> cases = {
      {{"--foo"}, R"(unknown flag "--foo")"},
      {{"--seconds=5"}, R"(unknown flag "--seconds=5")"},
      {{"--headless", "stray"}, R"(unexpected argument "stray")"},
      {{"--seconds", "3", "--bogus", "--level", "x"}, R"(unknown flag "--bogus")"},
      {{"--seconds"}, "--seconds: missing value"},
      {{"--level", "1", "--tap"}, "--tap: missing value"},
      {{"--seconds", "abc"}, R"(--seconds: "abc" is not a number)"},
      {{"--seconds", "5x"}, R"(--seconds: "5x" is not a number)"},
      {{"--seconds", " 5"}, R"(--seconds: " 5" is not a number)"},
      {{"--seconds", "+5"}, R"(--seconds: "+5" is not a number)"},
      {{"--seconds", ""}, R"(--seconds: "" is not a number)"},
      {{"--seconds", "nan"}, R"(--seconds: "nan" is not a number)"},
      {{"--seconds", "inf"}, R"(--seconds: "inf" is not a number)"},
      {{"--seconds", "1e999"}, R"(--seconds: "1e999" is not a number)"},
      {{"--seconds", "0"}, R"(--seconds: "0" is not greater than 0)"},
      {{"--seconds", "-1"}, R"(--seconds: "-1" is not greater than 0)"},
      {{"--seconds", "1000000.5"}, R"(--seconds: "1000000.5" is more than 1000000)"},
      {{"--level", "1.5"}, R"(--level: "1.5" is not an integer)"},
      {{"--level", "one"}, R"(--level: "one" is not an integer)"},
      {{"--level", "2147483648"}, R"(--level: "2147483648" is outside the 32-bit integer range)"},
      {{"--tap", "5@1"}, R"(--tap: expected T[@X,Y], got "5@1")"},
      {{"--tap", "abc"}, R"(--tap: expected T[@X,Y], got "abc")"},
      {{"--tap", "1@2,3,4"}, R"(--tap: expected T[@X,Y], got "1@2,3,4")"},
      {{"--tap", "1@,3"}, R"(--tap: expected T[@X,Y], got "1@,3")"},
      {{"--tap", "1@nan,3"}, R"(--tap: expected T[@X,Y], got "1@nan,3")"},
      {{"--tap", "1@1e39,3"}, R"(--tap: expected T[@X,Y], got "1@1e39,3")"},
      {{"--tap", "-1@5,5"}, R"(--tap: time "-1" is negative)"},
      {{"--key", "5"}, R"(--key: expected T:CODE (CODE a 32-bit integer), got "5")"},
      {{"--key", "a:6"}, R"(--key: expected T:CODE (CODE a 32-bit integer), got "a:6")"},
      {{"--key", "1:6.5"}, R"(--key: expected T:CODE (CODE a 32-bit integer), got "1:6.5")"},
      {{"--key", "1:99999999999"},
       R"(--key: expected T:CODE (CODE a 32-bit integer), got "1:99999999999")"},
      {{"--key", "-0.5:6"}, R"(--key: time "-0.5" is negative)"},
      {{"--dump-at", "-0.5"}, R"(--dump-at: "-0.5" is negative)"},
      {{"--dump-at", "12"}, "--dump-at: 12 is beyond --seconds 10"},
      {{"--dump-at", "1.01", "--seconds", "1"}, "--dump-at: 1.01 is beyond --seconds 1"},
      {{"--dump-at", "1e300"}, "--dump-at: 1e300 is beyond --seconds 10"},
      {{"--settings", ""}, "--settings: the file name is empty"},
      {{"--ads-latency", "-1"}, R"(--ads-latency: "-1" is negative)"},
      {{"--ads-error", "x"}, R"(--ads-error: "x" is not an integer)"},
      // Control bytes in an argument are escaped: the error stays one line.
      {{"--seconds", "1\n2"}, R"(--seconds: "1\n2" is not a number)"},
      {{"/\r-seco"}, R"(unexpected argument "/\r-seco")"},
      {{"--tap", "1\t@\x01,\x7f"}, R"(--tap: expected T[@X,Y], got "1\t@\x01,\x7f")"},
  };
  for (const auto& [args, message] : cases) {
    const desktop::ParseResult r = parse_command_line(args);
    // The streamed part is evaluated only when the expectation fails, which is when options holds
    // a value, so the dereference is valid there.
    EXPECT_FALSE(r.options) << join(args) << " gave " << describe(*r.options);
    EXPECT_EQ(r.error, message) << join(args);
    // Holds the one-line rule apart from the table, so a row whose expected text contained a real
    // newline would still fail.
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << join(args);
  }
}

// In the second line "--bogus" would be an unknown flag if it were read; the empty error shows
// that parsing ended at "--help".
TEST(CommandLine, HelpStopsReadingTheLine) {
  for (const Args& args : {Args{"--help"}, Args{"--level", "3", "--help", "--bogus"}}) {
    const desktop::ParseResult r = parse_command_line(args);
    EXPECT_TRUE(r.help) << join(args);
    EXPECT_EQ(r.error, "") << join(args);
  }
}

// Frame k steps from (k-1)/60 to k/60. Input goes into the first frame starting at or after its
// time, a dump follows the first frame ending at or after its time; times written in decimal
// that stand for k/60 land on frame k.
TEST(CommandLine, GameTimesMapToFrames) {
  struct Case {
    double t;
    long input, dump;
  };
  // At 0.5, frame 30 ends and frame 31 starts, so the dump follows 30 and input goes into 31. At
  // 0.501, which is 30.06 frames, the next boundary is 31/60, giving 31 and 32. 0.01666666667 is
  // slightly over 1/60 yet counts as that boundary; strict rounding up would give 3 and 2. There
  // is no frame 0, so a dump at 0 follows frame 1. Huge times stop at 4e18, which a 64-bit long
  // can hold.
  const std::vector<Case> cases = {
      {0, 1, 1},
      {1e-12, 1, 1},
      {0.001, 2, 1},
      {1.0 / 60, 2, 1},
      {0.01666666667, 2, 1},
      {0.5, 31, 30},
      {0.501, 32, 31},
      {10, 601, 600},
      {1e300, 4000000000000000000, 4000000000000000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(desktop::input_frame(c.t), c.input) << "input at t=" << c.t;
    EXPECT_EQ(desktop::dump_frame(c.t), c.dump) << "dump at t=" << c.t;
  }
  // A part of a frame counts as a whole one: 0.02 s is 1.2 frames and runs 2, and even 1e-12 s
  // runs 1. Ten seconds give 600 frames, the same frame a dump at 10 follows, which is why that
  // dump still fits. 1e6 is the longest run the command line accepts.
  const std::vector<std::pair<double, long>> runs = {
      {10, 600}, {1, 60}, {1.0 / 60, 1}, {0.02, 2}, {1e-12, 1}, {1e6, 60000000}};
  for (const auto& [seconds, frames] : runs)
    EXPECT_EQ(desktop::frame_count(seconds), frames) << "seconds=" << seconds;
}

}  // namespace
