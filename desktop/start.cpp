// The game's start, in the engine's order.
#include "desktop/start.h"

#include "engine/director/director.h"
#include "engine/platform/application.h"
#include "engine/platform/platform.h"

namespace desktop {

std::optional<std::string> launch_game() {
  engine::engine_android_app_init(engine::android::getJniEnv());
  engine::Application* app = engine::Application::getInstance();
  if (!app) return std::string("the game made no application object");
  app->initGLContextAttrs();
  if (!app->applicationDidFinishLaunching()) return std::string("the game did not finish launching");
  if (!engine::Director::instance().getOpenGLView()) return std::string("the game made no view to draw in");
  return std::nullopt;
}

}  // namespace desktop
