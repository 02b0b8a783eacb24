// A fresh world for the menu screens: the headless engine, a stored-settings file of the test's
// own, the ads stand-in, the progress values, the identifiers and the platform hooks all back
// to their start.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ads/ads.h"
#include "app/identifiers.h"
#include "engine/director/director.h"
#include "engine/platform/platform.h"
#include "engine/settings/app_config.h"
#include "engine/settings/settings.h"
#include "gameplay/gameplay.h"
#include "harness/harness.h"

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("spindora-menus-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    engine::UserDefault::getInstance().reset();
    engine::UserDefault::getInstance().open(settingsPath());
    engine::AppConfig::getInstance().reset();
    set_app_identifiers(AppIdentifiers{});
    ads::ResetStandIn();
    Gameplay::level_no = 1;
    Gameplay::bestlevel = 1;
  }
  void TearDown() override {
    engine::platform::setUrlOpener(nullptr);
    engine::platform::setExitHandler(nullptr);
    engine::UserDefault::getInstance().reset();
    engine::AppConfig::getInstance().reset();
    set_app_identifiers(AppIdentifiers{});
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

  // The scene requests made after the first scene, as "Name transition seconds".
  std::vector<std::string> requestsAfterFirst() const {
    std::vector<std::string> out;
    const auto& all = world.sceneRequests();
    for (std::size_t i = 1; i < all.size(); ++i) {
      std::ostringstream s;
      s << all[i].scene << " " << all[i].transition << " " << all[i].seconds;
      out.push_back(s.str());
    }
    return out;
  }

  harness::World world;

 private:
  std::filesystem::path dir_;
};
