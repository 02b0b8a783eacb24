// The timed actions and their exact carrying of time across item and pass boundaries.
#include "engine/actions/action.h"

#include <algorithm>
#include <cassert>

namespace engine {

namespace {
// Raised by the constructor and lowered by the destructor below, so it counts every action object
// in existence, nested ones included, whether running or not.
long g_live_actions = 0;

// Templated so that each create() returns its own concrete type without a cast. The caller gets no
// ownership: an action that must last has to be retained by whoever keeps it, as a sequence does
// through its RefPtr items.
template <typename T>
T* autoreleased(T* action) {
  action->autorelease();
  return action;
}
}  // namespace

Action::Action() { ++g_live_actions; }
Action::~Action() { --g_live_actions; }
long Action::liveCount() { return g_live_actions; }

// Raising runs_ gives each start its own number. A composite's step() compares it before and after
// running an item, to notice that the item restarted the composite meanwhile.
void Action::startWithTarget(Node* target) {
  target_ = target;
  done_ = false;
  halted_ = false;
  ++runs_;
}

// --- IntervalAction -----------------------------------------------------------------------

void IntervalAction::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  elapsed_ = 0;
}

// Returns the part of dt that was not used, for the caller to hand to whatever follows. With a
// duration of 0.5 and 0.4 elapsed, a dt of 0.25 finishes the action and returns 0.15. Finishing
// within kTimeEpsilon of the end can return a tiny negative value, a debt that the next item
// starts with.
double IntervalAction::step(double dt) {
  if (done_) return dt;
  elapsed_ += dt;
  if (elapsed_ >= duration_ - kTimeEpsilon) {
    update(1.0);
    done_ = true;
    return elapsed_ - duration_;
  }
  // The clamp matters for that debt: a first step with a slightly negative dt must give 0, not a
  // position before the start.
  update(duration_ > 0 ? std::clamp(elapsed_ / duration_, 0.0, 1.0) : 1.0);
  return 0;
}

// --- MoveTo -------------------------------------------------------------------------------

MoveTo* MoveTo::create(double duration, Vec2 to) { return autoreleased(new MoveTo(duration, to)); }

// The start position is read here, not in create(), so inside a sequence the move begins where the
// earlier items left the node.
void MoveTo::startWithTarget(Node* target) {
  IntervalAction::startWithTarget(target);
  from_ = target->getPosition();
}

void MoveTo::update(double f) {
  // The last step sets the target itself, so float rounding in the interpolation cannot leave the
  // node slightly off.
  if (f >= 1.0) {
    target_->setPosition(to_);
    return;
  }
  target_->setPosition(static_cast<float>(from_.x + (to_.x - from_.x) * f),
                       static_cast<float>(from_.y + (to_.y - from_.y) * f));
}

// --- MoveBy -------------------------------------------------------------------------------

MoveBy* MoveBy::create(double duration, Vec2 delta) {
  return autoreleased(new MoveBy(duration, delta));
}

void MoveBy::startWithTarget(Node* target) {
  IntervalAction::startWithTarget(target);
  start_ = previous_ = target->getPosition();
}

void MoveBy::update(double f) {
  // Whatever moved the node since our last step (another move-by) shifts our start with it.
  const Vec2 current = target_->getPosition();
  // For a delta of 10 from 0, half way puts the node at 5. If something else then moves it to 8,
  // the start becomes 3 and the end 13, so both movements count in full.
  start_ = start_ + (current - previous_);
  const Vec2 next(static_cast<float>(start_.x + delta_.x * f),
                  static_cast<float>(start_.y + delta_.y * f));
  target_->setPosition(next);
  previous_ = next;
}

Action* MoveBy::reverse() const { return MoveBy::create(getDuration(), -delta_); }

// --- RotateBy -----------------------------------------------------------------------------

RotateBy* RotateBy::create(double duration, float degrees) {
  return autoreleased(new RotateBy(duration, degrees));
}

void RotateBy::startWithTarget(Node* target) {
  IntervalAction::startWithTarget(target);
  start_ = target->getPreciseRotation();
}

// Computed from the start angle each time, so rounding does not build up over the steps. Unlike
// MoveBy, a rotation set by something else during the run is overwritten.
void RotateBy::update(double f) {
  target_->setPreciseRotation(start_ + static_cast<double>(turn_) * f);
}

Action* RotateBy::reverse() const { return RotateBy::create(getDuration(), -turn_); }

// --- ScaleBy ------------------------------------------------------------------------------

ScaleBy* ScaleBy::create(double duration, float factor) {
  return autoreleased(new ScaleBy(duration, factor));
}

void ScaleBy::startWithTarget(Node* target) {
  IntervalAction::startWithTarget(target);
  start_ = target->getScale();
}

// Interpolates linearly towards start times factor: from scale 2 with factor 1.5 the end is 3, and
// half way gives 2.5.
void ScaleBy::update(double f) {
  const double end = static_cast<double>(start_) * factor_;
  target_->setScale(static_cast<float>(start_ + (end - start_) * f));
}

Action* ScaleBy::reverse() const { return ScaleBy::create(getDuration(), 1.0f / factor_); }

// --- DelayTime ----------------------------------------------------------------------------

DelayTime* DelayTime::create(double duration) { return autoreleased(new DelayTime(duration)); }

// --- Instant actions ----------------------------------------------------------------------

