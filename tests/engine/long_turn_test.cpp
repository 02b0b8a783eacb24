// A rotation that has turned for hours: millions of degrees, where single precision has no
// fraction of a degree left. Each frame must still turn by exactly its share of the turn, and a
// pass must end exactly one turn further than it began.
#include <gtest/gtest.h>

#include "engine/actions/action.h"
#include "engine/director/director.h"
#include "tests/engine/engine_fixture.h"

namespace enginetest {
namespace {

class LongTurnTest : public EngineTest {};

TEST_F(LongTurnTest, AnEndlessTurnStaysSteadyAtMillionsOfDegrees) {
  struct Case {
    const char* name;
    double start;  // degrees the node has turned before
    double seconds, degrees;
  };
  const Case cases[] = {
      // 55 hours of 2 s / -360: 3 degrees a frame, a float would step 4, 4, 4, 0.
      {"a whole-degree start after 55 h", -35640000.0, 2, -360},
      // 6 hours of a turn of 360 every 7 s: the start has a fraction a float cannot hold.
      {"a fractional start after 6 h", 2345117.142857143, 7, 360},
      {"a short fast turn", 123456789.25, 0.5, -720},
  };
  engine::Scene* scene = runNewScene();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Node* node = engine::Node::create();
    scene->addChild(node);
    node->setPreciseRotation(c.start);
    node->runAction(engine::RepeatForever::create(
        engine::RotateBy::create(c.seconds, static_cast<float>(c.degrees))));
    const double per_frame = c.degrees / c.seconds / 60;
    // Three passes of the longest case and more: every frame, and across the pass ends.
    for (int frame = 1; frame <= 3 * 7 * 60; ++frame) {
      frames(1);
      const double want = c.start + per_frame * frame;
      ASSERT_NEAR(node->getPreciseRotation(), want, 1e-6) << "after frame " << frame;
    }
    node->removeFromParent();
  }
}

}  // namespace
}  // namespace enginetest
