// A play scene on a fresh headless engine: open a level, tap, step to a game time, read the
// layer's members and the stored settings.
#pragma once

#include "harness/game_test.h"

class PlayTest : public harness::GameTest {
 protected:
  // Opens a play scene of `level` as the first scene, at game time 0.
  Gameplay* play(int level) {
    Gameplay::level_no = level;
    world.run(Gameplay::createScene());
    return layer();
  }

  // The running scene's play layer (null once another screen runs).
  Gameplay* layer() const { return GameTest::layer<Gameplay>(); }

  // A tap delivered in the first frame that starts at `t`.
  void tapAt(double t, float x = 360, float y = 300) {
    until(t);
    world.tap(x, y);
  }
};
