// Six hours on one level: every pre-placed pin still stands where the level's script puts it.
// The script's angle is worked out here from the level's record, in exact steps: a spin step
// turns the pins at its spin's degrees per second from its moment on, a stop step holds them.
// The game runs with frames of a quarter second so that six hours take a fraction of a second;
// every script moment falls on a frame boundary all the same (the delays are halves of a second).
#include <cmath>

#include "levels/level_table.h"
#include "play_fixture.h"

namespace {

constexpr double kSixHours = 6 * 3600;
constexpr double kFrame = 0.25;

// Pin 0's angle at time `t` (a frame boundary) by the level's script.
long double scriptAngle(const levels::LevelRecord& record, double t) {
  long double spun[3] = {0, 0, 0};  // seconds turned by each spin
  int turning = 0;                  // the spin the pins turn by now, 0 while they stand
  double now = 0;
  for (std::size_t i = 0; now < t; i = (i + 1) % record.script.size()) {
    const levels::ScriptItem& item = record.script[i];
    switch (item.kind) {
      case levels::ScriptItem::Kind::kDelay: {
        const double d = std::min(static_cast<double>(item.seconds), t - now);
        if (turning) spun[turning - 1] += d;
        now += static_cast<double>(item.seconds);
        break;
      }
      case levels::ScriptItem::Kind::kSpin:
        turning = item.state;
        break;
      case levels::ScriptItem::Kind::kStop:
        turning = 0;
        break;
    }
  }
  long double angle = 0;
  for (int n = 1; n <= 3; ++n) {
    const auto& spin = record.spinOf(n);
    if (spin) angle += spun[n - 1] * static_cast<long double>(spin->degrees) / spin->seconds;
  }
  return angle;
}

class LongPlay : public PlayTest, public ::testing::WithParamInterface<int> {};

TEST_P(LongPlay, EveryPinStandsOnItsScriptAfterSixHours) {
  const int level = GetParam();
  const levels::LevelRecord& record = *levels::findLevel(level);
  Gameplay* g = play(level);
  engine::Director::instance().setAnimationInterval(kFrame);
  world.step(static_cast<int>(kSixHours / kFrame));
  ASSERT_EQ(g, layer()) << "the level ended";
  const long double turned = scriptAngle(record, kSixHours);
  ASSERT_EQ(g->pin_lines.size(), static_cast<std::size_t>(record.pins));
  for (std::size_t i = 0; i < g->pin_lines.size(); ++i) {
    const long double want = turned + static_cast<long double>(i) * record.angle_step;
    EXPECT_NEAR(g->pin_lines[i]->getPreciseRotation(), static_cast<double>(want), 0.01)
        << "level " << level << " pin " << i << " after 6 h";
  }
}

// 10: one spin that never stops; 14 and 30: spins started and stopped 9600 and 7200 times;
// 38: a spin of 0.4 s, whose passes end between frames; 51: three spins, one of 6 s / 200.
INSTANTIATE_TEST_SUITE_P(Levels, LongPlay, ::testing::Values(10, 14, 30, 38, 51));

}  // namespace
