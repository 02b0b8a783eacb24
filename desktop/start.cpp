// The hosts' one start-up sequence, in the engine's order.
#include "desktop/start.h"

#include <cstdio>

#include "app/game_app.h"
#include "app/identifiers.h"
#include "desktop/assets_check.h"
#include "desktop/paths.h"
#include "engine/backends/headless/file_resources.h"
#include "engine/core/resources.h"
#include "engine/director/director.h"
#include "engine/platform/application.h"
#include "engine/platform/platform.h"
#include "gameplay/gameplay.h"

namespace desktop {

namespace {

// The launch as the engine's host makes it; the one-line reason when the game cannot start.
std::optional<std::string> launch() {
  engine::engine_android_app_init(engine::android::getJniEnv());
  engine::Application* app = engine::Application::getInstance();
  if (!app) return std::string("the game made no application object");
  app->initGLContextAttrs();
  if (!app->applicationDidFinishLaunching()) return std::string("the game did not finish launching");
  if (!engine::Director::instance().getOpenGLView()) return std::string("the game made no view to draw in");
  return std::nullopt;
}

}  // namespace

void say_error(const std::string& what) {
  std::fflush(stdout);
  std::fprintf(stderr, "spindora: %s\n", what.c_str());
}

std::optional<int> start_game(const Options& options, const HostSteps& host_steps) {
  if (options.settings) {
    if (auto problem = check_settings_file(*options.settings)) {
      say_error(*problem);
      return kExitCommandLine;
    }
  }
  // The installation before anything else: a broken one is reported as such, with or without a
  // display, and before any line of a headless run.
  engine::FileResources::install();
  engine::setAssetDirectory(asset_folder());
  if (auto problem = check_assets()) {
    say_error(*problem);
    return kExitFailed;
  }
  if (host_steps && !host_steps()) return kExitFailed;

  load_app_settings(executable_folder() + "spindora.conf");
  if (options.level) {
    const int level = *options.level;
    set_first_scene([level] {
      Gameplay::level_no = level;
      return Gameplay::createScene();
    });
  }
  if (auto problem = launch()) {
    say_error(*problem);
    return kExitFailed;
  }
  return std::nullopt;
}

}  // namespace desktop
