// Input dispatch in scene-graph priority.
#include "engine/input/dispatcher.h"

#include "engine/core/node.h"

namespace engine {

namespace {

struct Target {
  RefPtr<Node> node;
  EventListener* listener;
};

// Visits in draw order and prepends, so the result is topmost first.
void collect(Node* node, std::vector<Target>& out) {
  const auto& children = node->sortedChildren();
  std::size_t i = 0;
  for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collect(children[i].get(), out);
  for (const auto& l : node->getEventListeners()) out.push_back({node, l.get()});
  for (; i < children.size(); ++i) collect(children[i].get(), out);
}

std::vector<Target> targetsTopmostFirst(Node* scene) {
  std::vector<Target> targets;
  collect(scene, targets);
  // Listeners of one node keep their registration order; nodes go topmost first.
  std::vector<Target> ordered;
  ordered.reserve(targets.size());
  std::size_t end = targets.size();
  while (end > 0) {
    std::size_t begin = end - 1;
    while (begin > 0 && targets[begin - 1].node.get() == targets[end - 1].node.get()) --begin;
    for (std::size_t k = begin; k < end; ++k) ordered.push_back(targets[k]);
    end = begin;
  }
  return ordered;
}

}  // namespace

void EventDispatcher::dispatch(const InputEvent& event, Node* scene) {
  if (!scene) return;
  switch (event.type) {
    case InputEvent::Type::kTouchBegan:
      dispatchTouchBegan(event, scene);
      break;
    case InputEvent::Type::kTouchMoved:
    case InputEvent::Type::kTouchEnded:
    case InputEvent::Type::kTouchCancelled:
      dispatchToClaimers(event);
      break;
    case InputEvent::Type::kKeyReleased:
      dispatchKey(event, scene);
      break;
  }
}

void EventDispatcher::dispatchTouchBegan(const InputEvent& event, Node* scene) {
  claims_.clear();  // one touch at a time: a new touch ends the memory of the old one
  Touch touch{0, event.location};
  Event ev;
  // The targets hold their nodes, so a handler that removes nodes frees none of them here.
  const std::vector<Target> targets = targetsTopmostFirst(scene);
  for (const Target& t : targets) {
    auto* l = dynamic_cast<EventListenerTouchOneByOne*>(t.listener);
    if (!l || !l->enabled || !l->onTouchBegan || !t.node->isRunning()) continue;
    if (!l->onTouchBegan(&touch, &ev)) continue;
    claims_.push_back({t.node, l});
    if (l->swallowTouches) break;
  }
}

void EventDispatcher::dispatchToClaimers(const InputEvent& event) {
  Touch touch{0, event.location};
  Event ev;
  std::vector<Claim> claims = claims_;
  if (event.type != InputEvent::Type::kTouchMoved) claims_.clear();
  for (const Claim& c : claims) {
    if (!c.node->isRunning()) continue;
    auto& fn = event.type == InputEvent::Type::kTouchMoved   ? c.listener->onTouchMoved
               : event.type == InputEvent::Type::kTouchEnded ? c.listener->onTouchEnded
                                                             : c.listener->onTouchCancelled;
    if (fn) fn(&touch, &ev);
  }
}

void EventDispatcher::dispatchKey(const InputEvent& event, Node* scene) {
  Event ev;
  const std::vector<Target> targets = targetsTopmostFirst(scene);
  for (const Target& t : targets) {
    auto* l = dynamic_cast<EventListenerKeyboard*>(t.listener);
    if (!l || !l->enabled || !l->onKeyReleased || !t.node->isRunning()) continue;
    l->onKeyReleased(event.key, &ev);
  }
}

void EventDispatcher::clear() { claims_.clear(); }

}  // namespace engine
