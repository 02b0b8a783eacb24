// SDL mouse and key events to engine input events.
#include "engine/backends/sdl/sdl_input.h"

#include <SDL.h>

#include "engine/director/gl_view.h"

namespace engine::sdl {

// Turns SDL mouse and key events into engine events, with one flag kept between calls: whether a
// left press is in progress. Mouse positions pass through output pixels on their way to design
// space, and designToWindow takes the same two steps backwards. Key releases do not depend on the
// flag.
int keyCode(int sdl_keycode, int sdl_scancode) {
  switch (sdl_keycode) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
      return kKeyBack;
    default:
      return kScancodeKeyBase + sdl_scancode;
  }
}

namespace {

// Scales each axis on its own: from 400 x 300 to 800 x 900, (100, 50) becomes (200, 150). A source
// side of zero or less leaves its axis unscaled, which avoids dividing by zero.
Vec2 scaleBetween(Vec2 p, Size from, Size to) {
  const double sx = from.width > 0 ? static_cast<double>(to.width) / from.width : 1;
  const double sy = from.height > 0 ? static_cast<double>(to.height) / from.height : 1;
  return {static_cast<float>(p.x * sx), static_cast<float>(p.y * sy)};
}

}  // namespace

Vec2 windowToDesign(Vec2 window_point, Size window_size, Size output_size, const GLView& view) {
  return view.screenToDesign(scaleBetween(window_point, window_size, output_size));
}

Vec2 designToWindow(Vec2 design_point, Size window_size, Size output_size, const GLView& view) {
  return scaleBetween(view.designToScreen(design_point), output_size, window_size);
}

void InputTranslator::translate(const SDL_Event& e, Size window_size, Size output_size,
                                const GLView& view, std::vector<InputEvent>* out) {
  const auto at = [&](int x, int y) {
    return windowToDesign({static_cast<float>(x), static_cast<float>(y)}, window_size, output_size,
                          view);
  };
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT) break;
      pressed_ = true;
      out->push_back(InputEvent::touchBegan(at(e.button.x, e.button.y)));
      break;
    case SDL_MOUSEMOTION:
      if (pressed_) out->push_back(InputEvent::touchMoved(at(e.motion.x, e.motion.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      // A release with no press on record, as after forgetPress, is dropped, so the game gets no
      // touch end without a beginning.
      if (e.button.button != SDL_BUTTON_LEFT || !pressed_) break;
      pressed_ = false;
      out->push_back(InputEvent::touchEnded(at(e.button.x, e.button.y)));
      break;
    case SDL_KEYUP:
      out->push_back(InputEvent::keyReleased(keyCode(e.key.keysym.sym, e.key.keysym.scancode)));
      break;
    default:
      break;
  }
}

}  // namespace engine::sdl
