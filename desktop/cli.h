// The spindora command line: the flags, their values and the game-time rules that map a time
// on the command line to a frame. Parsing is a pure function of the argument list (no I/O, no
// globals, no exceptions) so that any byte string can be thrown at it.
//
// Times are game seconds from the start of the run; frame k (from 1) steps from (k-1)/60 to k/60.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct Options {
  bool headless = false;  // --headless: no window, fixed steps, JSON lines on stdout
  double seconds = 10;    // --seconds S: game time to run, in (0, 1e6]
  std::optional<int> level;  // --level N: start in a play scene of level N (any int)
  // --tap T[@X,Y]: a touch begins and ends at design point (X, Y) at game time T >= 0.
  struct Tap {
    double t;
    float x = 360, y = 300;
  };
  std::vector<Tap> taps;
  // --key T:CODE: a key with that code is released at game time T >= 0.
  struct Key {
    double t;
    int code;
  };
  std::vector<Key> keys;
  std::vector<double> dumps;              // --dump-at T: print the scene tree after that frame
  std::optional<std::string> settings;    // --settings FILE: the stored-settings file
  std::optional<double> ads_latency;      // --ads-latency S: ads stand-in latency, seconds >= 0
  std::optional<int> ads_error;           // --ads-error N: the error the stand-in ends with
};

struct ParseResult {
  std::optional<Options> options;  // set when the command line is good
  bool help = false;               // --help was given; nothing after it is read
  std::string error;               // one line naming the flag, when `options` is empty
};

// Parses the arguments (without the program name). Repeatable flags add up; for a repeated
// single-valued flag the last one wins. A dump later than the run's last frame is an error.
ParseResult parse_command_line(const std::vector<std::string>& args);

// The usage text printed by --help, ending in a newline.
const char* usage();

// Upper bound of --seconds: about eleven and a half days of game time.
inline constexpr double kMaxSeconds = 1e6;
// Game times are compared with this slack so that T = k/60 written in decimal lands on frame k.
inline constexpr double kFrameTolerance = 1e-9;

// Frames a run of `seconds` has.
long frame_count(double seconds);
// The frame that gets input given for time `t`: the first one that starts at or after t.
long input_frame(double t);
// The frame after whose step a dump for time `t` is printed: the first one ending at or after t.
long dump_frame(double t);

}  // namespace desktop
