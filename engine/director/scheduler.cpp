// The per-frame update list.
#include "engine/director/scheduler.h"

#include <algorithm>

#include "engine/core/node.h"

namespace engine {

void Scheduler::scheduleUpdate(Node* target) {
  // Only a live entry counts, so a node unscheduled and rescheduled during a pass gets a new entry
  // at the end.
  if (isScheduled(target)) return;
  entries_.push_back({target, true});
  ++live_;
}

void Scheduler::unscheduleUpdate(Node* target) {
  for (Entry& e : entries_)
    if (e.alive && e.target == target) {
      e.alive = false;
      --live_;
    }
  if (!stepping_) sweep();
}

bool Scheduler::isScheduled(const Node* target) const {
  for (const Entry& e : entries_)
    if (e.alive && e.target == target) return true;
  return false;
}

void Scheduler::update(double dt) {
  ++stepping_;
  // The count is fixed before the pass and entries are read by index, since an update may append
  // and make the vector reallocate.
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (!entries_[i].alive) continue;
    Node* target = entries_[i].target;
    // A node that is not running keeps its entry and is called again once it runs.
    if (!target->isRunning()) continue;
    target->retain();  // the update may replace or remove its own node
    target->update(static_cast<float>(dt));
    target->release();
  }
  --stepping_;
  // Only the outermost pass erases, so a nested update leaves the outer loop's indexes valid.
  if (!stepping_) sweep();
}

void Scheduler::sweep() {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [](const Entry& e) { return !e.alive; }),
                 entries_.end());
}

void Scheduler::clear() {
  entries_.clear();
  live_ = 0;
}

}  // namespace engine
