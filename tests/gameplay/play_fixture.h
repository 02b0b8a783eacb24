// A play scene on a fresh headless engine: open a level, tap, step to a game time, read the
// layer's members and the stored settings.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "ads/ads.h"
#include "engine/director/director.h"
#include "engine/settings/settings.h"
#include "gameplay/gameplay.h"
#include "harness/harness.h"

class PlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("spindora-play-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    engine::UserDefault::getInstance().reset();
    engine::UserDefault::getInstance().open(settingsPath());
    ads::ResetStandIn();
    Gameplay::level_no = 1;
    Gameplay::bestlevel = 1;
  }
  void TearDown() override {
    engine::UserDefault::getInstance().reset();
    std::filesystem::remove_all(dir_);
  }

  std::string settingsPath() const { return (dir_ / "settings.txt").string(); }

  // Opens a play scene of `level` as the first scene, at game time 0.
  Gameplay* play(int level) {
    Gameplay::level_no = level;
    world.run(Gameplay::createScene());
    return layer();
  }

  // The running scene's play layer (null once another screen runs).
  Gameplay* layer() const {
    engine::Scene* scene = world.scene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<Gameplay*>(scene->getChildren()[0].get());
  }

  // Steps until game time `t` (a whole number of frames from 0).
  void until(double t) {
    const long target = std::lround(t * 60);
    const long now = engine::Director::instance().getFrameCount();
    if (target > now) world.step(static_cast<int>(target - now));
  }

  // A tap delivered in the first frame that starts at `t`.
  void tapAt(double t, float x = 360, float y = 300) {
    until(t);
    world.tap(x, y);
  }

  harness::World world;

 private:
  std::filesystem::path dir_;
};
