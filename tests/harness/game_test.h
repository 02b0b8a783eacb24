// The base of the game's test fixtures: every process-wide value of the engine and of the game
// back at its start (engine::resetProcessState, reset_game_state), a fresh headless world on
// them, and a stored-settings file in a folder of the test's own. Header-only: the tests that
// use it link the game.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "ads/ads.h"
#include "app/game_app.h"
#include "app/identifiers.h"
#include "engine/director/director.h"
#include "engine/platform/platform.h"
#include "engine/settings/app_config.h"
#include "engine/settings/settings.h"
#include "gameplay/gameplay.h"
#include "harness/harness.h"

namespace harness {

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("spindora-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    engine::resetProcessState();
    reset_game_state();
    world.reset();  // the world's hooks again, on the fresh engine
    engine::UserDefault::getInstance().open(settingsPath());
  }

  void TearDown() override {
    engine::resetProcessState();
    reset_game_state();
    std::filesystem::remove_all(dir_);
  }

  std::string settingsPath() const { return (dir_ / "settings.txt").string(); }
  std::filesystem::path dir() const { return dir_; }

  // The running scene's layer as a T, or null when another screen runs.
  template <typename T>
  T* layer() const {
    engine::Scene* scene = world.scene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<T*>(scene->getChildren()[0].get());
  }

  // Steps until game time `t`, a whole number of frames from 0.
  void until(double t) {
    const long target = std::lround(t * 60);
    const long now = engine::Director::instance().getFrameCount();
    if (target > now) world.step(static_cast<int>(target - now));
  }

  World world;

 private:
  std::filesystem::path dir_;
};

}  // namespace harness
