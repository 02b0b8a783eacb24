// Tests of the level table: every row against the facts its levels must keep (ranges, the
// rotation-state rules, the facts the design states about single levels and stretches), the
// parser's refusals of bad rows, and how the catalogue is assembled from rows.
#include "levels/level_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/log.h"

namespace {

using levels::LevelRecord;
using levels::ScriptItem;
using levels::Spin;
using Kind = ScriptItem::Kind;

// --- helpers: records back in the table's notation, so failures read like the table ---------

std::string num(float v) {
  // The stream's default format drops trailing zeros and keeps up to six significant digits, so
  // 2.0f comes out as "2", 0.5f as "0.5" and -360 as "-360". The fact tables further down compare
  // text with text, so they must spell their numbers this way too.
  std::ostringstream s;
  s << v;
  return s.str();
}

// Only the field that belongs to the kind is read: seconds for a delay, state for a spin step,
// neither for a stop. The "?" after the switch is reached only by a kind outside the three cases.
std::string itemText(const ScriptItem& item) {
  switch (item.kind) {
    case Kind::kDelay: return num(item.seconds);
    case Kind::kSpin: return "S" + std::to_string(item.state);
    case Kind::kStop: return "X";
  }
  return "?";
}

// Items are joined by a single blank whatever spacing the row had, and an empty script becomes
// "-", as level 1 writes it. The prefix, suffix and whole-script comparisons depend on this one
// fixed spelling.
std::string scriptText(const std::vector<ScriptItem>& script) {
  std::string s;
  for (const ScriptItem& item : script) s += (s.empty() ? "" : " ") + itemText(item);
  return s.empty() ? "-" : s;
}

// A missing Spin reads "-", the same mark the table uses, so absence can be compared like any
// other value. A Spin of 4 seconds and -360 degrees reads "4/-360".
std::string spinText(const std::optional<Spin>& spin) {
  return spin ? num(spin->seconds) + "/" + num(spin->degrees) : "-";
}

// One pass lasts as long as its delays together; spin and stop steps add nothing. Level 100 gives
// 0.5 + 0.5 + 0.5 + 2 + 0.5 + 0.5 + 2 + 3 = 9.5. Halves and small whole numbers are exact in a
// float, which is why callers may compare the sum with EXPECT_EQ. An empty script gives 0.
float passSeconds(const LevelRecord& r) {
  float sum = 0;
  for (const ScriptItem& item : r.script) {
    if (item.kind == Kind::kDelay) sum += item.seconds;
  }
  return sum;
}

// The steps (spin and stop, delays left out) of a script, in order.
std::vector<ScriptItem> steps(const LevelRecord& r) {
  // The order of the script is kept, since the rotation-state checks look at neighbours: "2 S1 4
  // X" becomes S1, X. A script without steps gives an empty list.
  std::vector<ScriptItem> out;
  for (const ScriptItem& item : r.script) {
    if (item.kind != Kind::kDelay) out.push_back(item);
  }
  return out;
}

// Searching backwards from position 0 can match only at the very start, so the rest of the string
// is not scanned. An empty prefix matches everything, which lets an unstated `starts` pass without
// a guard.
bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
// The length is compared first because the subtraction is unsigned and would wrap for a suffix
// longer than the string. An empty suffix matches everything.
bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// --- facts the design states about single levels ---------------------------------------------

constexpr int kUnstated = -1;
// A second marker for ScriptFact::items. It is negative, so it can be mistaken neither for a real
// item count nor for kUnstated.
constexpr int kWhole = -2;

// Filled by position in the table below: level, balls, pins, step. A 0 is a stated fact that gets
// checked, unlike kUnstated, which skips the check.
struct ShapeFact {
  int level, balls, pins, step;  // kUnstated where the design says nothing
};
// The order of entries is free, because the test scans the whole array for its own level, and a
// level without an entry is simply not checked here. Where balls and pins are both given they must
// also agree with pinsPlusBalls: level 55 has 11 + 5 = 16, level 76 has 12 + 3 = 15.
const ShapeFact kShapeFacts[] = {
    {1, 4, 0, 0},       {2, kUnstated, 4, 90},  {7, kUnstated, 8, 60},  {25, kUnstated, 2, 180},
    {26, 14, 3, 120},   {51, kUnstated, 8, 45}, {55, 11, 5, kUnstated}, {70, 8, 9, kUnstated},
    {75, kUnstated, 4, 90}, {76, 12, 3, 120},   {85, 11, 5, kUnstated}, {99, 12, 1, kUnstated},
    {100, 13, 2, 180},  {101, kUnstated, 8, 45}, {126, 12, 3, 120},     {141, 8, 7, 51},
    {142, 8, 7, 51},    {150, 6, 9, 40},
    // one pre-placed pin, which no step turns
    {10, kUnstated, 1, kUnstated}, {19, kUnstated, 1, kUnstated}, {24, kUnstated, 1, kUnstated},
    {38, kUnstated, 1, kUnstated}, {39, kUnstated, 1, kUnstated}, {48, kUnstated, 1, kUnstated},
    {58, kUnstated, 1, kUnstated}, {68, kUnstated, 1, kUnstated}, {78, kUnstated, 1, kUnstated},
    {88, kUnstated, 1, kUnstated}, {128, kUnstated, 1, kUnstated}, {138, kUnstated, 1, kUnstated},
    {148, kUnstated, 1, kUnstated},
    // seven pins at whole 51-degree steps
    {52, kUnstated, 7, 51}, {62, kUnstated, 7, 51}, {72, kUnstated, 7, 51}, {82, kUnstated, 7, 51},
    {92, kUnstated, 7, 51}, {96, kUnstated, 7, 51}, {132, kUnstated, 7, 51},
    // an empty wheel
    {20, kUnstated, 0, 0}, {23, kUnstated, 0, 0}, {59, 15, 0, 0}, {69, 15, 0, 0}, {79, 15, 0, 0},
    {89, 10, 0, 0}, {109, 15, 0, 0}, {120, 15, 0, 0}, {129, 15, 0, 0}, {139, 15, 0, 0},
    {149, 15, 0, 0},
};

// The strings are in the notation scriptText writes: single blanks, "X" for a stop, "S" and the
// state for a spin step. Any mix of the facts may be stated for a level, and each is checked on
// its own.
struct ScriptFact {
  int level;
  const char* starts;  // the first items as written; "" when unstated
  const char* holds;   // items that stand together somewhere in the script; "" when unstated
  const char* ends;    // the last items; "" when unstated
  int items;           // kWhole: `starts` is the whole script; kUnstated when unstated
  float pass;          // seconds, the sum of the delays; kUnstated when unstated
};
// `items` counts delays and steps alike. Level 50 has 22: ten delays, six spin steps and six
// stops; its delays add up to 6.5. With kWhole the text itself is compared, so a count would add
// nothing.
const ScriptFact kScriptFacts[] = {
    {1, "-", "", "", 0, 0},
    {2, "2 S1", "", "", kWhole, 2},
    {11, "2 S1 2 X 2 S2 2 X 2 S1", "", "", kWhole, 10},
    {16, "2 S1 4 X", "", "", kWhole, 6},
    {17, "", "", "", kUnstated, 13},
    {23, "", "1 1", "", kUnstated, kUnstated},
    {25, "1 S1 2 X S2 2 X S1", "", "", kWhole, 5},
    {26, "1 S1 1 X S2 2 X", "", "", kWhole, 4},
    {27, "0.5 S1 0.5 0.5 0.5 X", "", "0.5", kUnstated, kUnstated},
    {39, "1 S1 1 X S1 1 X S2 1 X 1", "", "", kWhole, 5},
    {41, "", "", "1", kUnstated, 8},
    {42, "", "", "1", kUnstated, 8},
    {45, "1 S2 3 X S1 3 X", "", "", kWhole, 7},
    {50, "0.5 S1 0.5 X S2 0.5 0.5 X S1 0.5 X S2 0.5 0.5 X S1 2 X S2 0.5 0.5 X", "", "", 22, 6.5f},
    {51, "0.5 S1 2 X S2 2 X S3 2 X 0.5", "", "", kWhole, 7},
    {55, "0.5 S1 2 X S2 2 X S3 0.5 0.5 X", "", "", kUnstated, 6.5f},
    {56, "1 S1 2 X S2 1 X", "", "", kWhole, 4},
    {59, "1 S1", "", "", kUnstated, kUnstated},
    {61, "1 S1 2 X S2 2 X 1 S2 2 X S1 2 X", "", "", kWhole, 10},
    {69, "1 S1", "", "", kUnstated, kUnstated},
    {73, "1 S1 4 X S2 4 X S1 4 X", "", "", kWhole, 13},
    {75, "1 S1 2 X S2 2 X", "", "", kWhole, 5},
    {76, "1 S1 2 X S2 2 X", "", "", kWhole, 5},
    {83, "", "", "X 1", kUnstated, 11},
    {89, "0.5 S1 0.5 X S2 0.5 X S1 2 X S2 0.5 X", "", "", kWhole, 4},
    {92, "1 S1 2 X S2 2 X S2 3 X", "", "", kWhole, 8},
    {99, "", "S3 2 2 X", "", kUnstated, kUnstated},
    {100, "0.5 S1 0.5 0.5 X S2 2 X S1 0.5 0.5 X S2 2 X S3 3 X", "", "", kWhole, 9.5f},
    {101, "0.5 S1 3 X S2 3 X", "", "", kWhole, 6.5f},
    {102, "1 S1", "", "S1 5", kUnstated, kUnstated},
    {105, "", "", "", kUnstated, 21},
    {124, "", "S2 0.5 X", "", kUnstated, 3},
    {125, "1 S1 2 X S2 2 X S3 2 X", "", "", kWhole, 7},
    {126, "0.5 S1 2 X S2 0.5 0.5 X S3 0.5 X S1 2 X", "", "", kWhole, 6},
    {129, "1 S1", "", "", kUnstated, kUnstated},
    {134, "", "", "", 17, 6.5f},
    {138, "0.5 S1 3 X 0.5 S2 3 X", "", "", kWhole, 7},
    {139, "1 S1", "", "", kUnstated, kUnstated},
    {144, "0.5 S1 4 X 0.5 S2 4 X", "", "", kWhole, 9},
    {149, "1 S1", "", "", kUnstated, kUnstated},
    {150, "1 S1 2 X S2 1 X", "", "", kWhole, 4},
};

// The index is the state less one, so spin[0] describes Spin 1. Mind the difference between "-"
// and nullptr: the first demands that the level has no such Spin, the second leaves it unchecked.
struct SpinFact {
  int level;
  const char* spin[3];  // "seconds/degrees", "-" for none, nullptr when unstated
};
// The text must match what spinText writes, sign and fraction included: "1.5/500", not "1.50/500".
// Levels 82 and 94 also supply the slowest and fastest rotation that StretchExtremes looks for, so
// a change to either touches both places.
const SpinFact kSpinFacts[] = {
    {1, {"4/360", "-", "-"}},          {2, {"4/360", "-", "-"}},
    {25, {"1/360", "15/-360", "-"}},   {26, {"5/360", "5/-360", "-"}},
    {45, {nullptr, "0.5/200", "-"}},   {51, {nullptr, nullptr, "6/200"}},
    {55, {nullptr, "2/540", nullptr}}, {59, {"5/-400", "1.5/500", "-"}},
    {76, {"5/-400", "17/-400", "-"}},  {82, {"56/-700", nullptr, nullptr}},
    {88, {"6/-360", "6/360", "-"}},    {92, {nullptr, "6/-560", nullptr}},
    {94, {nullptr, "2.5/-700", nullptr}}, {99, {nullptr, nullptr, "3/700"}},
    {100, {"2/100", "2/-450", "3/400"}}, {101, {"7/560", "9/560", nullptr}},
    {102, {"36/-600", nullptr, nullptr}}, {124, {nullptr, "1/-400", nullptr}},
    {125, {"3/500", "7/400", "15/400"}}, {126, {"20/-500", "10/-500", "2/-300"}},
    {129, {"10/-460", "2/560", "-"}},  {150, {"16/-450", "8/-660", "-"}},
};

// Pre-placed pins plus balls to fire: the balls on the wheel when the level is won.
std::optional<int> pinsPlusBalls(int level) {
  // Levels whose sum departs from the usual 15. An entry here has to fit the balls and pins stated
  // in kShapeFacts: level 70 has 8 + 9 = 17, level 89 has 10 + 0 = 10.
  static const std::map<int, int> kExceptions = {{55, 16}, {70, 17}, {85, 16}, {87, 8},
                                                 {89, 10}, {99, 13}, {106, 13}, {110, 19},
                                                 {116, 17}, {117, 16}};
  // The exceptions are looked up before the general rule, as they all lie at 51 or above and would
  // otherwise get 15. Lower levels get no value, and the caller then checks no sum.
  if (auto it = kExceptions.find(level); it != kExceptions.end()) return it->second;
  if (level >= 51) return 15;
  return std::nullopt;
}

// The levels with a Spin 3, where the design lists them (all but 101 to 124).
bool spin3Listed(int level) { return level < 101 || level > 124; }
// Read only where spin3Listed() is true. There the check runs both ways: a level in the set must
// have a Spin 3 and a level outside it must not. Adding a level between 101 and 124 would
// therefore have no effect.
const std::set<int> kThreeStates = {51, 53, 54, 55, 57, 58, 60, 67, 69, 70, 87, 95, 96, 97,
                                    98, 99, 100, 125, 126, 127, 131, 133, 134};

// --- every row --------------------------------------------------------------------------------

class EveryLevel : public ::testing::TestWithParam<int> {};

// Runs once for each level number. ASSERT is used where later lines index or dereference what was
// checked, so a failure there ends the run for that level; EXPECT lets the remaining rules report
// as well.
TEST_P(EveryLevel, KeepsTheCatalogueRules) {
  const int n = GetParam();
  // Checked before the index below: row n is expected at position n - 1, so a shorter table would
  // be read past its end.
  ASSERT_EQ(levels::tableRows().size(), 150u);
  const std::string_view row = levels::tableRows()[static_cast<std::size_t>(n - 1)];
  // Adds the raw row to every failure reported from here to the end of the test, so a message can
  // be read next to the text that caused it.
  SCOPED_TRACE("row \"" + std::string(row) + "\"");

  std::string error;
  // The row is parsed here on its own as well as through the catalogue. buildCatalogue leaves out
  // a row it cannot parse and only logs it, whereas this call puts the parser's reason into the
  // failure.
  const std::optional<LevelRecord> parsed = levels::parseRow(row, &error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->level, n) << "the table is not in level order";
  // A dropped or repeated row would leave fewer than 150 records and shift those after it, so the
  // size and then the record's own level are confirmed before `r` is trusted to be level n.
  ASSERT_EQ(levels::catalogue().size(), 150u);
  const LevelRecord& r = levels::catalogue()[static_cast<std::size_t>(n - 1)];
  ASSERT_EQ(r.level, n);
  // Compares addresses, not contents: findLevel has to hand out the catalogue's own record, not a
  // copy of it.
  EXPECT_EQ(levels::findLevel(n), &r);

  // Ranges the whole catalogue keeps.
  const std::set<int> kSteps = {40, 45, 51, 60, 72, 90, 120, 180};
  const std::set<float> kDelays = {0.5f, 1, 2, 3, 4, 5, 10};
  // Level 1 stands apart from the ranges below: it has only 4 balls and no script at all, so it
  // has no first item to look at either.
  if (n == 1) {
    EXPECT_EQ(r.balls, 4);
    EXPECT_TRUE(r.script.empty());
  } else {
    EXPECT_TRUE(r.balls >= 6 && r.balls <= 16) << "balls " << r.balls;
    EXPECT_TRUE(r.script.size() >= 2 && r.script.size() <= 22) << "items " << r.script.size();
    ASSERT_EQ(r.script.front().kind, Kind::kDelay) << "first item " << itemText(r.script.front());
  }
  EXPECT_TRUE(r.pins >= 0 && r.pins <= 9) << "pins " << r.pins;
  // A wheel without pins has no step to state; the table writes "-" there and the parser turns it
  // into 0.
  if (r.pins == 0) {
    EXPECT_EQ(r.angle_step, 0);
  } else {
    EXPECT_EQ(kSteps.count(r.angle_step), 1u) << "angle step " << r.angle_step;
  }
  for (const ScriptItem& item : r.script) {
    if (item.kind == Kind::kDelay) {
      // Looking up a float by equality works because each permitted delay, 0.5 and the whole
      // numbers, is represented exactly.
      EXPECT_EQ(kDelays.count(item.seconds), 1u) << "delay " << item.seconds;
    }
  }
  for (int s = 1; s <= 3; ++s) {
    // A missing Spin is no failure at this point. Whether it ought to exist is settled below, from
    // the states the script uses.
    if (!r.spinOf(s)) continue;
    const Spin spin = *r.spinOf(s);
    EXPECT_TRUE(spin.seconds >= 0.4f && spin.seconds <= 60) << "Spin " << s << " " << spinText(spin);
    // The absolute value is taken because degrees may be negative: -700 and 700 are equally within
    // range.
    EXPECT_TRUE(std::fabs(spin.degrees) >= 100 && std::fabs(spin.degrees) <= 960)
        << "Spin " << s << " " << spinText(spin);
    if (n <= 33) {
      EXPECT_EQ(std::fabs(spin.degrees), 360) << "Spin " << s << ": one full turn up to level 33";
    }
  }

  // A Spin exactly for each state the script steps into (level 1: its new-pin rotation).
  std::set<int> used;
  for (const ScriptItem& item : r.script) {
    if (item.kind == Kind::kSpin) used.insert(item.state);
  }
  // The empty script of level 1 uses no state, so without this line the comparison below would
  // demand that level 1 has no Spin 1.
  if (n == 1) used.insert(1);
  for (int s = 1; s <= 3; ++s) {
    // Fails in both directions: for a step into a state without a Spin, and for a Spin that no
    // step uses. Level 16, "2 S1 4 X", uses state 1 alone and so may have only Spin 1.
    EXPECT_EQ(r.spinOf(s).has_value(), used.count(s) == 1) << "Spin " << s << " " << spinText(r.spinOf(s));
  }
  // Together with the comparison above this also means that every script from level 2 on contains
  // an S1.
  EXPECT_TRUE(r.spinOf(1).has_value());
  if (n >= 2) {
    // Levels 2 to 10 and level 16 turn by state 1 alone; all the others from 11 on need a second
    // state.
    EXPECT_EQ(r.spinOf(2).has_value(), n >= 11 && n != 16) << "Spin 2";
  }
  if (spin3Listed(n)) {
    EXPECT_EQ(r.spinOf(3).has_value(), kThreeStates.count(n) == 1) << "Spin 3";
  }

  // Rotation states: no spin of one state starts while the lines turn by another. The step
  // before a spin step, also across the end of the pass, is a stop step or a spin step of the
  // same state; from level 26 on (but level 102) always a stop step.
  const std::vector<ScriptItem> st = steps(r);
  // The script repeats, so the first step follows the last one. For i = 0 the index becomes size -
  // 1; adding the size first keeps the unsigned sum from going below zero. In "2 S1" the single
  // step is its own predecessor, which passes as the same state. With no steps the loop body, and
  // so the modulo by the size, is never reached.
  for (std::size_t i = 0; i < st.size(); ++i) {
    if (st[i].kind != Kind::kSpin) continue;
    const ScriptItem& before = st[(i + st.size() - 1) % st.size()];
    const bool stopped = before.kind == Kind::kStop;
    EXPECT_TRUE(stopped || before.state == st[i].state)
        << "S" << st[i].state << " after " << itemText(before) << " in " << scriptText(r.script);
    // Level 102 is let off because it opens with "1 S1" and closes with "S1 5": across the end of
    // the pass an S1 follows an S1 with no stop between them.
    if (n >= 26 && n != 102) {
      EXPECT_TRUE(stopped) << "step " << i << " S" << st[i].state << " after " << itemText(before);
    }
  }
  // In this stretch spins and stops strictly alternate, starting with a spin at index 0. An even
  // number of steps then puts a stop at the last, odd index. Level 89 gives S1 X S2 X S1 X S2 X,
  // eight steps.
  if (n >= 76 && n <= 100) {
    for (std::size_t i = 0; i < st.size(); ++i) {
      EXPECT_EQ(st[i].kind, i % 2 == 0 ? Kind::kSpin : Kind::kStop) << "step " << i << " of " << scriptText(r.script);
    }
    EXPECT_EQ(st.size() % 2, 0u) << "ends with a stop step";
  }
  if (n >= 126) {
    // Needed before the index 1 on the next line. That item 0 is a delay has been asserted further
    // up, so only the S1 after it remains to be checked.
    ASSERT_GE(r.script.size(), 2u);
    EXPECT_EQ(r.script[1], (ScriptItem{Kind::kSpin, 0, 1})) << "opens with a delay and S1";
    EXPECT_EQ(r.script.back().kind, Kind::kStop) << "ends with a stop step";
  }

  // Levels below 51 yield no value and skip this check.
  if (const std::optional<int> sum = pinsPlusBalls(n)) {
    EXPECT_EQ(r.pins + r.balls, *sum) << "pins " << r.pins << " + balls " << r.balls;
  }

  // What the design states about this level.
  const std::string script = scriptText(r.script);
  // The whole array is scanned instead of stopping at the first hit, so a level may have several
  // entries and each of them is checked.
  for (const ShapeFact& f : kShapeFacts) {
    if (f.level != n) continue;
    if (f.balls != kUnstated) {
      EXPECT_EQ(r.balls, f.balls) << "balls";
    }
    if (f.pins != kUnstated) {
      EXPECT_EQ(r.pins, f.pins) << "pins";
    }
    if (f.step != kUnstated) {
      EXPECT_EQ(r.angle_step, f.step) << "angle step";
    }
  }
  for (const ScriptFact& f : kScriptFacts) {
    if (f.level != n) continue;
    EXPECT_TRUE(startsWith(script, f.starts)) << "script " << script << " should start with " << f.starts;
    // This guard is needed, unlike for `starts` and `ends`: an empty string between two blanks
    // would search for a double blank, which scriptText does not write, and the check would fail.
    if (*f.holds) {
      // The blanks around both strings make the match begin and end at whole items. Without them
      // "1 1" would also be found in "1 10"; with them " 1 1 " is not part of " 1 10 ".
      EXPECT_NE((" " + script + " ").find(" " + std::string(f.holds) + " "), std::string::npos)
          << "script " << script << " should hold " << f.holds;
    }
    EXPECT_TRUE(endsWith(script, f.ends)) << "script " << script << " should end with " << f.ends;
    // The prefix check above has already passed or reported by now; equality adds that nothing
    // follows the stated items.
    if (f.items == kWhole) {
      EXPECT_EQ(script, f.starts);
    } else if (f.items != kUnstated) {
      EXPECT_EQ(static_cast<int>(r.script.size()), f.items) << "items of " << script;
    }
    // A sum of delays cannot be negative, so -1 is free to mean unstated, while 0 is a real value,
    // as for level 1.
    if (f.pass != kUnstated) {
      EXPECT_EQ(passSeconds(r), f.pass) << "pass of " << script;
    }
  }
  for (const SpinFact& f : kSpinFacts) {
    if (f.level != n) continue;
    for (int s = 1; s <= 3; ++s) {
      const char* want = f.spin[s - 1];
      // Only nullptr is skipped. A "-" goes on to the comparison and passes only when the level
      // has no such Spin.
      if (want) {
        EXPECT_EQ(spinText(r.spinOf(s)), want) << "Spin " << s;
      }
    }
  }
}

// Range leaves out its upper end, so the + 1 is what brings in the last level.
INSTANTIATE_TEST_SUITE_P(Catalogue, EveryLevel, ::testing::Range(levels::kFirstLevel, levels::kLastLevel + 1),
                         [](const ::testing::TestParamInfo<int>& row) {
                           return "Level" + std::to_string(row.param);
                         });

// Single-level facts that only show in a count over the script.
TEST(LevelTable, StepsTheDesignCounts) {
  // `step` is compared as a whole item, so the field its kind doesn't use has to be 0 for a match.
  struct Case {
    int level;
    ScriptItem step;
    int count;
  };
  const Case cases[] = {
      {61, {Kind::kSpin, 0, 2}, 2},  // state 2 twice with a pause between
      {92, {Kind::kSpin, 0, 2}, 2},  // state 2 again at the stop step
      {39, {Kind::kSpin, 0, 1}, 2},
      {2, {Kind::kStop, 0, 0}, 0},   // levels 2 to 10 never stop
      {10, {Kind::kStop, 0, 0}, 0},
  };
  // Level 61, "1 S1 2 X S2 2 X 1 S2 2 X S1 2 X", counts two S2. A count of 0 asserts that the step
  // is absent.
  for (const Case& c : cases) {
    const LevelRecord* r = levels::findLevel(c.level);
    ASSERT_NE(r, nullptr) << "level " << c.level;
    EXPECT_EQ(std::count(r->script.begin(), r->script.end(), c.step), c.count)
        << "level " << c.level << ": " << itemText(c.step) << " in " << scriptText(r->script);
  }
}

// Shortest and longest passes and longest scripts per stretch, where the design names them.
TEST(LevelTable, StretchExtremes) {
  // The level sets name every level that reaches the extreme, so a new tie fails just as a new
  // record does. The bounds `first` and `last` are both included.
  struct Case {
    int first, last;
    float longest;
    std::set<int> longestLevels;
    float shortest;  // kUnstated when the design names none
    std::set<int> shortestLevels;
  };
  const Case cases[] = {
      {2, 25, 13, {17}, kUnstated, {}},        {26, 50, 8, {41, 42}, kUnstated, {}},
      {51, 75, 13, {73}, 4, {56}},             {76, 100, 11, {79, 83, 96}, 4, {78, 88, 89}},
      {101, 125, 21, {105}, 3, {124}},         {126, 150, 9, {144}, 4, {150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("levels " + std::to_string(c.first) + " to " + std::to_string(c.last));
    // Starting values that any real pass replaces: none is shorter than 0 seconds or near 1e9.
    float most = 0, least = 1e9f;
    for (int n = c.first; n <= c.last; ++n) {
      most = std::max(most, passSeconds(*levels::findLevel(n)));
      least = std::min(least, passSeconds(*levels::findLevel(n)));
    }
    std::set<int> atMost, atLeast;
    // A second walk over the same levels, because the extremes are final only after the first;
    // collecting during the first would keep levels that a later one beats.
    for (int n = c.first; n <= c.last; ++n) {
      if (passSeconds(*levels::findLevel(n)) == most) atMost.insert(n);
      if (passSeconds(*levels::findLevel(n)) == least) atLeast.insert(n);
    }
    EXPECT_EQ(most, c.longest);
    EXPECT_EQ(atMost, c.longestLevels);
    // Where no shortest pass is named, the set in the table is empty and must not be compared, as
    // some level always holds the minimum.
    if (c.shortest != kUnstated) {
      EXPECT_EQ(least, c.shortest);
      EXPECT_EQ(atLeast, c.shortestLevels);
    }
  }

  // `level` is the one with the longest script in its stretch and `items` its length. All others
  // must be strictly shorter, so a tie fails here too.
  struct Longest {
    int first, last, items, level;
  };
  for (const Longest& c : {Longest{26, 50, 22, 50}, Longest{126, 150, 17, 134}}) {
    for (int n = c.first; n <= c.last; ++n) {
      const int items = static_cast<int>(levels::findLevel(n)->script.size());
      if (n == c.level) {
        EXPECT_EQ(items, c.items) << "level " << n;
      } else {
        EXPECT_LT(items, c.items) << "level " << n << " vs. the longest script, level " << c.level;
      }
    }
  }

  // Levels 76 to 100: the fastest rotation is level 94's Spin 2, the slowest level 82's Spin 1.
  float fastest = 0, slowest = 1e9f;
  // Speed is degrees without their sign, divided by seconds. Level 94's "2.5/-700" gives 700 / 2.5
  // = 280 and level 82's "56/-700" gives 700 / 56 = 12.5. Both quotients are exact in a float, so
  // they can be compared with EXPECT_EQ.
  for (int n = 76; n <= 100; ++n) {
    for (int s = 1; s <= 3; ++s) {
      if (const auto& spin = levels::findLevel(n)->spinOf(s)) {
        fastest = std::max(fastest, std::fabs(spin->degrees) / spin->seconds);
        slowest = std::min(slowest, std::fabs(spin->degrees) / spin->seconds);
      }
    }
  }
  EXPECT_EQ(fastest, 280);
  EXPECT_EQ(slowest, 12.5f);
}

TEST(LevelTable, FindLevelOutsideTheCatalogueIsNull) {
  // 0 and 151 lie just outside the catalogue. INT_MIN and INT_MAX are the values at which
  // arithmetic on n, such as n - 1 for an index, could overflow.
  for (int n : {0, -1, 151, 200, 201, INT_MIN, INT_MAX}) EXPECT_EQ(levels::findLevel(n), nullptr) << "level " << n;
}

// --- the parser ---------------------------------------------------------------------------------

TEST(ParseRow, ReadsTheNotation) {
  std::string error;
  const auto r = levels::parseRow("11 | 12 | 4 | 90 | 2 S1 2 X 2 S2 2 X 2 S1 | 4/360 | 4/-360 | -", &error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->level, 11);
  EXPECT_EQ(r->balls, 12);
  EXPECT_EQ(r->pins, 4);
  EXPECT_EQ(r->angle_step, 90);
  // Each item lists kind, seconds and state, with 0 in the field the kind doesn't use. The ten
  // items are the row's ten words in the same order.
  const std::vector<ScriptItem> want = {{Kind::kDelay, 2, 0}, {Kind::kSpin, 0, 1}, {Kind::kDelay, 2, 0},
                                        {Kind::kStop, 0, 0},  {Kind::kDelay, 2, 0}, {Kind::kSpin, 0, 2},
                                        {Kind::kDelay, 2, 0}, {Kind::kStop, 0, 0},  {Kind::kDelay, 2, 0},
                                        {Kind::kSpin, 0, 1}};
  EXPECT_EQ(r->script, want) << scriptText(r->script);
  EXPECT_EQ(spinText(r->spin[0]), "4/360");
  EXPECT_EQ(spinText(r->spin[1]), "4/-360");
  EXPECT_FALSE(r->spin[2]);

  // Fractions, three states, blanks around and between items, and no error string asked for.
  const auto s = levels::parseRow("  87|6|2|180|  0.5 S1   0.5 S2 12.5 X S3 0.5 X |5/100| 0.5/-200 |10/400  ", nullptr);
  ASSERT_TRUE(s);
  // The uneven blanks of the row are gone, since scriptText writes from the parsed items. 12.5
  // shows that the parser accepts delays the catalogue itself doesn't use.
  EXPECT_EQ(scriptText(s->script), "0.5 S1 0.5 S2 12.5 X S3 0.5 X");
  EXPECT_EQ(s->spin[1]->seconds, 0.5f);
  EXPECT_EQ(s->spin[1]->degrees, -200);
  EXPECT_EQ(s->spin[2]->seconds, 10);

  // "-" has its own meaning in each column: angle step 0, an empty script, and no Spin.
  const auto one = levels::parseRow("1 | 4 | 0 | - | - | 4/360 | - | -", &error);
  ASSERT_TRUE(one) << error;
  EXPECT_TRUE(one->script.empty());
  EXPECT_EQ(one->angle_step, 0);
  EXPECT_EQ(spinText(one->spinOf(1)), "4/360");

  // The bounds of a duration, of the pins and of the angle step are kept, and "0" is a whole
  // number written as itself.
  for (const char* row : {"12 | 9 | 0 | - | 0.1 S1 600 X | 0.1/360 | - | -",
                          "12 | 9 | 0 | - | 600 S1 0.1 X | 600/-360 | - | -",
                          "12 | 9 | 360 | 1 | 0.5 S1 | 10/360 | - | -",
                          "12 | 9 | 2 | -360 | 0.5 S1 | 10/360 | - | -",
                          "12 | 9 | 2 | 0 | 0.5 S1 | 10/360 | - | -"}) {
    // The limits are inclusive. The next test refuses values just beyond them, such as 0.09 and
    // 601 seconds, 361 pins and a step of -361, so the two tests together fix each limit from both
    // sides.
    EXPECT_TRUE(levels::parseRow(row, &error)) << row << ": " << error;
  }
}

TEST(ParseRow, RefusesBadRowsNamingTheLevelAndTheItem) {
  struct Case {
    const char* row;
    const char* where;  // how the error starts
    const char* item;   // what it names
  };
  // Many rows alter one column of the same level 12 row, so the item named shows which check
  // answered. When the level cannot be read as a number, the error quotes the row instead. A level
  // that is readable but refused is still named by value: "012" is reported under "level 12".
  const Case cases[] = {
      {"12 | 9 | 9 | 40 | 0.5 S4 | 10/360 | - | -", "level 12", "\"S4\""},
      {"12 | 9 | 9 | 40 | 0.5 S0 | 10/360 | - | -", "level 12", "\"S0\""},
      {"12 | 9 | 9 | 40 | 0.5 S1 Y | 10/360 | - | -", "level 12", "\"Y\""},
      {"12 | 9 | 9 | 40 | 0.5 s1 | 10/360 | - | -", "level 12", "\"s1\""},
      {"12 | 9 | 9 | 40 | 0.5 S1 | 10/360 | -", "level 12", "7 columns"},
      {"12 | 9 | 9 | 40 | 0.5 S1 | 10/360 | - | - | -", "level 12", "9 columns"},
      {"12 9 9 40 0.5 S1 10/360 - -", "row \"12 9 9 40", "level \"12 9 9 40"},
      {"abc | 9 | 9 | 40 | 0.5 S1 | 10/360 | - | -", "row \"abc |", "level \"abc\""},
      {" | 9 | 9 | 40 | 0.5 S1 | 10/360 | - | -", "row \"| 9", "level \"\""},
      {"0 | 9 | 9 | 40 | 0.5 S1 | 10/360 | - | -", "level 0", "outside 1 to 150"},
      {"151 | 9 | 9 | 40 | 0.5 S1 | 10/360 | - | -", "level 151", "outside 1 to 150"},
      {"-3 | 9 | 9 | 40 | 0.5 S1 | 10/360 | - | -", "level -3", "outside 1 to 150"},
      {"12 | nine | 9 | 40 | 0.5 S1 | 10/360 | - | -", "level 12", "balls to fire \"nine\""},
      {"12 |  | 9 | 40 | 0.5 S1 | 10/360 | - | -", "level 12", "balls to fire \"\""},
      {"12 | -1 | 9 | 40 | 0.5 S1 | 10/360 | - | -", "level 12", "balls to fire \"-1\""},
      {"12 | 0 | 9 | 40 | 0.5 S1 | 10/360 | - | -", "level 12", "balls to fire \"0\""},
      {"12 | 9 | 4.5 | 40 | 0.5 S1 | 10/360 | - | -", "level 12", "pre-placed pins \"4.5\""},
      {"12 | 9 | -2 | 40 | 0.5 S1 | 10/360 | - | -", "level 12", "pre-placed pins \"-2\""},
      {"12 | 9 | 9 | forty | 0.5 S1 | 10/360 | - | -", "level 12", "angle step \"forty\""},
      {"12 | 9 | 9 | - | 0.5 S1 | 10/360 | - | -", "level 12", "angle step \"-\" with 9"},
      {"12 | 9 | 0 | 40 | 0.5 S1 | 10/360 | - | -", "level 12", "angle step \"40\" with no"},
      {"12 | 9 | 9 | 40 | S1 2 X | 10/360 | - | -", "level 12", "starts with \"S1\""},
      {"12 | 9 | 9 | 40 | X 2 S1 | 10/360 | - | -", "level 12", "starts with \"X\""},
      {"12 | 9 | 9 | 40 | - | 10/360 | - | -", "level 12", "script \"-\""},
      {"12 | 9 | 9 | 40 |  | 10/360 | - | -", "level 12", "script \"\""},
      {"12 | 9 | 9 | 40 | 0 S1 | 10/360 | - | -", "level 12", "delay \"0\""},
      {"12 | 9 | 9 | 40 | 0.5 S1 -1 X | 10/360 | - | -", "level 12", "delay \"-1\""},
      {"12 | 9 | 9 | 40 | 0.50 S1 | 10/360 | - | -", "level 12", "delay \"0.50\""},
      {"12 | 9 | 9 | 40 | .5 S1 | 10/360 | - | -", "level 12", "delay \".5\""},
      {"12 | 9 | 9 | 40 | 2.0 S1 | 10/360 | - | -", "level 12", "delay \"2.0\""},
      {"12 | 9 | 9 | 40 | 1e1 S1 | 10/360 | - | -", "level 12", "\"1e1\""},
      {"12 | 9 | 9 | 40 | inf S1 | 10/360 | - | -", "level 12", "\"inf\""},
      {"12 | 9 | 9 | 40 | nan S1 | 10/360 | - | -", "level 12", "\"nan\""},
      {"12 | 9 | 9 | 40 | 0.5 S1 2 X S2 | 10/360 | - | -", "level 12", "\"S2\" has no Spin 2"},
      {"12 | 9 | 9 | 40 | 0.5 S1 S3 | 10/360 | - | -", "level 12", "\"S3\" has no Spin 3"},
      {"12 | 9 | 9 | 40 | 0.5 S1 | 10/360 | 5/360 | -", "level 12", "Spin 2 \"5/360\""},
      {"12 | 9 | 9 | 40 | 0.5 S1 | 10/360 | - | 1/100", "level 12", "Spin 3 \"1/100\""},
      {"12 | 9 | 9 | 40 | 0.5 S1 | 0/360 | - | -", "level 12", "Spin 1 \"0/360\""},
      {"12 | 9 | 9 | 40 | 0.5 S1 | -4/360 | - | -", "level 12", "Spin 1 \"-4/360\""},
      {"12 | 9 | 9 | 40 | 0.5 S1 | 10-360 | - | -", "level 12", "Spin 1 \"10-360\""},
      {"12 | 9 | 9 | 40 | 0.5 S1 | 10/abc | - | -", "level 12", "Spin 1 degrees \"abc\""},
      {"12 | 9 | 9 | 40 | 0.5 S1 | /360 | - | -", "level 12", "Spin 1 seconds \"\""},
      {"12 | 9 | 9 | 40 | 0.5 S1 | 10/360/2 | - | -", "level 12", "Spin 1 degrees \"360/2\""},
      {"12 | 9 | 9 | 40 | 0.5 S1 | 10/360.0 | - | -", "level 12", "Spin 1 degrees \"360.0\""},
      // Rows that would parse and then fail in play: levels 2 to 10 pin every line by Spin 1,
      // and durations outside 0.1 to 600 s (a tiny one stalls the frame loop).
      {"5 | 8 | 8 | 45 | 2 S2 | - | 3/-360 | -", "level 5", "Spin 1 \"-\""},
      {"10 | 13 | 1 | 120 | 1 X | - | - | -", "level 10", "Spin 1 \"-\""},
      {"12 | 9 | 9 | 40 | 0.5 S1 | 0.0000000001/360 | - | -", "level 12", "Spin 1 \"0.0000000001/360\""},
      // A million pins a set-up cannot place in time, and pin i's angle (i times the step) must
      // stay a whole number that fits.
      {"12 | 9 | 1000000 | 1 | 0.5 S1 | 10/360 | - | -", "level 12", "pre-placed pins \"1000000\" is more than 360"},
      {"12 | 9 | 361 | 1 | 0.5 S1 | 10/360 | - | -", "level 12", "pre-placed pins \"361\""},
      {"12 | 9 | 9 | 2000000000 | 0.5 S1 | 10/360 | - | -", "level 12", "angle step \"2000000000\" is outside -360 to 360"},
      {"12 | 9 | 9 | -361 | 0.5 S1 | 10/360 | - | -", "level 12", "angle step \"-361\""},
      {"12 | 9 | 9 | 40 | 0.5 S1 | 0.09/360 | - | -", "level 12", "Spin 1 \"0.09/360\" lasts outside 0.1 to 600"},
      {"12 | 9 | 9 | 40 | 0.5 S1 | 601/360 | - | -", "level 12", "Spin 1 \"601/360\""},
      {"12 | 9 | 9 | 40 | 0.0000000001 S1 | 10/360 | - | -", "level 12", "delay \"0.0000000001\""},
      {"12 | 9 | 9 | 40 | 0.5 S1 0.09 X | 10/360 | - | -", "level 12", "delay \"0.09\" is outside 0.1 to 600"},
      {"12 | 9 | 9 | 40 | 0.5 S1 1000 X | 10/360 | - | -", "level 12", "delay \"1000\""},
      {"1 | 4 | 0 | - | - | 0.01/360 | - | -", "level 1", "Spin 1 \"0.01/360\""},
      // Whole numbers are written as themselves.
      {"012 | 9 | 9 | 40 | 0.5 S1 | 10/360 | - | -", "level 12", "level \"012\" is not written as \"12\""},
      {"12 | 09 | 9 | 40 | 0.5 S1 | 10/360 | - | -", "level 12", "balls to fire \"09\" is not written as \"9\""},
      {"12 | 9 | 09 | 40 | 0.5 S1 | 10/360 | - | -", "level 12", "pre-placed pins \"09\""},
      {"12 | 9 | 9 | 040 | 0.5 S1 | 10/360 | - | -", "level 12", "angle step \"040\""},
      {"20 | 16 | -0 | - | 2 S1 4 X S2 4 X | 2/360 | 44/360 | -", "level 20", "pre-placed pins \"-0\""},
      {"20 | 16 | 00 | - | 2 S1 4 X S2 4 X | 2/360 | 44/360 | -", "level 20", "pre-placed pins \"00\""},
      {"1 | 4 | 0 | - | 2 S1 | 4/360 | - | -", "level 1", "script \"2 S1\""},
      {"1 | 4 | 0 | - | - | - | - | -", "level 1", "Spin 1 \"-\""},
      {"1 | 4 | 0 | - | - | 4/360 | 4/360 | -", "level 1", "Spin 2 \"4/360\""},
      {"1 | 4 | 2 | 180 | - | 4/360 | - | -", "level 1", "pre-placed pins \"2\" where level 1"},
  };
  for (const Case& c : cases) {
    // Fresh for each row, so that a message left by the row before cannot satisfy the checks
    // below.
    std::string error;
    const auto r = levels::parseRow(c.row, &error);
    EXPECT_FALSE(r) << "row \"" << c.row << "\" parsed";
    // A `where` without a quote must be followed by ": ", so "level 12" doesn't accept an error
    // about level 123. One with a quote is the beginning of a quoted row, whose text goes on, so
    // nothing is appended.
    EXPECT_TRUE(startsWith(error, std::string(c.where) + (std::strchr(c.where, '"') ? "" : ": ")))
        << "row \"" << c.row << "\": error " << error << ", expected to start with " << c.where;
    // Only the named part is required, which leaves the wording around it free to change.
    EXPECT_THAT(error, ::testing::HasSubstr(c.item)) << "row \"" << c.row << "\"";
  }
}

// --- assembling the catalogue -------------------------------------------------------------------

TEST(BuildCatalogue, SortsLeavesOutBadAndRepeatedRowsAndLogsEachOnce) {
  std::vector<std::string> logged;
  // The sink holds a reference to `logged`, so it must be taken out again before that vector goes
  // away.
  engine::setLogSink([&](const std::string& line) { logged.push_back(line); });
  // Level 3 comes first and again last, level 2 has an unknown state, and level 1 stands out of
  // order: one input for sorting, refusing and dropping a repeat.
  const std::vector<std::string_view> rows = {
      "3 | 6 | 8 | 45 | 2 S1 | 4/360 | - | -",
      "2 | 8 | 4 | 90 | 2 S4 | 4/360 | - | -",
      "1 | 4 | 0 | - | - | 4/360 | - | -",
      "3 | 7 | 8 | 45 | 2 S1 | 4/360 | - | -",
  };
  const std::vector<LevelRecord> records = levels::buildCatalogue(rows);
  // Done before the first ASSERT, which returns from the test when it fails and would leave a sink
  // that refers to a destroyed vector.
  engine::setLogSink({});

  // Two of the four rows survive. The size is asserted because the next lines index both records.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].level, 1);
  EXPECT_EQ(records[1].level, 3);
  EXPECT_EQ(records[1].balls, 6) << "the first row of a level is the one kept";
  // ElementsAre wants exactly these two lines in this order, so a message for a good row or a
  // second one for the same row would fail. The repeated level is matched only by its beginning.
  EXPECT_THAT(logged, ::testing::ElementsAre("level 2: unknown script item \"S4\"",
                                             ::testing::StartsWith("level 3: ")));
}

}  // namespace
