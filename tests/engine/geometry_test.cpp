// Geometry of the scene graph and the screen: bounding boxes with rotation and scale, rectangle
// intersection at the edges, conversion to and from world space through a turned parent, and
// the no-border mapping between design space and screens of other shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "engine/core/scene.h"
#include "engine/director/director.h"
#include "engine/director/gl_view.h"
#include "tests/engine/engine_fixture.h"

namespace enginetest {
namespace {

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

// Adds nothing to the shared fixture but the suite's name. The fresh world comes once per test,
// not once per table row, so a loop that needs a clean director resets it itself.
class GeometryTest : public EngineTest {};

std::string str(const Rect& r) {
  std::ostringstream s;
  s << "(" << r.minX() << ", " << r.minY() << ", " << r.size.width << " x " << r.size.height << ")";
  return s.str();
}

std::string str(Vec2 p) {
  std::ostringstream s;
  s << "(" << p.x << ", " << p.y << ")";
  return s.str();
}

// The bound is inclusive, and a NaN on either side makes the comparison false, so a broken
// transform fails instead of slipping through.
bool near(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }

// Compares the lower-left corner and the size, each within a thousandth, because sines and cosines
// of turned nodes do not come out exact.
bool near(const Rect& a, const Rect& b) {
  return near(a.minX(), b.minX(), 1e-3f) && near(a.minY(), b.minY(), 1e-3f) &&
         near(a.size.width, b.size.width, 1e-3f) && near(a.size.height, b.size.height, 1e-3f);
}

// The default suits design units; the screen mapping test passes wider tolerances.
bool near(Vec2 a, Vec2 b, float tolerance = 1e-3f) {
  return near(a.x, b.x, tolerance) && near(a.y, b.y, tolerance);
}

TEST_F(GeometryTest, BoundingBoxesAreAxisAlignedInTheParentsSpace) {
  // About 28.28, so the square turned by 45 degrees spans 71.72 to 128.28 on both axes. At half
  // scale the reach is q, about 14.14, which makes the full side equal to h.
  const float h = 20 * std::sqrt(2.0f);  // half the diagonal of a 40 x 40 square
  const float q = h / 2;
  const Vec2 centre{0.5f, 0.5f}, corner{0, 0}, top{0.5f, 1};
  struct Case {
    const char* name;
    Size size;
    Vec2 anchor, position;
    float rotation, scale;
    Rect box;
  };
  // Positive rotation is clockwise with y pointing up, so an offset (x, y) from the anchor becomes
  // (y, -x) at 90 degrees. For the line hung from its top, x from -2 to 2 and y from -260 to 0
  // become x from -260 to 0 and y from -2 to 2; around (360, 640) that gives the box at (100,
  // 638), 260 wide and 4 high.
  const Case cases[] = {
      {"plain", {40, 40}, centre, {100, 100}, 0, 1, {80, 80, 40, 40}},
      {"turned 45 degrees", {40, 40}, centre, {100, 100}, 45, 1, {100 - h, 100 - h, 2 * h, 2 * h}},
      {"half size, turned back", {40, 40}, centre, {100, 100}, -45, 0.5f, {100 - q, 100 - q, h, h}},
      {"doubled", {40, 40}, centre, {100, 100}, 0, 2, {60, 60, 80, 80}},
      {"turned about its corner", {40, 40}, corner, {100, 100}, 90, 1, {100, 60, 40, 40}},
      {"three full turns", {40, 40}, corner, {100, 100}, 1080, 1, {100, 100, 40, 40}},
      {"a line from its top, 90", {4, 260}, top, {360, 640}, 90, 1, {100, 638, 260, 4}},
      {"a line from its top, 180", {4, 260}, top, {360, 640}, 180, 1, {358, 640, 4, 260}},
  };
  for (const Case& c : cases) {
    // The node gets no parent here, so the RefPtr is what keeps a reference to it during the case.
    engine::RefPtr<Node> n(Node::create());
    n->setContentSize(c.size);
    n->setAnchorPoint(c.anchor);
    n->setPosition(c.position);
    n->setRotation(c.rotation);
    n->setScale(c.scale);
    const Rect box = n->getBoundingBox();
    EXPECT_TRUE(near(box, c.box)) << c.name << ": expected " << str(c.box) << ", got " << str(box);
  }
}

TEST_F(GeometryTest, RectanglesThatOnlyTouchIntersect) {
  struct Case {
    Rect a, b;
    bool intersects;
  };
  // Shared edges and even a single shared corner, as at (10, 10), count as intersecting; a gap of
  // half a unit does not.
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, true},
      {{0, 0, 10, 10}, {2, 2, 3, 3}, true},
      {{0, 0, 10, 10}, {10, 0, 10, 10}, true},
      {{0, 0, 10, 10}, {0, -10, 10, 10}, true},
      {{0, 0, 10, 10}, {10, 10, 5, 5}, true},
      {{0, 0, 10, 10}, {10.5f, 0, 10, 10}, false},
      {{0, 0, 10, 10}, {0, 10.5f, 10, 10}, false},
      {{0, 0, 10, 10}, {-10.5f, -10.5f, 10, 10}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.intersectsRect(c.b), c.intersects) << str(c.a) << " and " << str(c.b);
    // Asked the other way round as well, since the answer must not depend on which rectangle is
    // the receiver.
    EXPECT_EQ(c.b.intersectsRect(c.a), c.intersects) << str(c.b) << " and " << str(c.a);
  }
}

