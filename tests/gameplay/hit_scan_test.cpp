// The per-frame hit scan at the very edge of a pin square: a waiting ball placed a hair inside,
// on, or a hair outside the square's reach of each pin, with the pins at eight angles, the layer
// moved (as the shake moves it) and the pins doubled (as a win doubles them). The scan rules
// out far pins without their turned positions; here it must find exactly the hits that the box
// and the square, both taken as the engine gives them, say.
#include <string>

#include "play_fixture.h"

namespace {

struct Field {
  const char* name;
  engine::Vec2 layer_at;  // where the layer stands
  float pin_scale;        // the scale of every line
};

class HitScanEdge : public PlayTest {};

TEST_F(HitScanEdge, FindsExactlyTheHitsOfTheBoxAndTheSquare) {
  const Field fields[] = {{"as set up", {0, 0}, 1}, {"layer moved", {30, 0}, 1},
                          {"pins doubled", {0, 0}, 2}, {"moved and doubled", {-90, 7.5f}, 2}};
  const engine::Vec2 directions[] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}, {-1, 1}, {1, -1}};
  const float gaps[] = {-0.5f, -1e-3f, 0, 1e-4f, 3e-3f, 0.02f, 0.5f};
  int hits = 0, misses = 0;
  for (const Field& field : fields) {
    for (std::size_t pin = 0; pin < 8; ++pin) {  // level 3: 8 pins 45 degrees apart
      for (const engine::Vec2 dir : directions) {
        for (const float gap : gaps) {
          world.reset();
          Gameplay* g = play(3);  // the pins stand still until 2 s
          g->setPosition(field.layer_at);
          for (auto& line : g->pin_lines) line->setScale(field.pin_scale);
          g->current_ball->setPosition(360, 640);  // out of every pin's reach
          world.step(1);  // the pre-placed pins take their angles
          ASSERT_FALSE(g->lost) << field.name;

          // Pin `pin`'s centre, found as the engine finds a ball's place in the layer.
          engine::Sprite* pinned = g->pinned_balls[pin].get();
          const engine::Vec2 c =
              g->convertToNodeSpace(pinned->getParent()->convertToWorldSpace(pinned->getPosition()));
          // The waiting ball just beyond the square's edge (or corner) by `gap`.
          engine::Sprite* ball = g->current_ball;
          const engine::Size size = ball->getContentSize();
          ball->setPosition(c.x + dir.x * (20 + size.width / 2 + gap),
                            c.y + dir.y * (20 + size.height / 2 + gap));
          bool expected = false;
          for (std::size_t i = 0; i < g->pinned_balls.size(); ++i) {
            engine::Sprite* other = g->pinned_balls[i].get();
            const engine::Vec2 o =
                g->convertToNodeSpace(other->getParent()->convertToWorldSpace(other->getPosition()));
            expected = expected || ball->getBoundingBox().intersectsRect({o.x - 20, o.y - 20, 40, 40});
          }
          world.step(1);
          EXPECT_EQ(g->lost, expected)
              << field.name << ", pin " << pin << ", direction (" << dir.x << ", " << dir.y
              << "), gap " << gap;
          (expected ? hits : misses) += 1;
        }
      }
    }
  }
  // Both outcomes must occur near the edge, or the table tests nothing.
  EXPECT_GT(hits, 100);
  EXPECT_GT(misses, 100);
}

}  // namespace
