// Delivers input to the listeners of the running scene, topmost first.
// Order: the scene graph in reverse draw order (a node's children of z >= 0 above it, then the
// node, then its children of z < 0), and on one node the listeners in the order registered.
// A touch is claimed by the listeners whose began returns true; a claiming listener that
// swallows hides the touch from those below it. Moves, ends and cancels go to the claimers.
#pragma once

#include <vector>

#include "engine/core/ref.h"
#include "engine/input/event.h"

namespace engine {

class Node;

class EventDispatcher {
 public:
  void dispatch(const InputEvent& event, Node* scene);
  // Forgets a touch in progress (its claimers belong to a scene that is going away).
  void clear();

 private:
  struct Claim {
    RefPtr<Node> node;  // keeps the listener alive while its touch lasts
    EventListenerTouchOneByOne* listener;
  };
  void dispatchTouchBegan(const InputEvent& event, Node* scene);
  void dispatchToClaimers(const InputEvent& event);
  void dispatchKey(const InputEvent& event, Node* scene);

  std::vector<Claim> claims_;
};

}  // namespace engine
