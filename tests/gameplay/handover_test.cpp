// A play scene keeps stepping while it fades out to the home menu, so a loss's restart or a
// win's next level that was still under way when the player went home must open nothing after
// it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director/director.h"
#include "engine/input/event.h"
#include "harness/game_test.h"

namespace {

class Handover : public harness::GameTest {};

TEST_F(Handover, GoingHomeWhileARestartOrANextLevelIsUnderWayOnlyGoesHome) {
  // Level 2's first ball, fired at once, meets the pin at the arrival point (a loss whose
  // restart follows 0.6 s later); level 1's four balls fired a second apart win at 3.1 s, the
  // level advances one frame later and the next level opens 0.1 s after that.
  const std::vector<double> win_taps = {0, 1, 2, 3};
  struct Case {
    const char* what;
    int level;
    std::vector<double> taps;
    double back_at;  // game time of the back key
    int level_after;
  };
  const Case cases[] = {
      {"back while the loss waits to restart", 2, {0}, 0.3, 2},
      {"back while the last ball flies (it still wins)", 1, win_taps, 3.05, 2},
      {"back in the frame of the level advance", 1, win_taps, 3.1 + 1.0 / 60, 2},
      {"back after the advance, before the next level opens", 1, win_taps, 3.1 + 3.0 / 60, 2},
  };
  for (const Case& c : cases) {
    world.reset();
    Gameplay::level_no = c.level;
    world.run(Gameplay::createScene());
    for (double t : c.taps) {
      until(t);
      world.tap(360, 300);
    }
    until(c.back_at);
    world.key(engine::kKeyBack);
    world.seconds(3);
    EXPECT_EQ(requestTexts(), (std::vector<std::string>{"Gameplay none 0", "Homepage fade 1"}))
        << c.what;
    EXPECT_EQ(world.scene()->contentName(), "Homepage") << c.what;
    EXPECT_EQ(Gameplay::level_no, c.level_after) << c.what;
  }
}

}  // namespace
