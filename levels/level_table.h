// The level catalogue as data: one record per level, parsed once from a table that reads like
// the design table (one row per level, the same columns in the same order, the script in the
// same compact text). Level 1's row stands here too: its balls and its new-pin rotation.
//
// Units: seconds and degrees (positive clockwise), single precision as the game uses them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace levels {

inline constexpr int kFirstLevel = 1;
inline constexpr int kLastLevel = 150;
// Up to this level every newly pinned line turns by Spin 1, whatever the rotation state.
inline constexpr int kLastSpinOneLevel = 10;

// One rotation state's spin: an endless turn of `degrees` every `seconds`.
struct Spin {
  float seconds = 0;
  float degrees = 0;
};

// One item of a level script.
struct ScriptItem {
  enum class Kind { kDelay, kSpin, kStop };
  Kind kind = Kind::kDelay;
  float seconds = 0;  // kDelay: the delay
  int state = 0;      // kSpin: the rotation state, 1 to 3
  bool operator==(const ScriptItem& o) const {
    return kind == o.kind && seconds == o.seconds && state == o.state;
  }
};

struct LevelRecord {
  int level = 0;
  int balls = 0;       // balls to fire
  int pins = 0;        // pre-placed pins
  int angle_step = 0;  // whole degrees between pre-placed pins; 0 when there are none
  std::vector<ScriptItem> script;         // empty for level 1 only
  std::array<std::optional<Spin>, 3> spin;  // spin[n - 1] is Spin n
  const std::optional<Spin>& spinOf(int state) const { return spin[static_cast<std::size_t>(state - 1)]; }
};

// The record of `level`, or null when the catalogue has none (outside 1 to 150).
const LevelRecord* findLevel(int level);

// Every record of the catalogue, in level order. A row that fails to parse is left out (and
// reported once in the debug log); tests check that none does.
const std::vector<LevelRecord>& catalogue();

// Parses one table row such as "11 | 12 | 4 | 90 | 2 S1 2 X 2 S2 2 X 2 S1 | 4/360 | 4/-360 | -".
// On a bad row returns nothing and sets `error` to a message naming the level and the item.
std::optional<LevelRecord> parseRow(std::string_view row, std::string* error);

// The rows as written, for tests and tools.
const std::vector<std::string_view>& tableRows();

// Parses `rows` into records in level order, as `catalogue()` does with the table: a row that
// fails, or that repeats a level an earlier row has, is left out and its error logged once.
std::vector<LevelRecord> buildCatalogue(const std::vector<std::string_view>& rows);

}  // namespace levels