// A ball hangs at the bottom of a 4 x 260 line anchored at its top (0.5, 1) on (360, 640); the
// line turns about that point, clockwise.
TEST_F(GeometryTest, PointsGoToWorldSpaceAndBackThroughATurnedAnchoredParent) {
  struct Case {
    float rotation;
    Vec2 layer_position;
    Vec2 world;  // where the bottom of the line, the ball's centre, lies
  };
  // The bottom of the line is (0, -260) from its anchor. At 90 degrees clockwise that becomes
  // (-260, 0), so the point is (100, 640); a layer moved by (0, -100) lowers it to (100, 540). 270
  // and -90 must agree, as must 90 and 450. At 45 degrees both coordinates drop by about 183.85.
  const Case cases[] = {
      {0, {0, 0}, {360, 380}},
      {90, {0, 0}, {100, 640}},
      {180, {0, 0}, {360, 900}},
      {270, {0, 0}, {620, 640}},
      {-90, {0, 0}, {620, 640}},
      {450, {0, 0}, {100, 640}},
      {90, {0, -100}, {100, 540}},
      {45, {0, 0}, {360 - 260 / std::sqrt(2.0f), 640 - 260 / std::sqrt(2.0f)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("rotation " + std::to_string(c.rotation) + ", layer at " + str(c.layer_position));
    // The previous case's scene is still running, while runNewScene starts its scene as the first
    // one.
    engine::Director::instance().reset();
    engine::Scene* scene = runNewScene();
    engine::Layer* layer = engine::Layer::create();
    layer->setPosition(c.layer_position);
    scene->addChild(layer);
    Node* line = Node::create();
    line->setContentSize({4, 260});
    line->setAnchorPoint({0.5f, 1});
    line->setPosition(360, 640);
    line->setRotation(c.rotation);
    layer->addChild(line);
    Node* ball = Node::create();
    ball->setContentSize({40, 40});
    // The middle of the line's bottom edge, in the line's own space. No anchor is set on the ball,
    // so the checks below also depend on a node's default anchor being its centre.
    ball->setPosition(2, 0);
    line->addChild(ball);

    // The same world point is reached by two routes: through the line and its layer, and through
    // the ball's own transform on top of those. A fault in composing parents or in applying the
    // anchor would make them differ.
    const Vec2 from_line = line->convertToWorldSpace({2, 0});
    const Vec2 from_ball = ball->convertToWorldSpace({20, 20});
    EXPECT_TRUE(near(from_line, c.world))
        << "line bottom: expected " << str(c.world) << ", got " << str(from_line);
    EXPECT_TRUE(near(from_ball, c.world))
        << "ball centre: expected " << str(c.world) << ", got " << str(from_ball);
    // The inverse starts from the expected world point, not from the computed one, so an error in
    // the forward direction cannot cancel itself out here.
    const Vec2 back_line = line->convertToNodeSpace(c.world);
    const Vec2 back_ball = ball->convertToNodeSpace(c.world);
    EXPECT_TRUE(near(back_line, {2, 0})) << "back into the line: got " << str(back_line);
    EXPECT_TRUE(near(back_ball, {20, 20})) << "back into the ball: got " << str(back_ball);
  }
}

TEST_F(GeometryTest, NoBorderFillsTheScreenAndCropsTheOverflowEqually) {
  struct Case {
    Size frame;
    float scale;
    Size visible;
    Vec2 origin;
  };
  // The scale is the larger of width / 720 and height / 1280, so no part of the screen stays
  // empty. For 1080 x 2340 these are 1.5 and 1.828125; the larger leaves 1080 / 1.828125 = 590.77
  // units visible across, and the origin is half the cropped rest, (720 - 590.77) / 2 = 64.62. For
  // 800 x 1280 the width decides instead, and 64 units go at the top and at the bottom.
  const Case cases[] = {
      {{1080, 2340}, 1.828125f, {590.7692f, 1280}, {64.6154f, 0}},
      {{720, 1280}, 1, {720, 1280}, {0, 0}},
      {{1440, 2560}, 2, {720, 1280}, {0, 0}},
      {{1920, 1080}, 1920.0f / 720, {720, 405}, {0, 437.5f}},
      {{800, 1280}, 800.0f / 720, {720, 1152}, {0, 64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("screen " + std::to_string(int(c.frame.width)) + " x " +
                 std::to_string(int(c.frame.height)));
    auto view = engine::GLView::create("test");
    view->setFrameSize(c.frame.width, c.frame.height);
    view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::kNoBorder);
    EXPECT_NEAR(view->getScale(), c.scale, 1e-5);
    EXPECT_NEAR(view->getVisibleSize().width, c.visible.width, 1e-2);
    EXPECT_NEAR(view->getVisibleSize().height, c.visible.height, 1e-2);
    EXPECT_NEAR(view->getVisibleOrigin().x, c.origin.x, 1e-2);
    EXPECT_NEAR(view->getVisibleOrigin().y, c.origin.y, 1e-2);

    // The screen's centre is the design centre; its top-left corner is the visible area's.
    EXPECT_TRUE(
        near(view->screenToDesign({c.frame.width / 2, c.frame.height / 2}), {360, 640}, 1e-2f));
    // Screen y grows downwards and design y upwards, so screen (0, 0) maps to the top of the
    // visible area: (0, 64 + 1152) = (0, 1216) for the 800 x 1280 screen.
    EXPECT_TRUE(
        near(view->screenToDesign({0, 0}), {c.origin.x, c.origin.y + c.visible.height}, 1e-2f));
    // Two opposite corners, an arbitrary inner point and one just inside an edge go to design
    // space and back. The tolerance is in screen pixels, so half a pixel of rounding is accepted.
    for (const Vec2 screen : {Vec2{0, 0}, Vec2{c.frame.width, c.frame.height}, Vec2{123, 457},
                              Vec2{c.frame.width - 1, 1}}) {
      const Vec2 design = view->screenToDesign(screen);
      const Vec2 again = view->designToScreen(design);
      EXPECT_TRUE(near(again, screen, 0.5f)) << "screen " << str(screen) << " -> design "
                                             << str(design) << " -> screen " << str(again);
    }

    // The view is moved from here, so every check made on it directly has to come before this
    // line.
    engine::Director::instance().setOpenGLView(std::move(view));
    EXPECT_NEAR(engine::Director::instance().getVisibleSize().width, c.visible.width, 1e-2);
    EXPECT_NEAR(engine::Director::instance().getVisibleOrigin().y, c.origin.y, 1e-2);
    // The window size remains the whole design resolution even when part of it is cropped; the
    // visible size and origin describe what can be seen.
    EXPECT_EQ(engine::Director::instance().getWinSize(), (Size{720, 1280}));
  }
}

// The engine knows no screen size of its own: a view the host gave no frame shows its design
// resolution one pixel per unit (a headless run), a view with no design resolution shows its
// frame, and with no view at all the director has no design size.
TEST_F(GeometryTest, AViewWithoutAFrameOrADesignTakesTheOther) {
  // The set-up's reset leaves the director without a view, which this check needs, so it must run
  // before a view is installed below.
  EXPECT_EQ(engine::Director::instance().getWinSize(), (Size{0, 0}));

  auto headless = engine::GLView::create("test");
  headless->setDesignResolutionSize(600, 1000, engine::ResolutionPolicy::kNoBorder);
  EXPECT_EQ(headless->getFrameSize(), (Size{600, 1000}));
  EXPECT_EQ(headless->getScale(), 1.0f);
  EXPECT_EQ(headless->getVisibleSize(), (Size{600, 1000}));
  EXPECT_EQ(headless->getVisibleOrigin(), (Vec2{0, 0}));

  auto plain = engine::GLView::create("test");
  // The reverse case: a frame without a design resolution.
  plain->setFrameSize(800, 600);
  EXPECT_EQ(plain->getDesignResolutionSize(), (Size{800, 600}));
  EXPECT_EQ(plain->getScale(), 1.0f);
  // A frame given later wins over the design resolution it stood in for.
  headless->setFrameSize(1200, 3000);
  // The scale is now the larger of 1200 / 600 = 2 and 3000 / 1000 = 3, which leaves 1200 / 3 = 400
  // units visible across and the full 1000 in height.
  EXPECT_EQ(headless->getFrameSize(), (Size{1200, 3000}));
  EXPECT_EQ(headless->getScale(), 3.0f);
  EXPECT_EQ(headless->getVisibleSize(), (Size{400, 1000}));

  engine::Director::instance().setOpenGLView(std::move(headless));
  // Still the design width of 600, although 400 units of it are visible.
  EXPECT_EQ(engine::Director::instance().getWinSize(), (Size{600, 1000}));
}

}  // namespace
}  // namespace enginetest
