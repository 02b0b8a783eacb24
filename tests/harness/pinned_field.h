// A play field full of pins without playing for it: pins built by the play scene's own pin
// builder, each given the rotation a fired ball gets, for benchmarks and long measured runs of a
// level's heaviest state.
#pragma once

#include "engine/core/sprite.h"
#include "gameplay/gameplay.h"

namespace harness {

// Pins `count` balls spread round the wheel between the pre-placed ones, each turning by the
// level's rotation for new pins; the last becomes the current ball, as after a win, so no more
// shots are taken and the level never ends.
inline void pinFiredBalls(Gameplay* g, int count) {
  for (int i = 0; i < count; ++i) {
    auto* ball = engine::Sprite::create("ball.png");
    engine::Sprite* line = g->make_pin(ball);
    line->setRotation(20.0f + 360.0f * static_cast<float>(i) / static_cast<float>(count));
    g->pin_lines.emplace_back(line);
    g->pinned_balls.emplace_back(ball);
    g->set_rotation();
    line->runAction(g->pin_action);
    g->current_ball = ball;
  }
  g->ball_no = g->balls_required + 1;
}

}  // namespace harness
