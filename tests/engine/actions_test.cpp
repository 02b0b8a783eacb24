// Timed actions driven through the director's frame loop or stepped by hand: time carried across
// item and pass boundaries over a long run, zero-length items in a row, one object standing at
// several places, the stacking rules of each action, and stopping or removing a node from inside
// its own running sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/action.h"
#include "engine/director/director.h"
#include "tests/engine/engine_fixture.h"

namespace enginetest {
namespace {

using engine::Action;
using engine::CallFunc;
using engine::DelayTime;
using engine::Director;
using engine::MoveBy;
using engine::Node;
using engine::RefPtr;
using engine::RemoveSelf;
using engine::RepeatForever;
using engine::RotateBy;
using engine::ScaleBy;
using engine::Sequence;
using engine::Vec2;

constexpr double kFrame = 1.0 / 60.0;

// The 1-based number of the frame being stepped now.
long currentFrame() { return Director::instance().getFrameCount() + 1; }

CallFunc* record(const std::string& what) {
  return CallFunc::create([what] { trace().push_back(what); });
}

// A node of the running scene.
Node* nodeOnNewScene() {
  Node* node = Node::create();
  runNewScene();
  Director::instance().getRunningScene()->addChild(node);
  return node;
}

class ActionsTest : public EngineTest {};

// --- time carried over a long run ------------------------------------------------------------

// Each pass of a repeated script starts with a call-function; pass N must land on the frame that
// steps across N times the script's length (or the next one when N x length is exactly a frame
// end), for every pass of ten minutes, so a lost or doubled bit of time per pass shows.
TEST_F(ActionsTest, RepeatForeverStartsEveryPassWithinOneFrameOfItsTimeForTenMinutes) {
  struct Case {
    const char* name;
    std::vector<double> delays;  // the script after its first call-function
  };
  const Case cases[] = {
      {"one 2 s delay", {2.0}},
      {"2 s split across items", {0.75, 0.0, 1.25}},
      {"1.005 s, not a whole number of frames", {1.005}},
      {"0.01 s, shorter than a frame", {0.01}},
  };
  constexpr long kFrames = 10 * 60 * 60 + 1;  // ten minutes and one frame
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Director::instance().reset();
    double length = 0;
    std::vector<long> landed;  // frame on which each pass's first call-function ran
    std::vector<Action*> script{CallFunc::create([&landed] { landed.push_back(currentFrame()); })};
    for (double d : c.delays) {
      script.push_back(DelayTime::create(d));
      length += d;
    }
    nodeOnNewScene()->runAction(RepeatForever::create(Sequence::create(script)));
    frames(kFrames);

    const auto expected_passes = static_cast<std::size_t>(std::floor(600.0 / length + 1e-9)) + 1;
    EXPECT_GE(landed.size(), expected_passes) << "passes started by 600 s, pass length " << length;
    for (std::size_t n = 0; n < landed.size(); ++n) {
      const double start = static_cast<double>(n) * length;
      const double frame_end = static_cast<double>(landed[n]) * kFrame;
      if (frame_end < start - 1e-9 || frame_end > start + kFrame + 1e-9) {
        ADD_FAILURE() << "pass " << n << " should start at " << start << " s (frame "
                      << std::ceil(start / kFrame - 1e-9) << " or the next) but started on frame "
                      << landed[n] << ", which ends at " << frame_end << " s";
        break;
      }
    }
  }
}

// A step longer than several items runs them all, in order, and ends each exactly: positions
// after each step show no item skipped or cut short, and the last step returns what is left.
TEST_F(ActionsTest, ALargeStepCrossesSeveralItemsWithoutSkippingOne) {
  struct Case {
    std::vector<double> steps;
    std::vector<std::string> traces;  // the trace after each step
    std::vector<Vec2> positions;      // the position after each step
    double leftover;                  // what the last step returned
  };
  const Case cases[] = {
      {{2.5}, {"a b c d"}, {{10, 10}}, 0.0},
      {{10.0}, {"a b c d"}, {{10, 10}}, 7.5},
      {{1.2, 1.2, 1.2}, {"a b", "a b c", "a b c d"}, {{10, 0}, {10, 9}, {10, 10}}, 1.1},
      {{0.25, 2.0}, {"a", "a b c"}, {{2.5, 0}, {10, 7.5}}, 0.0},
  };
  for (const Case& c : cases) {
    std::string steps;
    for (double s : c.steps) steps += std::to_string(s) + " ";
    SCOPED_TRACE("steps " + steps);
    Director::instance().reset();
    trace().clear();
    RefPtr<Node> node(Node::create());
    RefPtr<Action> seq(Sequence::create({record("a"), MoveBy::create(1, {10, 0}), record("b"),
                                         DelayTime::create(0.5), record("c"),
                                         MoveBy::create(1, {0, 10}), record("d")}));
    seq->startWithTarget(node.get());
    double left = 0;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      left = seq->step(c.steps[i]);
      EXPECT_EQ(traceLine(), c.traces[i]) << "after step " << i;
      EXPECT_NEAR(node->getPosition().x, c.positions[i].x, 1e-4) << "after step " << i;
      EXPECT_NEAR(node->getPosition().y, c.positions[i].y, 1e-4) << "after step " << i;
    }
    EXPECT_NEAR(left, c.leftover, 1e-9);
    EXPECT_EQ(seq->isDone(), c.traces.back() == "a b c d");
  }
}

