// The test world itself: what its look-ups find and in which order, when queued input arrives,
// and what it records of scene requests and the log.
#include "harness/harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ads.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"

namespace {

using engine::Node;

// A layer with a class name of its own, as every screen has.
class Board : public engine::Layer {
 public:
  static Board* create() {
    auto* b = new Board();
    b->init();
    b->autorelease();
    return b;
  }
  // World's request record takes its scene name from here by way of contentName(), which is why
  // the second test expects "Board".
  std::string_view typeName() const override { return "Board"; }
};

engine::Scene* sceneWith(engine::Layer* layer) {
  engine::Scene* scene = engine::Scene::create();
  scene->addChild(layer);
  return scene;
}

template <typename T>
T* added(Node* parent, T* child, int z = 0) {
  // EXPECT rather than ASSERT, because gtest's fatal checks return without a value and so compile
  // only in void functions.
  EXPECT_NE(child, nullptr) << "a fixture node could not be made";
  parent->addChild(child, z);
  return child;
}

TEST(WorldTest, LooksUpSpritesButtonsAndLabelsInTreeOrder) {
  harness::World world;
  Board* board = Board::create();
  world.run(sceneWith(board));
  // Z-orders differ from the order added: tree order follows the order added.
  auto* a = added(board, engine::Sprite::create("ball.png"), 5);
  auto* b = added(board, engine::Button::create("ball.png"), 0);
  auto* line = added(board, engine::Sprite::create("line.png"), 1);
  // A z-order of -1 would sort this ball ahead of its parent if z counted; the walk still reaches
  // it after the line.
  auto* d = added<Node>(line, engine::Sprite::create("ball.png"), -1);
  auto* e = added(board, engine::Sprite::create("line.png"));
  // From here this sprite must be found as a ball and no longer as a line.
  ASSERT_TRUE(e->setTexture("ball.png"));
  auto* first = added(board, engine::Label::createWithTTF("1", "DejaVuSans.ttf", 20), 3);
  auto* second = added(line, engine::Label::createWithTTF("2", "DejaVuSans.ttf", 20));

  // The board's children were added as a, b, line, e, first, and the walk goes down into line
  // before it moves on to e, so d comes third.
  EXPECT_EQ(world.findByImage("ball.png"), (std::vector<Node*>{a, b, d, e}));
  EXPECT_EQ(world.findByImage("line.png"), (std::vector<Node*>{line}));
  EXPECT_TRUE(world.findByImage("back.png").empty());
  EXPECT_EQ(world.labels(), (std::vector<engine::Label*>{second, first}))
      << "the line's label comes first";
  // The streamed front() is evaluated only when the check fails, that is, when there is at least
  // one line to read.
  EXPECT_TRUE(world.logLines().empty()) << world.logLines().front();
}

TEST(WorldTest, DeliversQueuedInputOnceAndRecordsRequestsAndLog) {
  harness::World world;
  std::vector<std::string> got;
  // Inside a handler the frame count still holds the finished frames, so the frame in progress is
  // one more: after one step() the next frame reads as 2.
  auto frame = [] { return std::to_string(engine::Director::instance().getFrameCount() + 1); };
  Board* board = Board::create();
  auto touches = engine::EventListenerTouchOneByOne::create();
  touches->onTouchBegan = [&](engine::Touch* t, engine::Event*) {
    got.push_back("began@" + frame() + ":" + std::to_string(int(t->getLocation().x)));
    return true;
  };
  touches->onTouchEnded = [&](engine::Touch*, engine::Event*) {
    got.push_back("ended@" + frame());
  };
  board->addEventListener(std::move(touches));
  auto keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [&](int code, engine::Event*) {
    got.push_back("key@" + frame() + ":" + std::to_string(code));
  };
  board->addEventListener(std::move(keys));
  world.run(sceneWith(board));

  world.step();
  world.tap(123, 456);
  world.key(engine::kKeyBack);
  // Three frames run, but only the first may deliver the tap and the key; a second delivery would
  // add entries marked 3 or 4 to the list below.
  world.step(3);
  EXPECT_EQ(got, (std::vector<std::string>{"began@2:123", "ended@2", "key@2:6"}));
  world.seconds(0.5);
  // 1 frame, then 3, then 30 for the half second make 34.
  EXPECT_EQ(engine::Director::instance().getFrameCount(), 34);

  engine::log("a line %d", 1);
  // No frame is stepped between this call and the checks, so the request has to be recorded at the
  // call itself and not when the transition begins or ends.
  engine::Director::instance().replaceScene(sceneWith(Board::create()),
                                            engine::Transition::fade(1));
  // ASSERT stops the test here, since the checks below index the second entry.
  ASSERT_EQ(world.sceneRequests().size(), 2u);
  EXPECT_EQ(world.sceneRequests()[0].scene, "Board");
  EXPECT_EQ(world.sceneRequests()[0].transition, "none");
  // run() came before the first step, so game time was still 0.
  EXPECT_EQ(world.sceneRequests()[0].time, 0);
  EXPECT_EQ(world.sceneRequests()[1].transition, "fade");
  EXPECT_EQ(world.sceneRequests()[1].seconds, 1);
  EXPECT_NEAR(world.sceneRequests()[1].time, 34.0 / 60, 1e-9);
  EXPECT_EQ(world.logLines(), (std::vector<std::string>{"a line 1"}));

  EXPECT_EQ(world.banner(), nullptr);
  {
    // The inner scope ends the banner's life before the last check, which shows that a destroyed
    // view leaves the live list.
    ads::BannerView banner;
    EXPECT_EQ(world.banner(), &banner);
  }
  EXPECT_EQ(world.banner(), nullptr);

  // The same World object goes on after 34 frames, two requests and a log line; each must be gone
  // for the next case to start clean.
  world.reset();
  EXPECT_TRUE(world.sceneRequests().empty());
  EXPECT_TRUE(world.logLines().empty());
  EXPECT_EQ(world.scene(), nullptr);
  EXPECT_EQ(engine::Director::instance().getFrameCount(), 0);
}

}  // namespace
