// The game tests' world: a fresh headless engine per test, driven frame by frame with scripted
// taps and key releases, with the debug log and every scene request recorded, and look-ups of
// the running scene's sprites, buttons and labels.
#pragma once

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/input/event.h"

namespace ads {
class BannerView;
}

namespace harness {

class World {
 public:
  // A fresh engine (engine::resetProcessState), the headless backend installed, the game's
  // assets as the asset folder, the debug log captured.
  World();
  // The engine's process state reset again: nothing of the world stays behind.
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // A fresh director and this world's hooks again, for the next case of a table. The rest of
  // the process state (stored settings, platform hooks) stays as the test set it.
  void reset();

  // Runs `first` as the first scene (it is recorded as a request with transition "none").
  void run(engine::Scene* first);
  // Runs `frames` frames of 1/60 s; input queued by tap() and key() goes to the first of them.
  void step(int frames = 1);
  // Runs as many frames as `s` seconds round to.
  void seconds(double s);
  // Queues a touch that begins and ends at design point (x, y), for the next frame.
  void tap(float x, float y);
  // Queues a key release, for the next frame.
  void key(int code);

  // The running scene (during a transition, the outgoing one).
  engine::Scene* scene() const;
  // Sprites and buttons of the running scene whose image is now `image`, in tree order
  // (parents before children, children in the order added).
  std::vector<engine::Node*> findByImage(const std::string& image) const;
  // Labels of the running scene, in tree order.
  std::vector<engine::Label*> labels() const;

  // Debug-log lines since the world began or since clearLog.
  const std::vector<std::string>& logLines() const { return log_; }
  void clearLog() { log_.clear(); }

  // Every scene replacement asked for (and the first scene), in order.
  struct SceneRequest {
    std::string scene;       // the new scene's content name: its layer's class name
    std::string transition;  // "none", "fade" or "jumpzoom"
    double seconds;          // the transition's length
    double time;             // game time of the request
  };
  const std::vector<SceneRequest>& sceneRequests() const { return requests_; }

  // The ads stand-in's newest live banner view, or null when none is alive.
  ads::BannerView* banner() const;

 private:
  void begin();

  std::vector<engine::InputEvent> queued_;
  std::vector<std::string> log_;
  std::vector<SceneRequest> requests_;
};

}  // namespace harness
