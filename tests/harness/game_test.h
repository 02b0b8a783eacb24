// The base of the game's test fixtures: every process-wide value of the engine and of the game
// back at its start (engine::resetProcessState, reset_game_state), a fresh headless world on
// them, and a stored-settings file in a folder of the test's own (a harness::TestFolder).
// Header-only: the tests that use it link the game.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ads/ads.h"
#include "app/game_app.h"
#include "app/identifiers.h"
#include "engine/director/director.h"
#include "engine/platform/platform.h"
#include "engine/settings/app_config.h"
#include "engine/settings/settings.h"
#include "gameplay/gameplay.h"
#include "harness/harness.h"
#include "harness/process.h"

namespace harness {

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::resetProcessState();
    reset_game_state();
    world.reset();  // the world's hooks again, on the fresh engine
    engine::UserDefault::getInstance().open(settingsPath());
  }

  void TearDown() override {
    engine::resetProcessState();
    reset_game_state();
  }

  std::string settingsPath() const { return (dir() / "settings.txt").string(); }
  std::filesystem::path dir() const { return folder_.path(); }

  // The running scene's layer as a T, or null when another screen runs.
  template <typename T>
  T* layer() const {
    engine::Scene* scene = world.scene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<T*>(scene->getChildren()[0].get());
  }

  // Every scene request so far, the first scene's included, as "Name transition seconds".
  std::vector<std::string> requestTexts() const {
    std::vector<std::string> out;
    for (const World::SceneRequest& r : world.sceneRequests()) {
      std::ostringstream s;
      s << r.scene << " " << r.transition << " " << r.seconds;
      out.push_back(s.str());
    }
    return out;
  }

  // Steps until game time `t`, a whole number of frames from 0.
  void until(double t) {
    const long target = std::lround(t * 60);
    const long now = engine::Director::instance().getFrameCount();
    if (target > now) world.step(static_cast<int>(target - now));
  }

  World world;

 private:
  TestFolder folder_{"spindora-test"};
};

}  // namespace harness
