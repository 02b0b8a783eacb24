// The director: the running scene, scene replacement and transitions, the frame loop's one
// frame, and the services a frame uses (actions, per-frame updates, input, the GL view).
//
// One frame (runFrame), in this order:
//   1. a transition whose time is up ends (the outgoing scene is released);
//   2. input: touches and key releases go to the running scene, none while a transition runs;
//   3. game time advances by the frame interval; every running action steps;
//   4. every per-frame update runs, in the order scheduled;
//   5. the scene replacement asked for last during the frame takes effect;
//   6. the draw hook (the backend) draws;
//   7. the autorelease pool is drained.
// A scene brought in through a transition runs (actions, updates) from the frame after it was
// asked for; the outgoing scene keeps stepping until the transition has lasted its seconds. A
// 0-second transition swaps at the start of the next frame.
//
// There is one director per process; `reset` gives tests a fresh world, and
// `resetProcessState` a fresh engine.
//
// Nodes reach the director, so engine/core, engine/actions and the director are one layer, on
// purpose: a node's runAction, stop and scheduleUpdate calls and its destructor go to the
// director's action manager and scheduler, and layers and scenes take their size from its
// design resolution. The services a frame uses live in this one object, so the frame order
// above holds for every node and a reset clears them all at once; a node keeps no timers or
// lists of its own to go stale.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/actions/action_manager.h"
#include "engine/core/ref.h"
#include "engine/director/gl_view.h"
#include "engine/director/scheduler.h"
#include "engine/input/dispatcher.h"
#include "engine/input/event.h"

namespace engine {

class Scene;

// Puts every process-wide piece of the engine back as a new process has it, for tests: the
// director (its `reset`), the stored settings and the app settings store, the platform hooks
// (URL opener, exit handler, Android log writer), the debug log's sink, the GL view's defaults,
// the resources backend and the asset folder; and it deletes the application object. The one
// list of the engine's process state: a fixture calls this instead of resetting parts itself.
void resetProcessState();

struct Transition {
  enum class Kind { kNone, kFade, kJumpZoom };
  Kind kind = Kind::kNone;
  double seconds = 0;

  static Transition none() { return {}; }
  // The outgoing scene fades to black over the first half, the incoming one fades in after.
  static Transition fade(double seconds) { return {Kind::kFade, seconds}; }
  // The outgoing scene shrinks and jumps away, the incoming one jumps in and grows back.
  static Transition jumpZoom(double seconds) { return {Kind::kJumpZoom, seconds}; }
  std::string_view name() const;
};

// A transition in progress, for the renderer.
struct TransitionState {
  Transition transition;
  Scene* outgoing = nullptr;
  Scene* incoming = nullptr;
  double elapsed = 0;  // seconds since it began
  double progress() const {
    return transition.seconds > 0 ? std::min(1.0, elapsed / transition.seconds) : 1.0;
  }
};

class Director {
 public:
  static Director& instance();

  // Ends every scene and clears actions, updates, input state, the view and the pool; the
  // settings the application makes at launch (interval, statistics, content scale, the default
  // button-title font) return to their start values.
  void reset();

  // --- view and settings -------------------------------------------------------------------
  GLView* getOpenGLView() const { return view_.get(); }
  void setOpenGLView(std::unique_ptr<GLView> view);
  // The design resolution the application set on the view (zero while there is no view).
  Size getWinSize() const;
  Size getVisibleSize() const;
  Vec2 getVisibleOrigin() const;
  void setAnimationInterval(double seconds) { interval_ = seconds; }
  double getAnimationInterval() const { return interval_; }
  void setDisplayStats(bool on) { display_stats_ = on; }
  bool isDisplayStats() const { return display_stats_; }
  void setContentScaleFactor(float f) { content_scale_ = f; }
  float getContentScaleFactor() const { return content_scale_; }

  // --- scenes ------------------------------------------------------------------------------
  // The first scene: it runs at once.
  void runWithScene(Scene* scene);
  // Asks for `scene` to replace the running scene after this frame's step; the last request of
  // a frame wins and the scenes it displaces are released without running. A null scene (a
  // factory that failed) is refused with one log line and the running scene stays.
  void replaceScene(Scene* scene, Transition transition = Transition::none());
  // The scene that gets input: during a transition, the outgoing one until it ends.
  Scene* getRunningScene() const { return running_.get(); }
  bool isInTransition() const { return transition_.incoming != nullptr; }
  const TransitionState& getTransition() const { return transition_; }

  // --- frame loop --------------------------------------------------------------------------
  void stopAnimation() { animating_ = false; }
  void startAnimation() { animating_ = true; }
  bool isAnimating() const { return animating_; }
  // Runs one frame of `getAnimationInterval()` seconds with the input given.
  void runFrame(const std::vector<InputEvent>& input = {});
  // Game time in seconds: the start of the frame during input, its end during the step.
  double getTime() const { return time_; }
  long getFrameCount() const { return frames_; }

  ActionManager& getActionManager() { return actions_; }
  Scheduler& getScheduler() { return scheduler_; }
  EventDispatcher& getEventDispatcher() { return dispatcher_; }

  // --- host hooks --------------------------------------------------------------------------
  // Told of every scene replacement when it is asked for (and of the first scene).
  std::function<void(Scene*, const Transition&)> onSceneRequested;
  // Draws the frame (the SDL backend); null in headless runs.
  std::function<void()> drawHook;

 private:
  Director() = default;
  void endTransition();
  void applyPending();

  std::unique_ptr<GLView> view_;
  double interval_ = 1.0 / 60.0;
  bool display_stats_ = false;
  float content_scale_ = 1;
  bool animating_ = true;
  double time_ = 0;
  long frames_ = 0;

  RefPtr<Scene> running_;
  RefPtr<Scene> pending_;
  Transition pending_transition_;
  TransitionState transition_;
  RefPtr<Scene> incoming_hold_;  // keeps the incoming scene during its transition

  ActionManager actions_;
  Scheduler scheduler_;
  EventDispatcher dispatcher_;
};

}  // namespace engine