// The same through the director with a long frame interval: a repeat of a 1 s script runs one
// pass per second of each 2.25 s frame.
TEST_F(ActionsTest, ALongFrameIntervalRunsEveryPassThatFallsWithinIt) {
  Director::instance().setAnimationInterval(2.25);
  int calls = 0;
  nodeOnNewScene()->runAction(RepeatForever::create(
      Sequence::create({CallFunc::create([&calls] { ++calls; }), DelayTime::create(1)})));
  const int expected_total[] = {3, 5, 7};  // passes at 0 1 2 | 3 4 | 5 6
  for (int total : expected_total) {
    frames(1);
    EXPECT_EQ(calls, total) << "after frame " << Director::instance().getFrameCount();
  }
}

// --- zero-length items and shared objects ----------------------------------------------------

TEST_F(ActionsTest, ZeroLengthItemsInARowRunInOneStepInOrder) {
  Node* node = nodeOnNewScene();
  node->runAction(Sequence::create({
      DelayTime::create(0),
      record("a"),
      MoveBy::create(0, {5, 0}),
      CallFunc::create(
          [node] { trace().push_back("b@x=" + std::to_string(int(node->getPosition().x))); }),
      DelayTime::create(0),
      ScaleBy::create(0, 2),
      CallFunc::create(
          [node] { trace().push_back("c@scale=" + std::to_string(int(node->getScale()))); }),
      DelayTime::create(1),
      record("d"),
  }));
  frames(1);
  EXPECT_EQ(traceLine(), "a b@x=5 c@scale=2") << "after frame 1";
  // They took no time: the 1 s delay started with frame 1 and ends with frame 60.
  frames(58);
  EXPECT_EQ(traceLine(), "a b@x=5 c@scale=2") << "after frame 59";
  frames(1);
  EXPECT_EQ(traceLine(), "a b@x=5 c@scale=2 d") << "after frame 60";
}

