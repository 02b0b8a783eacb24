// The test world over the headless engine.
#include "harness/harness.h"

#include <cmath>
#include <functional>

#include "ads/ads.h"
#include "app/assets.h"
#include "engine/backends/headless/file_resources.h"
#include "engine/core/resources.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"

namespace harness {

namespace {

// Pre-order walk: a node, then each of its children in the order added.
void walk(engine::Node* node, const std::function<void(engine::Node*)>& visit) {
  visit(node);
  // The loop at each level is still open while visit runs on the nodes below, so a visitor should
  // only read the tree and leave its children as they are.
  for (const auto& child : node->getChildren()) walk(child.get(), visit);
}

}  // namespace

World::World() {
  engine::resetProcessState();
  begin();
}

// The log sink and onSceneRequested set in begin() both capture this, so neither may outlive the
// world; this reset is the step that has to drop them.
World::~World() { engine::resetProcessState(); }

void World::reset() { begin(); }

void World::begin() {
  engine::Director& director = engine::Director::instance();
  director.reset();
  // Input queued but not yet stepped is dropped too, so a tap left over from one case can't reach
  // the next.
  queued_.clear();
  log_.clear();
  requests_.clear();
  engine::FileResources::install();
  engine::setAssetDirectory(SPINDORA_TEST_ASSETS);
  // What the application gives the engine at launch, for screens built without one.
  engine::Button::setDefaultTitleFont(game_assets::kTitleFont);
  engine::setLogSink([this](const std::string& line) { log_.push_back(line); });
  director.onSceneRequested = [this](engine::Scene* scene, const engine::Transition& t) {
    // The names are copied into strings, so a record stays readable after its scene is gone. The
    // time is taken when the request is made, not when the transition ends.
    requests_.push_back({std::string(scene->contentName()), std::string(t.name()), t.seconds,
                         engine::Director::instance().getTime()});
  };
}

void World::run(engine::Scene* first) { engine::Director::instance().runWithScene(first); }

void World::step(int frames) {
  for (int i = 0; i < frames; ++i) {
    std::vector<engine::InputEvent> input;
    // The swap empties the queue before the frame runs, so the first frame gets all queued input
    // and later ones get none. With frames at 0 the queue is kept for the next call.
    input.swap(queued_);
    engine::Director::instance().runFrame(input);
  }
}

void World::seconds(double s) {
  // Rounding keeps a quotient just under a whole number from losing a frame: 0.5 s at 1/60 s a
  // frame gives 30.
  step(static_cast<int>(std::lround(s / engine::Director::instance().getAnimationInterval())));
}

void World::tap(float x, float y) {
  queued_.push_back(engine::InputEvent::touchBegan({x, y}));
  queued_.push_back(engine::InputEvent::touchEnded({x, y}));
}

void World::key(int code) { queued_.push_back(engine::InputEvent::keyReleased(code)); }

engine::Scene* World::scene() const { return engine::Director::instance().getRunningScene(); }

std::vector<engine::Node*> World::findByImage(const std::string& image) const {
  std::vector<engine::Node*> found;
  if (engine::Scene* s = scene()) {
    walk(s, [&](engine::Node* n) {
      // The name is compared at the time of the call, so a sprite whose texture was changed is
      // found under its new image only.
      if (auto* sprite = dynamic_cast<engine::Sprite*>(n)) {
        if (sprite->getTextureName() == image) found.push_back(n);
      } else if (auto* button = dynamic_cast<engine::Button*>(n)) {
        if (button->getImageName() == image) found.push_back(n);
      }
    });
  }
  return found;
}

std::vector<engine::Label*> World::labels() const {
  std::vector<engine::Label*> found;
  if (engine::Scene* s = scene()) {
    walk(s, [&](engine::Node* n) {
      if (auto* label = dynamic_cast<engine::Label*>(n)) found.push_back(label);
    });
  }
  return found;
}

ads::BannerView* World::banner() const {
  const auto& live = ads::LiveBanners();
  // back() on an empty list is undefined, hence the check first.
  return live.empty() ? nullptr : live.back();
}

}  // namespace harness
