// Holds the running actions and steps them once a frame, in the order they were started.
//
// Frame-boundary rules:
// - an action started during a step (by a closure of another action) is first stepped in the
//   next frame; the actions of a node whose scene is not running wait;
// - every action of a frame advances to the frame's end: one stopped during the action pass by
//   an action stepped before it still gets this frame's step (at its turn, not nested), then
//   goes; it counts as stopped at once (no lookup or count sees it). So a stop and a new
//   rotation at the same moment leave no one-frame pause.
// - stopping or destroying from inside a step only marks entries; they are swept after the
//   pass, and a node and its action are both held while the action is stepped.
// - an action stopped by a closure of its own step is halted (Action::halt): the zero-length
//   items right after the stopping one still run in that step, nothing timed advances. Run
//   anew by that closure, the object belongs to the new run: the rest of the old step is
//   dropped, and the new run starts from its first item in the next frame.
// - one action object runs in one run at a time: running it again while it runs, alone or
//   inside another action, or running an action that holds it, is refused with one log line.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
 public:
  ActionManager() = default;
  ActionManager(const ActionManager&) = delete;
  ActionManager& operator=(const ActionManager&) = delete;
  ~ActionManager();

  // Starts `action` on `target`; false (and one log line) when it, or an action inside it,
  // already runs.
  bool addAction(Action* action, Node* target);
  void removeAction(Action* action);
  void removeActionByTag(int tag, Node* target);
  void removeAllActionsFromTarget(Node* target);
  // Drops a destroyed node's actions at once, without the rest of the frame's step.
  void forgetTarget(Node* target);
  Action* getActionByTag(int tag, const Node* target) const;
  int getNumberOfRunningActionsInTarget(const Node* target) const;
  // Running actions of all nodes.
  std::size_t getNumberOfRunningActions() const { return live_; }

  void update(double dt);
  // Drops every action (a fresh world for tests and for a director reset).
  void clear();

 private:
  enum class State { kRunning, kFinishing, kDead };
  struct Entry {
    Node* target;
    Action* action;  // one reference held until the entry is dead
    State state;
  };
  void stop(std::size_t index);
  void kill(Entry& e);
  void sweep();

  std::vector<Entry> entries_;
  std::size_t live_ = 0;
  int stepping_ = 0;
  // During a pass: entries [cursor_ + 1, pass_end_) are still to be stepped this frame.
  std::size_t cursor_ = 0;
  std::size_t pass_end_ = 0;
  bool cursor_in_step_ = false;  // entry cursor_ is being stepped now
  std::vector<const Action*> parts_;  // addAction's scratch: the parts of the action it starts
};

}  // namespace engine