// One action object at several places of a sequence restarts each time it is reached, also when
// a single step ends one use and begins the next.
TEST_F(ActionsTest, OneObjectStandingAtSeveralPlacesRestartsEachTime) {
  struct Case {
    const char* name;
    std::function<Action*()> make;
    std::function<float(Node*)> read;
    std::vector<std::pair<double, float>> checks;  // (seconds since start, expected value)
  };
  const auto x = [](Node* n) { return n->getPosition().x; };
  const auto rotation = [](Node* n) { return n->getRotation(); };
  const Case cases[] = {
      {"move-by three times",
       [] {
         Action* m = MoveBy::create(1, {10, 0});
         return Sequence::create({m, m, m});
       },
       x,
       {{0.5, 5}, {1.5, 15}, {3, 30}, {4, 30}}},
      {"rotate-by of a full turn twice",
       [] {
         Action* r = RotateBy::create(1, 360);
         return Sequence::create({r, r});
       },
       rotation,
       {{0.5, 180}, {1.5, 540}, {2, 720}, {3, 720}}},
      {"rotate-by twice around a delay",
       [] {
         Action* r = RotateBy::create(0.5, 90);
         return Sequence::create({r, DelayTime::create(0.5), r});
       },
       rotation,
       {{0.5, 90}, {1.0, 90}, {1.25, 135}, {1.5, 180}}},
      {"call-function three times, twice in a row",
       [] {
         Action* c = CallFunc::create([] { trace().push_back("c"); });
         return Sequence::create({c, DelayTime::create(0.5), c, c});
       },
       [](Node*) { return static_cast<float>(trace().size()); },
       {{1.0 / 60, 1}, {0.5, 3}, {1, 3}}},
  };
  for (const Case& c : cases) {
    for (const double step : {kFrame, 0.75}) {
      SCOPED_TRACE(std::string(c.name) + ", steps of " + std::to_string(step) + " s");
      trace().clear();
      RefPtr<Node> node(Node::create());
      RefPtr<Action> action(c.make());
      action->startWithTarget(node.get());
      double t = 0;
      for (const auto& [at, expected] : c.checks) {
        // A step that would pass the checkpoint is cut to it, so the checkpoint is exact.
        while (t < at - 1e-9) {
          const double dt = std::min(step, at - t);
          action->step(dt);
          t += dt;
        }
        EXPECT_NEAR(c.read(node.get()), expected, 1e-3) << "at " << at << " s";
      }
    }
  }
}

// --- what each action does to its node ---------------------------------------------------------

