// Stepping the running actions safely while their closures change the scene graph.
#include "engine/actions/action_manager.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "engine/actions/action.h"
#include "engine/core/node.h"
#include "engine/platform/log.h"

namespace engine {

ActionManager::~ActionManager() { clear(); }

bool ActionManager::addAction(Action* action, Node* target) {
  assert(action && target);
  // Every action object the new run would drive, found once for all the entries.
  parts_.clear();
  action->forEachPart([this](const Action* part) { parts_.push_back(part); });
  const auto shares = [this](const Action* running) {
    for (const Action* part : parts_) {
      if (running->contains(part)) return true;
    }
    return false;
  };
  for (const Entry& e : entries_) {
    // Restarting it would take it from the node it runs on, which would then stand still while
    // this one got both nodes' steps; an action object inside two runs is driven by both.
    if (e.state == State::kRunning && shares(e.action)) {
      const std::string running_on(e.target->typeName()), asked_by(target->typeName());
      if (e.action == action) {
        log("engine: runAction: this action already runs on a %s; the %s does not run it (make "
            "a new action for each node)",
            running_on.c_str(), asked_by.c_str());
      } else {
        log("engine: runAction: this action, or one inside it, already runs in an action of a "
            "%s; the %s does not run it (make a new action for each node)",
            running_on.c_str(), asked_by.c_str());
      }
      return false;
    }
  }
  for (Entry& e : entries_) {
    // Run again while it was finishing its last frame: the new run replaces that step.
    if (e.state == State::kFinishing && shares(e.action)) kill(e);
  }
  action->retain();
  action->startWithTarget(target);
  entries_.push_back({target, action, State::kRunning});
  ++live_;
  return true;
}

void ActionManager::kill(Entry& e) {
  if (e.state == State::kDead) return;
  if (e.state == State::kRunning) --live_;
  e.state = State::kDead;
  e.action->release();  // a step in progress holds its own reference
}

void ActionManager::stop(std::size_t i) {
  Entry& e = entries_[i];
  if (e.state == State::kDead) return;
  if (cursor_in_step_ && i == cursor_) e.action->halt();  // stopped by its own closure
  if (e.state != State::kRunning) return;
  if (stepping_ && i > cursor_ && i < pass_end_) {
    e.state = State::kFinishing;
    --live_;
  } else {
    kill(e);
  }
}

void ActionManager::removeAction(Action* action) {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].state == State::kRunning && entries_[i].action == action) {
      stop(i);
      break;
    }
  if (!stepping_) sweep();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    if (e.state == State::kRunning && e.target == target && e.action->getTag() == tag) {
      stop(i);
      break;
    }
  }
  if (!stepping_) sweep();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].target == target) stop(i);
  if (!stepping_) sweep();
}

void ActionManager::forgetTarget(Node* target) {
  for (Entry& e : entries_)
    if (e.target == target) kill(e);
  if (!stepping_) sweep();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  for (const Entry& e : entries_)
    if (e.state == State::kRunning && e.target == target && e.action->getTag() == tag)
      return e.action;
  return nullptr;
}

int ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  int n = 0;
  for (const Entry& e : entries_)
    if (e.state == State::kRunning && e.target == target) ++n;
  return n;
}

void ActionManager::update(double dt) {
  ++stepping_;
  // Entries appended during this pass wait for the next frame.
  pass_end_ = entries_.size();
  for (std::size_t i = 0; i < pass_end_; ++i) {
    cursor_ = i;
    if (entries_[i].state == State::kDead) continue;
    Node* target = entries_[i].target;
    Action* action = entries_[i].action;
    if (!target->isRunning()) {
      if (entries_[i].state == State::kFinishing) kill(entries_[i]);
      continue;
    }
    // Hold both: a closure may stop this action or remove (and so free) its node.
    target->retain();
    action->retain();
    cursor_in_step_ = true;
    action->step(dt);
    cursor_in_step_ = false;
    Entry& e = entries_[i];
    if (e.state == State::kFinishing || (e.state == State::kRunning && action->isDone())) kill(e);
    action->release();
    target->release();
  }
  pass_end_ = 0;
  cursor_ = 0;
  --stepping_;
  if (!stepping_) sweep();
}

void ActionManager::sweep() {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [](const Entry& e) { return e.state == State::kDead; }),
                 entries_.end());
}

void ActionManager::clear() {
  for (Entry& e : entries_) kill(e);
  if (!stepping_) sweep();
}

}  // namespace engine
