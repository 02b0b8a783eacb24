// The start entry: the engine calls it when it loads the game. It announces itself in the
// Android log and makes the application object, which the engine drives from then on.
#include "app/game_app.h"
#include "engine/platform/platform.h"

extern "C" void engine_android_app_init(engine::android::JniEnv*) {
  engine::android::logWrite(engine::android::kDebug, "main", "engine_android_app_init");
  // Not kept: the application base registers the instance as the process's application, and it
  // lives until the process ends.
  new GameApp();
}
