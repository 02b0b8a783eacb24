// Timed actions: what a node does over time. Every timed behaviour of the game is made of these.
//
// Time is carried exactly: `step(dt)` returns the part of dt left over when the action ends
// within it, and sequences and repeats hand that leftover to the next item or the next pass, so
// a script repeated for an hour starts each pass within float rounding of N times its length.
// An action is started on its node by Node::runAction (start values are read then) and is
// stepped by the action manager from the next action step on, while the node's scene runs.
// One action object may stand at several places of a sequence; it restarts each time. It runs
// in one run at a time: on one node, alone or inside one composite.
// Durations are in seconds; 0 is allowed and completes at the first step.
#pragma once

#include <functional>
#include <initializer_list>
#include <limits>
#include <vector>

#include "engine/core/constants.h"
#include "engine/core/geometry.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"

namespace engine {

class Action : public Ref {
 public:
  // Binds the action to `target` and resets it to its beginning.
  virtual void startWithTarget(Node* target);
  // Advances by dt seconds. Returns the time left over beyond the action's end when it ends
  // within this step (can be a rounding-sized negative), 0 while it is still running.
  virtual double step(double dt) = 0;
  bool isDone() const { return done_; }
  Node* getTarget() const { return target_; }
  virtual double getDuration() const = 0;
  // A new, autoreleased action that undoes this one, or null where there is none.
  virtual Action* reverse() const { return nullptr; }

  int getTag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  // Called by the action manager when the action is stopped from inside its own step (one of
  // its closures stopped it): the rest of that step runs only the zero-length items that follow
  // the stopping one, no timed item advances and no repeat starts again. A composite passes it
  // on to the item it is stepping. Cleared by startWithTarget.
  virtual void halt() { halted_ = true; }

  // Whether `other` is this action or stands anywhere inside it. Two runs that share an action
  // object would both drive it, so the action manager starts no run that shares one with a run
  // in progress.
  virtual bool contains(const Action* other) const { return other == this; }
  // Calls `visit` for this action and for every action inside it, at each place it stands.
  virtual void forEachPart(const std::function<void(const Action*)>& visit) const { visit(this); }

  // Actions alive in the process, for leak checks.
  static long liveCount();

 protected:
  Action();
  ~Action() override;
  Node* target_ = nullptr;
  bool done_ = false;
  bool halted_ = false;
  // Counts the starts. A composite's step compares it before and after each item: a closure in
  // that item that stopped this action and ran it anew has begun a new run, which takes its own
  // first step in a later frame, and what is left of the old step must not drive it.
  unsigned long runs_ = 0;

 private:
  int tag_ = kInvalidTag;
};

// An action spread over a duration; `update(f)` sets the target for the fraction f in [0, 1].
class IntervalAction : public Action {
 public:
  void startWithTarget(Node* target) override;
  double step(double dt) override;
  double getDuration() const override { return duration_; }
  double getElapsed() const { return elapsed_; }

 protected:
  explicit IntervalAction(double duration) : duration_(duration < 0 ? 0 : duration) {}
  virtual void update(double fraction) = 0;

 private:
  double duration_;
  double elapsed_ = 0;
};

class MoveTo : public IntervalAction {
 public:
  static MoveTo* create(double duration, Vec2 to);
  void startWithTarget(Node* target) override;

 protected:
  MoveTo(double duration, Vec2 to) : IntervalAction(duration), to_(to) {}
  void update(double fraction) override;

 private:
  Vec2 to_, from_;
};

// Relative move. Several at once on one node add up: each one adds its own progress to wherever
// the node stands, so the others' moves are kept.
class MoveBy : public IntervalAction {
 public:
  static MoveBy* create(double duration, Vec2 delta);
  void startWithTarget(Node* target) override;
  Action* reverse() const override;

 protected:
  MoveBy(double duration, Vec2 delta) : IntervalAction(duration), delta_(delta) {}
  void update(double fraction) override;

