// A fresh process as far as start-up can tell: no application object, the ads stand-in and the
// identifiers at their start, a settings file of the test's own, the Android log recorded.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ads/ads.h"
#include "app/game_app.h"
#include "app/identifiers.h"
#include "engine/director/gl_view.h"
#include "engine/platform/application.h"
#include "engine/platform/platform.h"
#include "engine/settings/app_config.h"
#include "engine/settings/settings.h"
#include "gameplay/gameplay.h"
#include "harness/harness.h"

class AppTest : public ::testing::Test {
 protected:
  struct AndroidLine {
    int priority;
    std::string tag, text;
    bool operator==(const AndroidLine& o) const {
      return priority == o.priority && tag == o.tag && text == o.text;
    }
  };

  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("spindora-app-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    engine::UserDefault::getInstance().reset();
    engine::UserDefault::getInstance().open((dir_ / "settings.txt").string());
    engine::AppConfig::getInstance().reset();
    set_app_identifiers(AppIdentifiers{});
    ads::ResetStandIn();
    Gameplay::level_no = 1;
    Gameplay::bestlevel = 1;
    engine::android::setLogWriter([this](int priority, const std::string& tag, const std::string& text) {
      android_log.push_back({priority, tag, text});
    });
  }

  void TearDown() override {
    // The process's one application object; a test process makes one per test.
    delete engine::Application::getInstance();
    set_first_scene(nullptr);
    engine::android::setLogWriter(nullptr);
    engine::GLView::setDefaultFrameSize({720, 1280});
    engine::UserDefault::getInstance().reset();
    engine::AppConfig::getInstance().reset();
    set_app_identifiers(AppIdentifiers{});
    std::filesystem::remove_all(dir_);
  }

  // What the engine's Android host does: load the library, ask for the context attributes,
  // report launch finished.
  bool start() {
    engine::engine_android_app_init(engine::android::getJniEnv());
    engine::Application* app = engine::Application::getInstance();
    if (!app) return false;
    app->initGLContextAttrs();
    return app->applicationDidFinishLaunching();
  }

  std::filesystem::path dir() const { return dir_; }

  harness::World world;
  std::vector<AndroidLine> android_log;

 private:
  std::filesystem::path dir_;
};
