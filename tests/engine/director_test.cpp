// The director's frame and its scene changes: the order of one frame, several replacements in
// one frame, transitions (who steps and who gets input while one runs), and the creation pair of
// screens with its refusals of a layer that could not be built.
#include "engine/director/director.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/actions/action.h"
#include "engine/core/resources.h"
#include "engine/core/screen.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/platform/platform.h"
#include "engine/settings/settings.h"
#include "tests/engine/engine_fixture.h"

namespace enginetest {
namespace {

using engine::CallFunc;
using engine::Director;
using engine::EventListenerKeyboard;
using engine::EventListenerTouchOneByOne;
using engine::InputEvent;
using engine::Node;
using engine::RepeatForever;
using engine::Scene;
using engine::Transition;

class DirectorTest : public EngineTest {};

// A scene holding one probe of that name.
Scene* sceneWithProbe(const std::string& name, Probe** probe = nullptr) {
  Scene* scene = Scene::create();
  Probe* p = Probe::create(name);
  scene->addChild(p);
  if (probe) *probe = p;
  return scene;
}

void recordTouches(Node* node, const std::string& what) {
  auto listener = EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [what](engine::Touch*, engine::Event*) {
    trace().push_back(what);
    return false;
  };
  node->addEventListener(std::move(listener));
}

void recordKeys(Node* node, const std::string& what) {
  auto listener = EventListenerKeyboard::create();
  listener->onKeyReleased = [what](int, engine::Event*) { trace().push_back(what); };
  node->addEventListener(std::move(listener));
}

// An object that only the autorelease pool holds, to see when the pool is drained.
class PoolMarker : public engine::Ref {
 public:
  ~PoolMarker() override { trace().push_back("pool"); }
};

// A probe whose update runs a closure, to act in the middle of the update pass.
class Hook : public Probe {
 public:
  static Hook* create(const std::string& name, std::function<void()> fn) {
    auto* h = new Hook(name, std::move(fn));
    h->autorelease();
    return h;
  }
  void update(float dt) override {
    Probe::update(dt);
    if (fn_) std::exchange(fn_, nullptr)();
  }

