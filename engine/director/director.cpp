// The frame: input, actions, updates, the scene swap, drawing, the pool.
#include "engine/director/director.h"

#include "engine/core/constants.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/platform/platform.h"
#include "engine/settings/app_config.h"
#include "engine/settings/settings.h"

namespace engine {

std::string_view Transition::name() const {
  switch (kind) {
    case Kind::kFade:
      return "fade";
    case Kind::kJumpZoom:
      return "jumpzoom";
    case Kind::kNone:
      break;
  }
  return "none";
}

Director& Director::instance() {
  // Never destroyed: nodes released during static destruction would still ask for it.
  static Director* director = new Director();
  return *director;
}

void Director::setOpenGLView(std::unique_ptr<GLView> view) { view_ = std::move(view); }

Size Director::getWinSize() const { return view_ ? view_->getDesignResolutionSize() : Size{}; }

Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : getWinSize(); }

Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2{}; }

void Director::runWithScene(Scene* scene) {
  if (!scene) {
    log("engine: runWithScene: no scene to run (its factory failed)");
    return;
  }
  if (onSceneRequested) onSceneRequested(scene, Transition::none());
  // With a scene already running, this acts as a replacement without a transition effect: the
  // request waits in pending_ until applyPending and overwrites an earlier one.
  if (running_) {
    pending_ = scene;
    pending_transition_ = Transition::none();
    return;
  }
  running_ = scene;
  scene->onEnter();
}

void Director::replaceScene(Scene* scene, Transition transition) {
  if (!scene) {
    log("engine: replaceScene: no scene to show (its factory failed); the running scene stays");
    return;
  }
  if (onSceneRequested) onSceneRequested(scene, transition);
  // A scene displaced here was never shown; dropping the reference releases it unrun.
  pending_ = scene;
  pending_transition_ = transition;
}

void Director::endTransition() {
  // This reference keeps the outgoing scene alive while running_ moves on, so its onExit and
  // cleanup run on a live object, with the incoming scene already the running one.
  RefPtr<Scene> outgoing = running_;
  running_ = incoming_hold_;
  incoming_hold_.reset();
  transition_ = {};
  // Touch claims hold nodes of the outgoing scene; forgetting them keeps a later move or end from
  // reaching its listeners.
  dispatcher_.clear();
  if (outgoing) {
    outgoing->onExit();
    outgoing->cleanup();
  }
}

void Director::applyPending() {
  if (!pending_) return;
  // Emptying pending_ before onEnter runs means a replaceScene made inside onEnter is kept for the
  // next frame instead of being wiped.
  RefPtr<Scene> next = std::move(pending_);
  pending_.reset();
  // A request during a transition cuts it short: the incoming scene becomes the running one, then
  // serves as the outgoing scene of the new transition.
  if (isInTransition()) endTransition();
  if (!running_) {
    running_ = next;
    next->onEnter();
    return;
  }
  // running_ stays the outgoing scene here. Even a 0-second change passes through this state, and
  // the next runFrame ends it before handling input.
  transition_ = {pending_transition_, running_.get(), next.get(), 0};
  incoming_hold_ = next;
  next->onEnter();
}

void Director::runFrame(const std::vector<InputEvent>& input) {
  // Summed intervals carry rounding error, hence the tolerance: 0.5 seconds at 1/60 takes 30
  // additions, whose sum may fall just short of 0.5.
  if (isInTransition() && transition_.elapsed >= transition_.transition.seconds - kTimeEpsilon)
    endTransition();
  if (!isInTransition() && running_) {
    for (const InputEvent& event : input) dispatcher_.dispatch(event, running_.get());
  }
  time_ += interval_;
  actions_.update(interval_);
  scheduler_.update(interval_);
  // A transition begun below starts at 0; one already running has lasted one more frame.
  if (isInTransition()) transition_.elapsed += interval_;
  applyPending();
  if (drawHook) drawHook();
  AutoreleasePool::instance().drain();
  ++frames_;
}

void Director::reset() {
  // A request still pending has not called onEnter, so it is dropped without onExit; an incoming
  // scene has entered and needs both calls below.
  pending_.reset();
  if (incoming_hold_) {
    incoming_hold_->onExit();
    incoming_hold_->cleanup();
  }
  if (running_) {
    running_->onExit();
    running_->cleanup();
  }
  incoming_hold_.reset();
  running_.reset();
  transition_ = {};
  // Clearing after the scenes have exited also drops any action or update that their onExit or
  // cleanup added.
  actions_.clear();
  scheduler_.clear();
  dispatcher_.clear();
  AutoreleasePool::instance().drain();
  view_.reset();
  interval_ = 1.0 / 60.0;
  display_stats_ = false;
  content_scale_ = 1;
  animating_ = true;
  Button::setDefaultTitleFont({});
  time_ = 0;
  frames_ = 0;
  onSceneRequested = nullptr;
  drawHook = nullptr;
}

void resetProcessState() {
  // The scenes go first: releasing them may still log or read settings.
  Director::instance().reset();
  delete Application::getInstance();
  UserDefault::getInstance().reset();
  AppConfig::getInstance().reset();
  platform::setUrlOpener(nullptr);
  platform::setExitHandler(nullptr);
  android::setLogWriter(nullptr);
  setLogSink(nullptr);
  GLView::resetDefaults();
  setResources(nullptr);
  setAssetDirectory("");
}

}  // namespace engine
