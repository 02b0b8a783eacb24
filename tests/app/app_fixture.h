// A fresh process as far as start-up can tell: no application object, the ads stand-in and the
// identifiers at their start, a settings file of the test's own, the Android log recorded.
#pragma once

#include <string>
#include <vector>

#include "app/game_app.h"
#include "engine/director/gl_view.h"
#include "engine/platform/application.h"
#include "harness/game_test.h"

class AppTest : public harness::GameTest {
 protected:
  struct AndroidLine {
    int priority;
    std::string tag, text;
    bool operator==(const AndroidLine& o) const {
      return priority == o.priority && tag == o.tag && text == o.text;
    }
  };

  void SetUp() override {
    GameTest::SetUp();
    engine::android::setLogWriter([this](int priority, const std::string& tag, const std::string& text) {
      android_log.push_back({priority, tag, text});
    });
  }

  void TearDown() override {
    // The process's one application object; a test process makes one per test.
    delete engine::Application::getInstance();
    set_first_scene(nullptr);
    engine::android::setLogWriter(nullptr);
    engine::GLView::setDefaultFrameSize({});
    GameTest::TearDown();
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

  std::vector<AndroidLine> android_log;
};