 private:
  Hook(const std::string& name, std::function<void()> fn) : Probe(name), fn_(std::move(fn)) {}
  std::function<void()> fn_;
};

// --- one frame ---------------------------------------------------------------------------------

TEST_F(DirectorTest, OneFrameRunsInputActionsUpdatesSceneSwapDrawingAndPoolInThatOrder) {
  Scene* a = Scene::create();
  Director::instance().runWithScene(a);
  recordTouches(a, "input");
  Probe* first = Probe::create("u1");
  Probe* second = Probe::create("u2");
  Hook* swapper = Hook::create("u3", [] {
    Director::instance().replaceScene(sceneWithProbe("B"));
    (new PoolMarker)->autorelease();
  });
  // Added in one order, scheduled in another: updates follow the order scheduled.
  a->addChild(first);
  a->addChild(second);
  a->addChild(swapper);
  second->scheduleUpdate();
  first->scheduleUpdate();
  swapper->scheduleUpdate();
  first->runAction(RepeatForever::create(CallFunc::create([] { trace().push_back("action"); })));
  Director::instance().drawHook = [] { trace().push_back("draw"); };
  trace().clear();

  frames(1, tapAt(10, 10));
  EXPECT_EQ(traceLine(), "input action update:u2 update:u1 update:u3 enter:B draw pool");
}

TEST_F(DirectorTest, TheLastReplacementOfAFrameWinsAndTheOthersAreReleasedUnrun) {
  runNewScene();
  std::vector<std::string> requested;
  Director::instance().onSceneRequested = [&requested](Scene*, const Transition& t) {
    requested.push_back(std::string(t.name()));
  };
  Scene* c = nullptr;
  Director::instance().getRunningScene()->runAction(CallFunc::create([&c] {
    Director::instance().replaceScene(sceneWithProbe("B"), Transition::fade(1));
    Director::instance().replaceScene(sceneWithProbe("B2"));
    c = sceneWithProbe("C");
    Director::instance().replaceScene(c, Transition::fade(0));
  }));
  frames(1);
  EXPECT_EQ(traceLine(), "enter:C freed:B freed:B2")
      << "B and B2 must be released at the end of the frame without ever entering";
  EXPECT_EQ(requested, (std::vector<std::string>{"fade", "none", "fade"}));
  frames(1);
  EXPECT_EQ(Director::instance().getRunningScene(), c);
  EXPECT_FALSE(Director::instance().isInTransition());
}

// --- transitions -------------------------------------------------------------------------------

// The incoming scene steps from the frame after the request, the outgoing one until the
// transition has lasted its seconds; no touch or key is delivered in between, and the outgoing
// scene is released when it ends.
TEST_F(DirectorTest, TransitionsStepBothScenesAndHoldInputUntilTheyEnd) {
  struct Case {
    Transition transition;
    int outgoing_frames;  // frames the outgoing scene steps after the request's frame
  };
  const Case cases[] = {
      {Transition::none(), 0},          // swaps at the start of the next frame
      {Transition::fade(0), 0},         // the same
      {Transition::fade(1), 60},        // a second of 1/60 s frames
      {Transition::jumpZoom(0.5), 30},  // half a second
      {Transition::fade(0.25), 15},     // a quarter
  };
  constexpr int kRequestFrame = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.transition.name()) + " " + std::to_string(c.transition.seconds) +
                 " s");
    Director::instance().reset();
    trace().clear();
    int a_actions = 0, b_actions = 0;
    Probe* a_probe = nullptr;
    Probe* b_probe = nullptr;
    Scene* a = sceneWithProbe("A", &a_probe);
    Scene* b = sceneWithProbe("B", &b_probe);
    engine::RefPtr<Scene> hold_b(b);
    struct Side {
      Probe* probe;
      int* actions;
      const char* name;
    };
    for (const Side& side : {Side{a_probe, &a_actions, "A"}, Side{b_probe, &b_actions, "B"}}) {
      side.probe->scheduleUpdate();
      int* count = side.actions;
      side.probe->runAction(RepeatForever::create(CallFunc::create([count] { ++*count; })));
      recordTouches(side.probe, std::string("touch:") + side.name);
      recordKeys(side.probe, std::string("key:") + side.name);
    }
    const Transition transition = c.transition;
    a_probe->runAction(engine::Sequence::create(
        {engine::DelayTime::create(2.5 / 60),
         CallFunc::create([b, transition] { Director::instance().replaceScene(b, transition); })}));
    Director::instance().runWithScene(a);
    frames(kRequestFrame);
    ASSERT_EQ(a_actions, kRequestFrame);
    EXPECT_EQ(b_actions, 0) << "the incoming scene stepped in the request's frame";
    EXPECT_TRUE(Director::instance().isInTransition());

    std::vector<InputEvent> input = tapAt(360, 640);
    input.push_back(InputEvent::keyReleased(engine::kKeyBack));
    for (int k = 1; k <= c.outgoing_frames; ++k) {
      trace().clear();
      frames(1, input);
      ASSERT_EQ(a_actions, kRequestFrame + k)
          << "outgoing scene, frame " << k << " of the transition";
      ASSERT_EQ(b_actions, k) << "incoming scene, frame " << k << " of the transition";
      ASSERT_EQ(a_probe->updates(), kRequestFrame + k);
      ASSERT_EQ(b_probe->updates(), k);
      EXPECT_EQ(Director::instance().getRunningScene(), a) << "frame " << k;
      EXPECT_TRUE(Director::instance().isInTransition()) << "frame " << k;
      EXPECT_EQ(traceLine(), "update:A update:B") << "input was delivered in frame " << k;
    }
    trace().clear();
    frames(1, input);
    EXPECT_FALSE(Director::instance().isInTransition());
    EXPECT_EQ(Director::instance().getRunningScene(), b);
    EXPECT_EQ(a_actions, kRequestFrame + c.outgoing_frames)
        << "the outgoing scene stepped once too often";
    EXPECT_EQ(b_actions, c.outgoing_frames + 1);
    EXPECT_EQ(traceLine(), "exit:A freed:A touch:B key:B update:B");
  }
}

// --- the creation pair -------------------------------------------------------------------------

// A layer that builds a child and then fails.
class FailingScreen : public engine::Screen<FailingScreen> {
 public:
  bool init() override {
    if (!Layer::init()) return false;
    addChild(Probe::create("child of a failed screen"));
    return false;
  }
  std::string_view typeName() const override { return "FailingScreen"; }
};

