// Stepping the running actions safely while their closures change the scene graph.
#include "engine/actions/action_manager.h"

#include <algorithm>
#include <cassert>

#include "engine/actions/action.h"
#include "engine/core/node.h"

namespace engine {

ActionManager::~ActionManager() { clear(); }

void ActionManager::addAction(Action* action, Node* target) {
  assert(action && target);
  for (const Entry& e : entries_) {
    assert(!(e.alive && e.action == action) &&
           "runAction: this action object already runs; make a new one for each node");
    (void)e;
  }
  action->retain();
  action->startWithTarget(target);
  entries_.push_back({target, action, true});
  ++live_;
}

void ActionManager::kill(Entry& e) {
  if (!e.alive) return;
  e.alive = false;
  --live_;
  e.action->release();  // a step in progress holds its own reference
  if (!stepping_) sweep();
}

void ActionManager::removeAction(Action* action) {
  for (Entry& e : entries_)
    if (e.alive && e.action == action) {
      kill(e);
      return;
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  for (Entry& e : entries_)
    if (e.alive && e.target == target && e.action->getTag() == tag) {
      kill(e);
      return;
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  const int was_stepping = stepping_;
  ++stepping_;  // one sweep at the end instead of one per entry
  for (Entry& e : entries_)
    if (e.alive && e.target == target) kill(e);
  stepping_ = was_stepping;
  if (!stepping_) sweep();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  for (const Entry& e : entries_)
    if (e.alive && e.target == target && e.action->getTag() == tag) return e.action;
  return nullptr;
}

int ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  int n = 0;
  for (const Entry& e : entries_)
    if (e.alive && e.target == target) ++n;
  return n;
}

void ActionManager::update(double dt) {
  ++stepping_;
  // Entries appended during this loop wait for the next frame.
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (!entries_[i].alive) continue;
    Node* target = entries_[i].target;
    Action* action = entries_[i].action;
    if (!target->isRunning()) continue;
    // Hold both: a closure may stop this action or remove (and so free) its node.
    target->retain();
    action->retain();
    action->step(dt);
    if (action->isDone() && entries_[i].alive && entries_[i].action == action) kill(entries_[i]);
    action->release();
    target->release();
  }
  --stepping_;
  if (!stepping_) sweep();
}

void ActionManager::sweep() {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [](const Entry& e) { return !e.alive; }),
                 entries_.end());
}

void ActionManager::clear() {
  ++stepping_;
  for (Entry& e : entries_) kill(e);
  --stepping_;
  sweep();
}

}  // namespace engine
