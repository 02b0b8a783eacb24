// Holds the running actions and steps them once a frame, in the order they were started.
//
// Frame-boundary rules: an action started during a step (by a closure of another action) is
// first stepped in the next frame; the actions of a node whose scene is not running wait.
// Stopping actions or destroying nodes from inside a step only marks entries dead; they are
// swept after the step, and a node and an action are both held while the action is stepped.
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

  void addAction(Action* action, Node* target);
  void removeAction(Action* action);
  void removeActionByTag(int tag, Node* target);
  void removeAllActionsFromTarget(Node* target);
  Action* getActionByTag(int tag, const Node* target) const;
  int getNumberOfRunningActionsInTarget(const Node* target) const;
  // Running actions of all nodes.
  std::size_t getNumberOfRunningActions() const { return live_; }

  void update(double dt);
  // Drops every action (a fresh world for tests and for a director reset).
  void clear();

 private:
  struct Entry {
    Node* target;
    Action* action;  // one reference held while the entry is alive
    bool alive;
  };
  void kill(Entry& e);
  void sweep();

  std::vector<Entry> entries_;
  std::size_t live_ = 0;
  int stepping_ = 0;
};

}  // namespace engine