 private:
  Vec2 delta_;
  Vec2 start_, previous_;
};

// Each step sets the rotation to its start value plus the turn times the elapsed fraction, with
// no modulo. Of several on one node the one stepped last wins. The start value and the sum are
// kept in double precision (the node's precise rotation), so an endless turn loses nothing at
// pass boundaries however many turns it has made.
class RotateBy : public IntervalAction {
 public:
  static RotateBy* create(double duration, float degrees);
  void startWithTarget(Node* target) override;
  Action* reverse() const override;
  float getTurn() const { return turn_; }

 protected:
  RotateBy(double duration, float degrees) : IntervalAction(duration), turn_(degrees) {}
  void update(double fraction) override;

 private:
  float turn_;
  double start_ = 0;
};

// Scales by a factor over the duration; the reverse scales by the inverse factor.
class ScaleBy : public IntervalAction {
 public:
  static ScaleBy* create(double duration, float factor);
  void startWithTarget(Node* target) override;
  Action* reverse() const override;

 protected:
  ScaleBy(double duration, float factor) : IntervalAction(duration), factor_(factor) {}
  void update(double fraction) override;

 private:
  float factor_;
  float start_ = 1;
};

class DelayTime : public IntervalAction {
 public:
  static DelayTime* create(double duration);
  Action* reverse() const override { return DelayTime::create(getDuration()); }

 protected:
  explicit DelayTime(double duration) : IntervalAction(duration) {}
  void update(double) override {}
};

// Zero-length actions: they run when reached and pass the whole step on.
class InstantAction : public Action {
 public:
  double step(double dt) override;
  double getDuration() const override { return 0; }

 protected:
  virtual void execute() = 0;
};

// Runs a closure once each time it is reached.
class CallFunc : public InstantAction {
 public:
  static CallFunc* create(std::function<void()> fn);

 protected:
  explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
  void execute() override;

 private:
  std::function<void()> fn_;
};

// Removes its node from its parent with clean-up. The rest of the current step of a sequence
// holding it still runs (the node is kept alive until the step ends).
class RemoveSelf : public InstantAction {
 public:
  static RemoveSelf* create();

 protected:
  RemoveSelf() = default;
  void execute() override;
};

// Items in turn; items of zero length in a row all run within one step, in order. Halted by a
// closure of one of its items, it still runs the zero-length items right after that one and
// stops before the next timed item.
class Sequence : public Action {
 public:
  static Sequence* create(std::initializer_list<Action*> items);
  static Sequence* create(const std::vector<Action*>& items);
  void startWithTarget(Node* target) override;
  double step(double dt) override;
  void halt() override;
  bool contains(const Action* other) const override;
  void forEachPart(const std::function<void(const Action*)>& visit) const override;
  double getDuration() const override;
  Action* reverse() const override;

 protected:
  explicit Sequence(const std::vector<Action*>& items);

 private:
  std::vector<RefPtr<Action>> items_;
  std::size_t index_ = 0;
  bool item_started_ = false;
};

// Restarts its inner action whenever it ends, carrying the leftover time into the next pass.
// An inner action of zero length runs once per step. Once halted it starts no further pass.
class RepeatForever : public Action {
 public:
  static RepeatForever* create(Action* inner);
  void startWithTarget(Node* target) override;
  double step(double dt) override;
  void halt() override;
  bool contains(const Action* other) const override;
  void forEachPart(const std::function<void(const Action*)>& visit) const override;
  double getDuration() const override { return std::numeric_limits<double>::infinity(); }
  Action* getInnerAction() const { return inner_.get(); }

 protected:
  explicit RepeatForever(Action* inner) : inner_(inner) {}

 private:
  RefPtr<Action> inner_;
  bool inner_started_ = false;
  double carry_ = 0;  // a rounding-sized overshoot of the last pass, owed to the next one
};

}  // namespace engine
