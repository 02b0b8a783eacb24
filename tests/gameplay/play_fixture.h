// A play scene on a fresh headless engine: open a level, tap, step to a game time, play a level
// to its win, read the layer's members and the stored settings.
#pragma once

#include <cmath>
#include <vector>

#include "engine/director/director.h"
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

  static double now() { return engine::Director::instance().getTime(); }

  // Steps to the frame before game time `t`, where the first scene is still the only one asked
  // for, then through the frame ending at `t`, which must ask for the second, at `t`. Fatal
  // when it does not: call it through ASSERT_NO_FATAL_FAILURE, then read sceneRequests()[1].
  void expectSecondSceneAt(double t) {
    until(t - 1.0 / 60);
    EXPECT_EQ(world.sceneRequests().size(), 1u) << "only the first scene so far";
    world.step();
    ASSERT_EQ(world.sceneRequests().size(), 2u);
    EXPECT_NEAR(world.sceneRequests()[1].time, t, 1e-9);
  }

  // Plays the running level to its win through taps, as a careful player would: a waiting ball
  // is fired in the first frame from which no pin comes within 12 degrees of the bottom of the
  // wheel (where a ball meets the arrival point's square within 8.85 degrees) until the ball
  // has arrived, each pin's turn taken from its last frame. Stops in the frame of the win and
  // returns true; false when the level is lost or not won within `limit` seconds.
  bool playToWin(double limit = 120) {
    Gameplay* g = layer();
    const double end = now() + limit;
    std::vector<float> before;
    while (now() < end) {
      if (g->lost) return false;
      if (g->ball_no > g->balls_required) return true;
      std::vector<float> angles;
      for (const auto& line : g->pin_lines) angles.push_back(line->getRotation());
      const bool waiting = g->current_ball->getActionByTag(Gameplay::shot_tag) == nullptr;
      if (waiting && angles.size() == before.size() && clearOfTheBottom(angles, before)) {
        world.tap(360, 300);
      }
      before = angles;
      world.step();
    }
    return false;
  }

 private:
  static bool clearOfTheBottom(const std::vector<float>& angles, const std::vector<float>& before) {
    for (std::size_t i = 0; i < angles.size(); ++i) {
      const double per_frame = static_cast<double>(angles[i]) - static_cast<double>(before[i]);
      for (int f = 0; f <= 9; ++f) {  // the tap's frame, the 0.1 s flight and a frame to spare
        const double at = static_cast<double>(angles[i]) + per_frame * f;
        if (std::abs(std::remainder(at, 360.0)) <= 12) return false;
      }
    }
    return true;
  }
};
