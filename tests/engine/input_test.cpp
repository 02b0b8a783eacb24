// Input dispatch: the topmost-first order of scene-graph listeners, claiming and swallowing,
// and image buttons (claim while enabled and shown, click when the touch ends on them, safe to
// remove from their own click).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "tests/engine/engine_fixture.h"

namespace enginetest {
namespace {

using engine::Button;
using engine::EventListenerTouchOneByOne;
using engine::InputEvent;
using engine::Node;
using engine::Vec2;

// Builds small node trees, feeds them touches through whole frames and compares what the listeners
// recorded with an expected order. `child` hangs a node in the tree and `listen` attaches a
// listener that appends to the trace shared by the tests; `frames` then delivers the input. Tests
// that check the trace clear it after building the tree and before the first touch. The table
// tests also reset the director before building each row's scene, so that a row does not start
// from the last one's state.
class InputTest : public EngineTest {};

// A touch listener that records its began (and, when it claims, its end) under `name`.
EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claims = false,
                                   bool swallows = false) {
  auto l = EventListenerTouchOneByOne::create();
  l->setSwallowTouches(swallows);
  // Both lambdas copy `name`: they run in later frames, when the caller's string, often a
  // temporary, is gone.
  l->onTouchBegan = [name, claims](engine::Touch*, engine::Event*) {
    trace().push_back("began:" + name);
    return claims;
  };
  l->onTouchEnded = [name](engine::Touch*, engine::Event*) { trace().push_back("ended:" + name); };
  // The listener is moved into the node, so `l` must not be used afterwards; callers change it
  // through the returned pointer, as the `enabled` setting below does.
  return static_cast<EventListenerTouchOneByOne*>(node->addEventListener(std::move(l)));
}

Node* child(Node* parent, int z) {
  Node* n = Node::create();
  parent->addChild(n, z);
  return n;
}

// The scene:            draw order (bottom first): low, scene, a_below, a, a1, a2, b, top
//   top    z  5, added first
//   low    z -1
//   a      z  0          a1 z 0, a2 z 0 (two listeners), a_below z -1
//   b      z  0, added after a
TEST_F(InputTest, ListenersGetATouchTopmostFirst) {
  struct Case {
    const char* name;
    std::function<void(Node* b, Node* a1)> change;
    const char* order;
  };
  // Dispatch is the draw order reversed, except that two listeners on one node keep the order they
  // were added: a2.first comes before a2.second. A child with negative z is drawn before its
  // parent, so scene hears the touch before low. In the second row b at -2 falls below low at -1
  // and comes last.
  const Case cases[] = {
      {"as built", [](Node*, Node*) {}, "top b a2.first a2.second a1 a a_below scene low"},
      {"b moved below everything", [](Node* b, Node*) { b->setLocalZOrder(-2); },
       "top a2.first a2.second a1 a a_below scene low b"},
      {"a1 raised above its sibling", [](Node*, Node* a1) { a1->setLocalZOrder(1); },
       "top b a1 a2.first a2.second a a_below scene low"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Director::instance().reset();
    Node* scene = runNewScene();
    Node* top = child(scene, 5);
    Node* low = child(scene, -1);
    Node* a = child(scene, 0);
    Node* a1 = child(a, 0);
    Node* a2 = child(a, 0);
    Node* a_below = child(a, -1);
    Node* b = child(scene, 0);
    for (auto [node, name] :
         {std::pair{scene, "scene"}, std::pair{top, "top"}, std::pair{low, "low"},
          std::pair{a, "a"}, std::pair{a1, "a1"}, std::pair{a2, "a2.first"},
          std::pair{a2, "a2.second"}, std::pair{a_below, "a_below"}, std::pair{b, "b"}})
      listen(node, name);
    // The change comes after the listeners are attached, so the expected order holds only if
    // dispatch follows the current z values and not those at registration.
    c.change(b, a1);
    trace().clear();
    // Nobody claims here, so a single began reaches all nine listeners and no ended entry can mix
    // into the trace.
    frames(1, {InputEvent::touchBegan({1, 1})});
    std::string got;
    for (const auto& t : trace())
      got += (got.empty() ? "" : " ") + t.substr(std::string("began:").size());
    EXPECT_EQ(got, c.order);
  }
}

TEST_F(InputTest, AClaimingSwallowingListenerStopsTheTouch) {
  struct Listener {
    bool claims;
    bool swallows;
    bool enabled;
  };
  struct Case {
    const char* name;
    Listener top, middle;
    const char* trace;
  };
  const Listener pass{false, false, true};
  // An end goes only to listeners that claimed the beginning. In the third row top claims but lets
  // the touch through, middle claims and swallows it, so bottom hears nothing and both claimants
  // get the end, topmost first.
  const Case cases[] = {
      {"nobody claims", pass, pass, "began:top began:middle began:bottom"},
      {"top claims and swallows", {true, true, true}, pass, "began:top ended:top"},
      {"top claims without swallowing",
       {true, false, true},
       {true, true, true},
       "began:top began:middle ended:top ended:middle"},
      {"swallowing without claiming stops nothing",
       {false, true, true},
       pass,
       "began:top began:middle began:bottom"},
      {"a disabled listener is skipped", {true, true, false}, pass, "began:middle began:bottom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Director::instance().reset();
    Node* scene = runNewScene();
    // The bottom listener never claims; its entry in the trace shows that the touch got past the
    // other two.
    listen(child(scene, 0), "bottom");
    listen(child(scene, 1), "middle", c.middle.claims, c.middle.swallows)->enabled =
        c.middle.enabled;
    listen(child(scene, 2), "top", c.top.claims, c.top.swallows)->enabled = c.top.enabled;
    trace().clear();
    frames(1, tapAt(1, 1));
    EXPECT_EQ(traceLine(), c.trace);
  }
}

// A 40 x 40 button centred on (100, 100) covers 80..120 both ways, edges included; a listener
// below it claims whatever reaches it.
TEST_F(InputTest, AButtonClicksWhenATouchThatBeganOnItEndsOnIt) {
  struct Case {
    const char* name;
    bool enabled;
    bool shown;  // its parent is visible
    Vec2 began, ended;
    bool clicks;
    // Decided by where the touch began, not where it ended: from (100, 100) to (121, 100) the
    // button has claimed it, so the listener below hears nothing though there is no click.
    bool passes_below;
  };
  const Case cases[] = {
      {"inside to inside", true, true, {100, 100}, {110, 90}, true, false},
      {"on the far corner", true, true, {120, 120}, {80, 80}, true, false},
      {"inside to outside", true, true, {100, 100}, {121, 100}, false, false},
      {"outside to inside", true, true, {79.5f, 100}, {100, 100}, false, true},
      {"disabled", false, true, {100, 100}, {100, 100}, false, true},
      {"hidden with its parent", true, false, {100, 100}, {100, 100}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Director::instance().reset();
    Node* scene = runNewScene();
    listen(scene, "below", true, true);
    Node* holder = child(scene, 0);
    // Hides the parent and leaves the button's own flag alone, so the row checks that visibility
    // is taken from ancestors too.
    holder->setVisible(c.shown);
    Button* button = Button::create(kBox40);
    ASSERT_NE(button, nullptr);
    button->setPosition(100, 100);
    button->setEnabled(c.enabled);
    int clicks = 0;
    button->addClickEventListener([&clicks, button](engine::Ref* sender) {
      EXPECT_EQ(sender, button);
      ++clicks;
    });
    holder->addChild(button);
    trace().clear();
    frames(1, {InputEvent::touchBegan(c.began)});
    frames(1, {InputEvent::touchEnded(c.ended)});  // a frame later: the claim is remembered
    EXPECT_EQ(clicks, c.clicks ? 1 : 0);
    EXPECT_EQ(traceLine(), c.passes_below ? "began:below ended:below" : "");
  }
}

TEST_F(InputTest, AButtonRemovedByItsOwnClickIsSafe) {
  Node* scene = runNewScene();
  // Counted with the scene alive but before the button exists, so an equal count later means that
  // the button was freed.
  const long nodes_before = Node::liveCount();
  Button* button = Button::create(kBox40);
  ASSERT_NE(button, nullptr);
  button->setPosition(100, 100);
  int clicks = 0;
  button->addClickEventListener([&clicks](engine::Ref* sender) {
    ++clicks;
    static_cast<Node*>(sender)->removeFromParent();
    // Still usable until the click returns.
    EXPECT_EQ(static_cast<Node*>(sender)->getParent(), nullptr);
  });
  scene->addChild(button);
  frames(1);
  frames(1, tapAt(100, 100));
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(scene->getChildren().empty());
  EXPECT_EQ(Node::liveCount(), nodes_before) << "the removed button was not freed";
  // A second tap on the same spot must find no listener left behind; one that still answered would
  // raise the count to 2.
  frames(1, tapAt(100, 100));
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace enginetest
