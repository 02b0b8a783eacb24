// Per-frame updates: every scheduled node is called once a frame, after the actions, in the
// order it was scheduled, while its scene runs. Unscheduling or destroying a node from inside
// an update only marks its entry dead; entries scheduled during a pass wait for the next frame.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Node;

class Scheduler {
 public:
  Scheduler() = default;
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  void scheduleUpdate(Node* target);
  void unscheduleUpdate(Node* target);
  bool isScheduled(const Node* target) const;
  std::size_t size() const { return live_; }

  void update(double dt);
  void clear();

 private:
  struct Entry {
    Node* target;
    bool alive;
  };
  void sweep();

  std::vector<Entry> entries_;
  std::size_t live_ = 0;
  int stepping_ = 0;
};

}  // namespace engine
