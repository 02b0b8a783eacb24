// The application object: the engine drives it through its lifecycle (GL context attributes,
// launch finished, background, foreground). The start entry (app/main.cpp) makes the one
// instance, which lives until the process ends; nothing in the game keeps a pointer to it.
//
// GameApp derives privately: the game's own code never treats it as an engine::Application.
// The host reaches the lifecycle through engine::Application::getInstance(), whose public
// virtual interface dispatches to the overrides below.
#pragma once

#include <functional>

#include "engine/core/geometry.h"
#include "engine/core/scene.h"
#include "engine/platform/application.h"

class GameApp : private engine::Application {
 public:
  // The design resolution, and the three tiers of the content-scale choice; all 720 x 1280, so
  // the content scale factor is 1.0 on every screen.
  static const engine::Size design_size;
  static const engine::Size small_size;
  static const engine::Size medium_size;
  static const engine::Size large_size;

  GameApp() = default;

  ~GameApp() override;
  // The view (made titled "Spindora" only when the engine has none), statistics off, 1/60 s
  // frames, the no-border design resolution, the content scale, the default button-title font,
  // the ads client, the first scene.
  bool applicationDidFinishLaunching() override;
  // Stops the frame loop: no action, level script or per-frame step advances meanwhile.
  void applicationDidEnterBackground() override;
  // Starts the frame loop again.
  void applicationWillEnterForeground() override;
  // RGBA 8 bits each, depth 24, stencil 8.
  void initGLContextAttrs() override;
};

// Lets a host start somewhere other than the splash screen (the headless command line's
// `--level N` starts in a play scene). Launch finished runs `factory()` as the first scene; an
// empty function restores the splash screen.
void set_first_scene(std::function<engine::Scene*()> factory);

// Puts every process-wide value of the game back as a new process has it, for tests: the
// progress (`Gameplay::level_no`, `Gameplay::bestlevel`), the identifiers, the first scene and
// the ads client stand-in. The engine's own state is engine::resetProcessState's.
void reset_game_state();