double InstantAction::step(double dt) {
  if (!done_) {
    // Marked done first: the closure may stop or restart this very action.
    done_ = true;
    execute();
  }
  // An instant action takes no time, so the whole dt goes on to the next item.
  return dt;
}

CallFunc* CallFunc::create(std::function<void()> fn) {
  return autoreleased(new CallFunc(std::move(fn)));
}

void CallFunc::execute() {
  // Calling an empty std::function would throw, so an action without a closure does nothing.
  if (fn_) fn_();
}

RemoveSelf* RemoveSelf::create() { return autoreleased(new RemoveSelf()); }

void RemoveSelf::execute() {
  if (target_) target_->removeFromParent(true);
}

// --- Sequence -----------------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<Action*> items) {
  return create(std::vector<Action*>(items));
}

Sequence* Sequence::create(const std::vector<Action*>& items) {
  return autoreleased(new Sequence(items));
}

Sequence::Sequence(const std::vector<Action*>& items) {
  items_.reserve(items.size());
  for (Action* item : items) {
    assert(item && "Sequence::create: an item is null (a create() that failed?)");
    // Where assert is compiled out, a null item is skipped and the rest of the sequence still
    // runs.
    if (item) items_.emplace_back(item);
  }
}

void Sequence::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  index_ = 0;
  item_started_ = false;
}

// One call may run through several items, each receiving the time the one before left over. With
// items of 0.2 and 0.5, a dt of 0.3 finishes the first and starts the second with 0.1 in the same
// step.
double Sequence::step(double dt) {
  if (done_) return dt;
  const unsigned long run = runs_;
  double left = dt;
  while (index_ < items_.size()) {
    // Hold the item: a closure inside it may drop the last other reference to this sequence.
    RefPtr<Action> item = items_[index_];
    if (!item_started_) {
      // Halted: the zero-length items right after the stopping one still run (a remove-self
      // and the call that follows it), the first timed item does not start.
      if (halted_ && item->getDuration() > 0) return 0;
      item->startWithTarget(target_);
      item_started_ = true;
    }
    left = item->step(left);
    if (runs_ != run) return 0;  // stopped and run anew by the item: the new run waits its turn
    // An unfinished item has used all the time; index_ stays, so the next step resumes it.
    if (!item->isDone()) return 0;
    ++index_;
    item_started_ = false;
  }
  // An empty sequence gets here at once and returns dt whole.
  done_ = true;
  return left;
}

// The halt is passed down to the item in progress, so a nested sequence also stops before its next
// timed item.
void Sequence::halt() {
  Action::halt();
  if (item_started_ && index_ < items_.size()) items_[index_]->halt();
}

bool Sequence::contains(const Action* other) const {
  if (other == this) return true;
  for (const auto& item : items_) {
    if (item->contains(other)) return true;
  }
  return false;
}

void Sequence::forEachPart(const std::function<void(const Action*)>& visit) const {
  visit(this);
  for (const auto& item : items_) item->forEachPart(visit);
}

double Sequence::getDuration() const {
  double total = 0;
  for (const auto& item : items_) total += item->getDuration();
  return total;
}

// Reverses each item and their order, since the last change has to be undone first. A single item
// that has no reverse makes the whole result null.
Action* Sequence::reverse() const {
  std::vector<Action*> reversed;
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    Action* r = (*it)->reverse();
    if (!r) return nullptr;
    reversed.push_back(r);
  }
  return Sequence::create(reversed);
}

// --- RepeatForever ------------------------------------------------------------------------

RepeatForever* RepeatForever::create(Action* inner) {
  assert(inner && "RepeatForever::create: the inner action is null");
  return autoreleased(new RepeatForever(inner));
}

void RepeatForever::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  inner_started_ = false;
  carry_ = 0;
}

// Never sets done_ and always returns 0, so a sequence does not get past an endless repeat. Time
// left after a pass goes straight into the next: with a pass of 0.5, a dt of 0.6 starts the second
// pass with 0.1.
double RepeatForever::step(double dt) {
  const unsigned long run = runs_;
  double left = dt + carry_;
  carry_ = 0;
  const bool zero_length = inner_->getDuration() <= 0;
  for (;;) {
    if (!inner_started_) {
      if (halted_) return 0;  // stopped from inside the last pass: no pass starts again
      inner_->startWithTarget(target_);
      inner_started_ = true;
    }
    left = inner_->step(left);
    if (runs_ != run) return 0;  // stopped and run anew from inside the pass
    if (!inner_->isDone()) return 0;
    inner_started_ = false;
    // A pass of zero length would repeat without end within one step: once per step is enough.
    if (zero_length || left <= 0) {
      // Here left is zero or the small debt of a pass that ended within the epsilon; keeping it
      // stops the passes from drifting early. A zero-length pass hands back the whole dt, which is
      // dropped, or it would pile up from step to step.
      carry_ = zero_length ? 0 : left;
      return 0;
    }
  }
}

// The flag prevents another pass, while halting the inner action keeps the current pass from
// starting more timed items.
void RepeatForever::halt() {
  Action::halt();
  if (inner_started_) inner_->halt();
}

bool RepeatForever::contains(const Action* other) const {
  return other == this || inner_->contains(other);
}

void RepeatForever::forEachPart(const std::function<void(const Action*)>& visit) const {
  visit(this);
  inner_->forEachPart(visit);
}

}  // namespace engine