TEST_F(ActionsTest, RotateMoveAndScaleFollowTheirStackingRules) {
  struct Pose {
    Vec2 position;
    float rotation;
    float scale;
  };
  struct Check {
    int frame;
    Pose pose;
  };
  struct Case {
    const char* name;
    Pose start;
    std::function<void(Node*)> run;
    std::vector<Check> checks;
  };
  const Case cases[] = {
      {"rotate-by keeps counting past a full turn",
       {{0, 0}, 0, 1},
       [](Node* n) { n->runAction(RepeatForever::create(RotateBy::create(1, 360))); },
       {{30, {{0, 0}, 180, 1}}, {90, {{0, 0}, 540, 1}}, {180, {{0, 0}, 1080, 1}}}},
      {"rotate-by adds to its start angle",
       {{0, 0}, 30, 1},
       [](Node* n) { n->runAction(RotateBy::create(2, 90)); },
       {{60, {{0, 0}, 75, 1}}, {120, {{0, 0}, 120, 1}}, {180, {{0, 0}, 120, 1}}}},
      {"of two rotate-bys the one stepped later wins",
       {{0, 0}, 0, 1},
       [](Node* n) {
         n->runAction(RotateBy::create(1, 90));
         n->runAction(RotateBy::create(1, -90));
       },
       {{1, {{0, 0}, -1.5f, 1}}, {30, {{0, 0}, -45, 1}}, {60, {{0, 0}, -90, 1}}}},
      {"a reversed rotate-by turns back",
       {{0, 0}, 10, 1},
       [](Node* n) {
         Action* r = RotateBy::create(1, 720);
         n->runAction(Sequence::create({r, r->reverse()}));
       },
       {{60, {{0, 0}, 730, 1}}, {120, {{0, 0}, 10, 1}}}},
      {"two move-bys at once add up",
       {{100, 100}, 0, 1},
       [](Node* n) {
         n->runAction(MoveBy::create(1, {10, 0}));
         n->runAction(MoveBy::create(1, {0, 20}));
       },
       {{30, {{105, 110}, 0, 1}}, {60, {{110, 120}, 0, 1}}, {90, {{110, 120}, 0, 1}}}},
      {"move-bys of different lengths add up",
       {{0, 0}, 0, 1},
       [](Node* n) {
         n->runAction(MoveBy::create(1, {30, 0}));
         n->runAction(MoveBy::create(2, {30, 0}));
       },
       {{60, {{45, 0}, 0, 1}}, {120, {{60, 0}, 0, 1}}}},
      {"a reversed move-by moves back",
       {{100, 100}, 0, 1},
       [](Node* n) {
         Action* m = MoveBy::create(1, {10, -20});
         n->runAction(Sequence::create({m, m->reverse()}));
       },
       {{60, {{110, 80}, 0, 1}}, {90, {{105, 90}, 0, 1}}, {120, {{100, 100}, 0, 1}}}},
      {"a 0 s scale-by applies at its first step",
       {{0, 0}, 0, 1.5f},
       [](Node* n) { n->runAction(ScaleBy::create(0, 4)); },
       {{1, {{0, 0}, 0, 6}}, {5, {{0, 0}, 0, 6}}}},
      {"the reverse of a scale-by is the inverse factor",
       {{0, 0}, 0, 2},
       [](Node* n) { n->runAction(ScaleBy::create(0, 4)->reverse()); },
       {{1, {{0, 0}, 0, 0.5f}}}},
      {"a 0 s scale-by and its reverse in one step",
       {{0, 0}, 0, 1.5f},
       [](Node* n) {
         Action* s = ScaleBy::create(0, 4);
         n->runAction(Sequence::create({s, s->reverse()}));
       },
       {{1, {{0, 0}, 0, 1.5f}}}},
      {"a scale-by over time",
       {{0, 0}, 0, 1},
       [](Node* n) { n->runAction(ScaleBy::create(1, 3)); },
       {{30, {{0, 0}, 0, 2}}, {60, {{0, 0}, 0, 3}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Director::instance().reset();
    Node* node = nodeOnNewScene();
    node->setPosition(c.start.position);
    node->setRotation(c.start.rotation);
    node->setScale(c.start.scale);
    c.run(node);
    int frame = 0;
    for (const Check& check : c.checks) {
      frames(check.frame - frame);
      frame = check.frame;
      const Pose& want = check.pose;
      EXPECT_NEAR(node->getPosition().x, want.position.x, 1e-3) << "x after frame " << frame;
      EXPECT_NEAR(node->getPosition().y, want.position.y, 1e-3) << "y after frame " << frame;
      EXPECT_NEAR(node->getRotation(), want.rotation, 1e-3) << "rotation after frame " << frame;
      EXPECT_NEAR(node->getScale(), want.scale, 1e-5) << "scale after frame " << frame;
    }
  }
}

// Remove-self takes its node out with clean-up: the node's other actions stop, also one started
// after the sequence that has not had its turn in this frame; the sequence's zero-length items
// after it still run in the same step, and the node stays usable until the step ends.
TEST_F(ActionsTest, RemoveSelfCleansUpAndTheRestOfItsStepStillRuns) {
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "node kept by the test" : "the parent held the only reference");
    Director::instance().reset();
    trace().clear();
    Node* parent = nodeOnNewScene();
    const long nodes_before = Node::liveCount();
    Node* node = Node::create();
    parent->addChild(node);
    RefPtr<Node> held(keep ? node : nullptr);
    node->runAction(RepeatForever::create(record("other-before")));
    node->runAction(Sequence::create({
        record("a"),
        RemoveSelf::create(),
        CallFunc::create([node] {
          trace().push_back(node->getParent() ? "b:still-attached" : "b:removed");
          trace().push_back("b:actions=" + std::to_string(node->getNumberOfRunningActions()));
        }),
        record("c"),
        DelayTime::create(0.5),
        record("late"),
    }));
    node->runAction(MoveBy::create(1, {60, 0}));
    frames(1);
    EXPECT_EQ(traceLine(), "other-before a b:removed b:actions=0 c");
    EXPECT_TRUE(parent->getChildren().empty());
    // Without the test's reference the node is gone now: read it only while it is held.
    const float x_after_removal = keep ? node->getPosition().x : 0;
    if (keep) {
      EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    } else {
      EXPECT_EQ(Node::liveCount(), nodes_before) << "the removed node was not freed";
    }
    frames(60);
    EXPECT_EQ(traceLine(), "other-before a b:removed b:actions=0 c")
        << "a stopped action ran later";
    if (keep) {
      EXPECT_EQ(node->getPosition().x, x_after_removal) << "the stopped move-by went on";
    }
  }
}

// A call-function that stops its own node's actions, or removes its node (dropping the last
// reference), is safe: nothing is freed while it is stepped (the sanitizer build checks the
// accesses), and nothing of the stopped sequence runs on a later frame.
TEST_F(ActionsTest, StoppingOrRemovingTheNodeFromItsOwnSequenceIsSafe) {
  struct Case {
    const char* name;
    std::function<void(Node*)> act;
    bool repeat_goes_on;  // the node's other action keeps running
    bool node_freed;
  };
  const Case cases[] = {
      {"stop all actions", [](Node* n) { n->stopAllActions(); }, false, false},
      {"stop the sequence by its tag", [](Node* n) { n->stopActionByTag(7); }, true, false},
      {"remove from the parent", [](Node* n) { n->removeFromParent(); }, false, true},
      {"remove without clean-up", [](Node* n) { n->removeFromParent(false); }, false, true},
      {"remove all of the parent's children", [](Node* n) { n->getParent()->removeAllChildren(); },
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Director::instance().reset();
    trace().clear();
    Node* parent = nodeOnNewScene();
    const long nodes_before = Node::liveCount();
    Node* node = Node::create();
    parent->addChild(node);
    int ticks = 0, ticks_at_stop = -1;
    Action* seq = Sequence::create({
        DelayTime::create(0.1),
        CallFunc::create([node, &c, &ticks, &ticks_at_stop] {
          ticks_at_stop = ticks;
          c.act(node);
        }),
        // Runs in the same step when it runs at all: the node must still be there.
        CallFunc::create([node] { (void)node->getParent(); }),
        DelayTime::create(0.1),
        record("late"),
    });
    seq->setTag(7);
    node->runAction(RepeatForever::create(CallFunc::create([&ticks] { ++ticks; })));
    node->runAction(seq);
    frames(60);
    EXPECT_EQ(traceLine(), "") << "the stopped sequence ran on a later frame";
    ASSERT_EQ(ticks_at_stop, 6) << "the stop should have come on frame 6";
    if (c.repeat_goes_on) {
      EXPECT_EQ(ticks, 60);
    } else {
      EXPECT_EQ(ticks, ticks_at_stop) << "the node's other action went on after the stop";
    }
    if (c.node_freed) {
      EXPECT_EQ(Node::liveCount(), nodes_before) << "the removed node was not freed";
    }
  }
}

// An action stopped by its own call-function stops acting in that very step: no timed item of it
// advances and no repeat of it starts again, also in a step long enough for several passes; the
// zero-length items right after the stopping one still run in that step.
TEST_F(ActionsTest, AnActionStoppedByItsOwnCallFunctionStopsActingInThatStep) {
  constexpr int kTag = 7;
  const auto stop_all = [](Node* n) {
    return CallFunc::create([n] {
      trace().push_back("stop");
      n->stopAllActions();
    });
  };
  const auto stop_by_tag = [](Node* n) {
    return CallFunc::create([n] {
      trace().push_back("stop");
      n->stopActionByTag(kTag);
    });
  };
  struct Case {
    const char* name;
    double interval;  // seconds per frame
    std::function<Action*(Node*)> make;
    int frames;
    const char* trace;  // what ran, all frames together
    float x;            // where the node stands at the end
  };
  const Case cases[] = {
      {"the move-by after the stop does not move", kFrame,
       [&](Node* n) {
         return Sequence::create({DelayTime::create(0.105), stop_all(n), MoveBy::create(1, {60, 0})});
       },
       60, "stop", 0},
      {"a repeat-forever whose pass stops everything runs once in a 1 s step", 1.0,
       [&](Node* n) {
         return RepeatForever::create(Sequence::create({DelayTime::create(0.25), stop_all(n)}));
       },
       3, "stop", 0},
      {"stopped by its tag, a repeat with a move-by in a 1 s step", 1.0,
       [&](Node* n) {
         return RepeatForever::create(Sequence::create(
             {DelayTime::create(0.25), stop_by_tag(n), MoveBy::create(0.25, {60, 0})}));
       },
       3, "stop", 0},
      {"zero-length items right after the stop still run, the rest does not", kFrame,
       [&](Node* n) {
         return Sequence::create({DelayTime::create(0.1), stop_all(n), record("a"),
                                  MoveBy::create(0, {5, 0}), DelayTime::create(0), record("b"),
                                  DelayTime::create(0.5), record("late"), MoveBy::create(1, {60, 0})});
       },
       60, "stop a b", 5},
      {"stopped and run anew by its own call-function, it starts over a frame later", kFrame,
       [&](Node* n) {
         // The second pass stops it for good; its move-by is never reached.
         auto self = std::make_shared<Action*>(nullptr);
         *self = Sequence::create(
             {DelayTime::create(0.1), CallFunc::create([n, self] {
                trace().push_back("stop@" + std::to_string(currentFrame()));
                n->stopAllActions();
                if (trace().size() == 1) n->runAction(*self);
              }),
              MoveBy::create(1, {60, 0})});
         return *self;
       },
       60, "stop@6 stop@12", 0},
      {"a stop in a nested sequence halts the sequences around it", 1.0,
       [&](Node* n) {
         return RepeatForever::create(Sequence::create(
             {DelayTime::create(0.25), Sequence::create({stop_all(n), record("a")}), record("b"),
              MoveBy::create(0.25, {60, 0}), record("late")}));
       },
       3, "stop a b", 0},
      {"a stop in a nested sequence halts it too: its own move-by does not start", 1.0,
       [&](Node* n) {
         return Sequence::create({DelayTime::create(0.25),
                                  Sequence::create({stop_all(n), MoveBy::create(0.25, {60, 0})}),
                                  record("late")});
       },
       3, "stop", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Director::instance().reset();
    trace().clear();
    Director::instance().setAnimationInterval(c.interval);
    Node* node = nodeOnNewScene();
    Action* action = c.make(node);
    action->setTag(kTag);
    node->runAction(action);
    frames(c.frames);
    EXPECT_EQ(traceLine(), c.trace);
    EXPECT_EQ(node->getPosition().x, c.x) << "the stopped action moved its node";
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
  }
}

// One action object runs on one node at a time: running it on a second node (or again on its
// own) is refused with one log line in every build, and the node it runs on keeps its pace.
// Once it no longer runs it may run elsewhere.
TEST_F(ActionsTest, OneActionObjectRunsOnOneNodeAtATime) {
  Node* first = nodeOnNewScene();
  Node* second = Node::create();
  first->getParent()->addChild(second);
  Action* move = MoveBy::create(1, {60, 0});
  RefPtr<Action> hold(move);  // kept for the second run, after the first node lets it go
  ASSERT_EQ(first->runAction(move), move);
  EXPECT_EQ(second->runAction(move), nullptr);
  EXPECT_EQ(first->runAction(move), nullptr);
  EXPECT_EQ(log_.size(), 2u);
  for (const std::string& line : log_) {
    EXPECT_EQ(line.rfind("engine: runAction: this action already runs on a Node", 0), 0u) << line;
  }
  log_.clear();
  // Inside another action it is the same object, driven by both runs.
  EXPECT_EQ(second->runAction(RepeatForever::create(move)), nullptr);
  EXPECT_EQ(second->runAction(Sequence::create({DelayTime::create(0), move})), nullptr);
  // Nor may a part of a running composite run alone, or in a second composite.
  Action* turn = RotateBy::create(1, 60);
  RefPtr<Action> hold_turn(turn);
  ASSERT_NE(first->runAction(RepeatForever::create(turn)), nullptr);
  EXPECT_EQ(second->runAction(turn), nullptr);
  EXPECT_EQ(second->runAction(RepeatForever::create(turn)), nullptr);
  ASSERT_EQ(log_.size(), 4u);
  for (const std::string& line : log_) {
    EXPECT_EQ(line.rfind("engine: runAction: this action, or one inside it, already runs in an "
                         "action of a Node; the Node does not run it",
                         0),
              0u)
        << line;
  }
  frames(30);
  EXPECT_NEAR(first->getPosition().x, 30, 1e-3) << "the first node should keep its pace";
  EXPECT_NEAR(first->getRotation(), 30, 1e-3) << "the first node should keep its turn";
  EXPECT_EQ(second->getPosition().x, 0) << "the second node ran the refused action";
  EXPECT_EQ(second->getRotation(), 0);
  EXPECT_EQ(second->getNumberOfRunningActions(), 0);

  first->stopAllActions();
  log_.clear();
  EXPECT_EQ(second->runAction(move), move) << "a stopped action may run on another node";
  EXPECT_NE(second->runAction(RepeatForever::create(turn)), nullptr);
  frames(30);
  EXPECT_NEAR(second->getPosition().x, 30, 1e-3);
  EXPECT_NEAR(second->getRotation(), 30, 1e-3);
  EXPECT_NEAR(first->getPosition().x, 30, 1e-3);
  EXPECT_TRUE(log_.empty());
}

// A script stepped earlier in the pass stops a rotation stepped later: the rotation still
// advances to the end of this frame, but counts as stopped at once and never steps again.
// Stopped by a script stepped after it, it has had its step already.
TEST_F(ActionsTest, AnActionStoppedLaterInThePassStillFinishesItsFrame) {
  for (const bool script_first : {true, false}) {
    SCOPED_TRACE(script_first ? "the script runs before the rotation" : "the script runs after it");
    Director::instance().reset();
    Node* scene_node = nodeOnNewScene();
    Node* wheel = Node::create();
    scene_node->addChild(wheel);
    std::string seen;
    Action* script = Sequence::create({DelayTime::create(0.5), CallFunc::create([wheel, &seen] {
                                         wheel->stopActionByTag(5);
                                         seen = std::to_string(wheel->getNumberOfRunningActions()) +
                                                (wheel->getActionByTag(5) ? " found" : " gone");
                                       })});
    Action* spin = RepeatForever::create(RotateBy::create(1, 60));  // one degree a frame
    spin->setTag(5);
    if (script_first) scene_node->runAction(script);
    wheel->runAction(spin);
    if (!script_first) scene_node->runAction(script);
    frames(30);
    EXPECT_EQ(seen, "0 gone") << "running actions just after the stop";
    EXPECT_NEAR(wheel->getRotation(), 30, 1e-3)
        << "the rotation should have reached frame 30's end";
    frames(5);
    EXPECT_NEAR(wheel->getRotation(), 30, 1e-3) << "the stopped rotation went on";
  }
}

// --- when actions start and end ------------------------------------------------------------------

// Actions of a node outside any running scene wait; they start with the node's scene, and an
// action started by a closure during the action step is first stepped in the next frame.
TEST_F(ActionsTest, ActionsWaitForARunningSceneAndStartedDuringAStepWaitAFrame) {
  Node* node = Node::create();
  RefPtr<Node> hold(node);
  node->runAction(MoveBy::create(1, {60, 0}));
  node->runAction(CallFunc::create([node] {
    trace().push_back("outer@" + std::to_string(currentFrame()));
    node->runAction(
        CallFunc::create([] { trace().push_back("inner@" + std::to_string(currentFrame())); }));
  }));
  frames(10);
  EXPECT_EQ(node->getPosition().x, 0) << "a node of no scene moved";
  EXPECT_EQ(traceLine(), "");
  runNewScene()->addChild(node);
  frames(2);
  EXPECT_NEAR(node->getPosition().x, 2, 1e-4);
  EXPECT_EQ(traceLine(), "outer@11 inner@12");
}

// An action made and never run, or one that has run to its end, is released after the frame.
TEST_F(ActionsTest, TheAutoreleasePoolFreesActionsNobodyKeeps) {
  Node* node = nodeOnNewScene();
  frames(1);
  const long actions_before = engine::Action::liveCount();
  const long nodes_before = Node::liveCount();
  MoveBy::create(1, {1, 1});
  Sequence::create({DelayTime::create(1), record("never")});
  Node::create();
  node->runAction(Sequence::create({DelayTime::create(kFrame), record("ran")}));
  EXPECT_EQ(engine::Action::liveCount(), actions_before + 7);
  frames(1);
  EXPECT_EQ(engine::Action::liveCount(), actions_before + 0) << "after the frame";
  EXPECT_EQ(Node::liveCount(), nodes_before);
  EXPECT_EQ(traceLine(), "ran");
}

}  // namespace
}  // namespace enginetest
