// The SDL backend's input: window points to design space and back (HiDPI included), and the
// SDL events a player makes turned into the game's touches and key releases.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/backends/sdl/sdl_input.h"
#include "engine/director/gl_view.h"

namespace {

using engine::InputEvent;
using engine::Size;
using engine::Vec2;

engine::GLView viewOf(Size output) {
  engine::GLView view("test");
  view.setFrameSize(output.width, output.height);
  view.setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::kNoBorder);
  return view;
}

struct Screen {
  Size window, output;  // window in SDL's points, output in pixels
};

// A HiDPI phone-shaped window (2 pixels a point, sides cropped) and a landscape one (top and
// bottom cropped).
const Screen kScreens[] = {{{540, 1170}, {1080, 2340}}, {{1920, 1080}, {1920, 1080}}};

TEST(SdlMapping, WindowPointsRoundTripWithinHalfAPixel) {
  for (const Screen& s : kScreens) {
    const engine::GLView view = viewOf(s.output);
    const Vec2 centre = engine::sdl::windowToDesign({s.window.width / 2, s.window.height / 2},
                                                    s.window, s.output, view);
    EXPECT_NEAR(centre.x, 360, 1e-3) << s.window.width << " x " << s.window.height;
    EXPECT_NEAR(centre.y, 640, 1e-3) << s.window.width << " x " << s.window.height;
    for (const Vec2 w :
         {Vec2(0, 0), Vec2(13.5f, 1000.25f), Vec2(s.window.width - 1, s.window.height - 1),
          Vec2(s.window.width / 3, s.window.height / 7)}) {
      const Vec2 d = engine::sdl::windowToDesign(w, s.window, s.output, view);
      const Vec2 back = engine::sdl::designToWindow(d, s.window, s.output, view);
      EXPECT_LE(std::fabs(back.x - w.x), 0.5f)
          << "window (" << w.x << ", " << w.y << ") -> design (" << d.x << ", " << d.y << ") -> ("
          << back.x << ", " << back.y << ")";
      EXPECT_LE(std::fabs(back.y - w.y), 0.5f)
          << "window (" << w.x << ", " << w.y << ") -> design (" << d.x << ", " << d.y << ") -> ("
          << back.x << ", " << back.y << ")";
    }
  }
  // The phone's top-left window point is the top of the design area, 64.6 in from its left.
  const engine::GLView phone = viewOf(kScreens[0].output);
  const Vec2 corner =
      engine::sdl::windowToDesign({0, 0}, kScreens[0].window, kScreens[0].output, phone);
  EXPECT_NEAR(corner.x, (720 - 1080 / (2340 / 1280.0)) / 2, 1e-3);
  EXPECT_NEAR(corner.y, 1280, 1e-3);
}

SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scancode;
  return e;
}

TEST(SdlInput, LeftButtonIsATouchAndKeyReleasesKeepTheirCodes) {
  const Screen& s = kScreens[0];
  const engine::GLView view = viewOf(s.output);
  struct Case {
    SDL_Event event;
    std::vector<InputEvent::Type> want;
    Vec2 at;   // touches: the design point
    int code;  // key releases
  };
  using T = InputEvent::Type;
  const Case cases[] = {
      {mouse(SDL_MOUSEMOTION, 270, 585), {}, {}, 0},                        // no button held
      {mouse(SDL_MOUSEBUTTONDOWN, 270, 585, SDL_BUTTON_RIGHT), {}, {}, 0},  // not the left
      {mouse(SDL_MOUSEBUTTONUP, 270, 585), {}, {}, 0},                      // no press to end
      {mouse(SDL_MOUSEBUTTONDOWN, 270, 585), {T::kTouchBegan}, {360, 640}, 0},
      {mouse(SDL_MOUSEMOTION, 270, 1053), {T::kTouchMoved}, {360, 128}, 0},
      {mouse(SDL_MOUSEBUTTONUP, 270, 1053, SDL_BUTTON_RIGHT), {}, {}, 0},
      {mouse(SDL_MOUSEBUTTONUP, 270, 1053), {T::kTouchEnded}, {360, 128}, 0},
      {mouse(SDL_MOUSEMOTION, 100, 100), {}, {}, 0},                    // released
      {key(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), {}, {}, 0},  // presses: nothing
      {key(SDL_KEYUP, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), {T::kKeyReleased}, {}, engine::kKeyBack},
      {key(SDL_KEYUP, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE),
       {T::kKeyReleased},
       {},
       engine::kKeyBack},
      {key(SDL_KEYUP, SDLK_AC_BACK, SDL_SCANCODE_AC_BACK), {T::kKeyReleased}, {}, engine::kKeyBack},
      {key(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A), {T::kKeyReleased}, {}, 1000 + SDL_SCANCODE_A},
      // The scancode whose plain number is 6 (C) must not read as the back key.
      {key(SDL_KEYUP, SDLK_c, SDL_SCANCODE_C), {T::kKeyReleased}, {}, 1000 + SDL_SCANCODE_C},
  };
  engine::sdl::InputTranslator input;
  int n = 0;
  for (const Case& c : cases) {
    std::vector<InputEvent> out;
    input.translate(c.event, s.window, s.output, view, &out);
    ++n;
    ASSERT_EQ(out.size(), c.want.size()) << "case " << n;
    if (out.empty()) continue;
    EXPECT_EQ(out[0].type, c.want[0]) << "case " << n;
    if (c.want[0] == T::kKeyReleased) {
      EXPECT_EQ(out[0].key, c.code) << "case " << n;
    } else {
      EXPECT_NEAR(out[0].location.x, c.at.x, 0.5) << "case " << n;
      EXPECT_NEAR(out[0].location.y, c.at.y, 0.5) << "case " << n;
    }
  }
}

}  // namespace