// A screen whose own constructor sets one member and leaves the others alone. Small on purpose:
// an optimiser is most eager to drop the fill of a small object before its constructor.
class PlainScreen : public engine::Screen<PlainScreen> {
 public:
  PlainScreen() { set_by_constructor = 7; }
  std::string_view typeName() const override { return "PlainScreen"; }
  int set_by_constructor;
  int counter;
  Node* pointer;
  bool flag;
};

TEST_F(DirectorTest, AScreenWhoseInitFailsGivesNullAndLeaksNothing) {
  Scene* running = runNewScene();
  frames(1);
  const long nodes_before = Node::liveCount();

  EXPECT_EQ(FailingScreen::create(), nullptr);
  EXPECT_EQ(FailingScreen::createScene(), nullptr);
  ASSERT_EQ(log_.size(), 1u) << "createScene should log one line";
  Director::instance().replaceScene(FailingScreen::createScene(), Transition::fade(1));
  EXPECT_EQ(log_.size(), 3u) << "a second createScene line and the refusal";
  frames(2);
  EXPECT_EQ(Director::instance().getRunningScene(), running);
  EXPECT_FALSE(Director::instance().isInTransition());
  EXPECT_EQ(Node::liveCount(), nodes_before) << "the failed screens or their children leaked";

  Scene* good = PlainScreen::createScene();
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->contentName(), "PlainScreen");
}

// Stops the compiler from dropping the fill below as a dead store.
void escape(void* p) { asm volatile("" : : "g"(p) : "memory"); }

TEST_F(DirectorTest, MembersAScreenLeavesAloneStartZeroFilled) {
  // Dirty a block of the screen's size: the allocator hands it out again for the screen, so a
  // lost fill shows as stale bytes (a sanitizer build holds freed blocks back instead).
  void* dirty = ::operator new(sizeof(PlainScreen));
  std::memset(dirty, 0xA5, sizeof(PlainScreen));
  escape(dirty);
  ::operator delete(dirty);

  PlainScreen* s = PlainScreen::create();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->set_by_constructor, 7);
  EXPECT_EQ(s->counter, 0) << "stale bytes 0x" << std::hex << s->counter;
  EXPECT_EQ(s->pointer, nullptr);
  EXPECT_FALSE(s->flag);
}

// What one test leaves in the process, the next must not see.
TEST_F(DirectorTest, ResettingTheProcessStateLeavesNothingOfTheLastTestBehind) {
  class App : public engine::Application {
   public:
    explicit App(bool* gone) : gone_(gone) {}
    ~App() override { *gone_ = true; }
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

   private:
    bool* gone_;
  };
  bool app_gone = false;
  new App(&app_gone);
  runNewScene();
  frames(3);
  Director::instance().setAnimationInterval(1.0 / 30);
  engine::UserDefault::getInstance().setIntegerForKey("HighScore", 7);
  engine::platform::setUrlOpener([](const std::string&) { return true; });
  std::vector<std::string> sunk;
  engine::setLogSink([&](const std::string& line) { sunk.push_back(line); });
  engine::GLView::setDefaultFrameSize({100, 200});
  engine::GLContextAttrs attrs;
  attrs.red = 5;
  engine::GLView::setGLContextAttrs(attrs);

  engine::resetProcessState();

  EXPECT_TRUE(app_gone);
  EXPECT_EQ(engine::Application::getInstance(), nullptr);
  EXPECT_EQ(Director::instance().getRunningScene(), nullptr);
  EXPECT_EQ(Director::instance().getFrameCount(), 0);
  EXPECT_EQ(Director::instance().getAnimationInterval(), 1.0 / 60);
  EXPECT_EQ(engine::UserDefault::getInstance().getIntegerForKey("HighScore", -1), -1);
  EXPECT_EQ(engine::UserDefault::getInstance().path(), "");
  EXPECT_FALSE(engine::platform::openURL("https://example.org/"));
  engine::log("to standard error, not to the old sink");
  EXPECT_TRUE(sunk.empty());
  // No default frame is left: a new view's frame is its design at one pixel a unit.
  const auto view = engine::GLView::create("t");
  view->setDesignResolutionSize(300, 400, engine::ResolutionPolicy::kNoBorder);
  EXPECT_EQ(view->getFrameSize(), engine::Size(300, 400));
  EXPECT_EQ(engine::GLView::getGLContextAttrs().red, 8);
  EXPECT_EQ(engine::resources(), nullptr);
  EXPECT_EQ(engine::assetDirectory(), "");
}

}  // namespace
}  // namespace enginetest
