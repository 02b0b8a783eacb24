// SDL backend, input: SDL's mouse and key events as the engine's touches and key releases, and
// the mapping between window points and design space.
//
// A left-button press, drag and release become a touch that begins, moves and ends; other
// buttons and motion with the button up give nothing. Only key releases are passed on: Escape,
// Backspace and the AC Back key as the back key (engine::kKeyBack, 6), every other key as
// kScancodeKeyBase + its SDL scancode, which is never 6. Touch-screen events are not read
// (SDL also reports them as the left button).
#pragma once

#include <vector>

#include "engine/core/geometry.h"
#include "engine/input/event.h"

union SDL_Event;

namespace engine {

class GLView;

namespace sdl {

inline constexpr int kScancodeKeyBase = 1000;

// The engine key code of a released key, from its SDL key code and scancode.
int keyCode(int sdl_keycode, int sdl_scancode);

// Window points are SDL's window coordinates; on a HiDPI screen the renderer's output has more
// pixels than the window has points, so a point is scaled to output pixels first and then mapped
// by the view (whose frame size is the output size) into design space.
Vec2 windowToDesign(Vec2 window_point, Size window_size, Size output_size, const GLView& view);
Vec2 designToWindow(Vec2 design_point, Size window_size, Size output_size, const GLView& view);

class InputTranslator {
 public:
  // Appends what `event` means to the game to `out` (nothing for other events).
  void translate(const SDL_Event& event, Size window_size, Size output_size, const GLView& view,
                 std::vector<InputEvent>* out);
  // Forgets a press in progress, so its motion and release give nothing.
  void forgetPress() { pressed_ = false; }
  bool pressed() const { return pressed_; }

 private:
  bool pressed_ = false;
};

}  // namespace sdl
}  // namespace engine
