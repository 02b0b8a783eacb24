// The window host: SDL window and renderer, the application's start and lifecycle, the ads
// placeholders, and the frame loop of fixed steps under real time.
#include "desktop/window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ads/ads.h"
#include "desktop/paths.h"
#include "desktop/start.h"
#include "engine/backends/sdl/sdl_input.h"
#include "engine/backends/sdl/sdl_renderer.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/platform/application.h"
#include "engine/platform/platform.h"
#include "engine/settings/settings.h"

namespace desktop {

namespace {

using engine::Rect;
using engine::Size;
using engine::Vec2;

// Steps run for one displayed frame at most; a machine that falls further behind drops the
// rest instead of running ever longer bursts.
constexpr int kMaxStepsPerDisplay = 4;
// A longer real-time gap (a stalled process, a window drag) is taken as this much.
constexpr double kMaxFrameGap = 0.25;
constexpr double kStepSlack = 1e-9;
// The window's share of the usable display height, at 9:16.
constexpr double kWindowHeightShare = 0.9;
// Presents that a vsync renderer must spread over at least half their frame intervals; faster
// means it does not wait (seen on virtual displays), and the loop then sleeps instead.
constexpr int kVsyncProbeFrames = 60;

constexpr engine::sdl::Rgba kAdPaper{250, 246, 222, 255};
constexpr engine::sdl::Rgba kAdInk{40, 44, 56, 255};
constexpr engine::Color3 kAdInkText{40, 44, 56};

bool env_set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

void say_no_display(const std::string& why) {
  say_error("no display to open a window on (" + why +
            "); to run without one: spindora --headless --seconds 10 (see spindora --help)");
}

engine::Director& director() { return engine::Director::instance(); }

class WindowHost {
 public:
  ~WindowHost() {
    renderer_.reset();
    if (sdl_renderer_) SDL_DestroyRenderer(sdl_renderer_);
    if (window_) SDL_DestroyWindow(window_);
  }

  // The window, hidden until the game has launched and named it; false with one line on stderr.
  bool open() {
    SDL_Rect usable{0, 0, 0, 0};
    int height = 800;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0)
      height = static_cast<int>(std::lround(usable.h * kWindowHeightShare));
    const int width = static_cast<int>(std::lround(height * 9.0 / 16.0));
    window_ = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return fail("cannot open a window");
    sdl_renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdl_renderer_) sdl_renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl_renderer_) return fail("cannot draw in the window");
    SDL_RendererInfo info{};
    vsync_ =
        SDL_GetRendererInfo(sdl_renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    renderer_ = std::make_unique<engine::sdl::Renderer>(sdl_renderer_);
    read_sizes();
    return true;
  }

  // The frame size the game launches with: the splash screen places its loader from the
  // visible area at set-up, so it must be the real one.
  void set_launch_frame_size() { engine::GLView::setDefaultFrameSize(output_size_); }

  // After the launch: the window takes the view's title and shows.
  void show() {
    app_ = engine::Application::getInstance();
    sync_frame_size();
    SDL_SetWindowTitle(window_, director().getOpenGLView()->getTitle().c_str());
    // Only the last step of a displayed frame is drawn; earlier ones would never be seen.
    // Drawing is straight onto the output, so it happens once per present.
    director().drawHook = [this] {
      if (draw_on_step_) draw_frame();
    };
    SDL_ShowWindow(window_);
  }

  [[noreturn]] void run() {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    double due_time = 0;  // real time owed to the simulation, below one step after a frame
    bool was_animating = true;
    for (;;) {
      poll_events();
      read_sizes();
      sync_frame_size();
      const Uint64 now = SDL_GetPerformanceCounter();
      const bool animating = director().isAnimating();
      // Time spent stopped is owed nothing: no burst of steps when the loop starts again.
      const double gap =
          was_animating ? std::min(kMaxFrameGap, static_cast<double>(now - last) / frequency) : 0;
      last = now;
      was_animating = animating;

      if (animating) {
        const double interval = director().getAnimationInterval();
        due_time += gap;
        int steps = 0;
        while (due_time + kStepSlack >= interval && steps < kMaxStepsPerDisplay) {
          due_time -= interval;
          ++steps;
        }
        if (due_time + kStepSlack >= interval) due_time = std::fmod(due_time, interval);
        for (int i = 0; i < steps; ++i) {
          draw_on_step_ = i == steps - 1;
          // Everything that arrived since the last step goes to this one, in order.
          std::vector<engine::InputEvent> input;
          input.swap(queued_);
          director().runFrame(input);
        }
        draw_on_step_ = false;
      } else {
        due_time = 0;
      }
      // What a present shows is gone afterwards: a displayed frame with no step (or a redraw
      // while stopped) draws the current picture again.
      if ((animating || redraw_) && !drawn_) draw_frame();
      if (drawn_) SDL_RenderPresent(sdl_renderer_);
      drawn_ = false;
      if (animating) pace(now, frequency);
    }
  }

 private:
  bool fail(const char* what) {
    say_error(std::string(what) + ": " + SDL_GetError());
    return false;
  }

  void read_sizes() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    window_size_ = Size(static_cast<float>(w), static_cast<float>(h));
    SDL_GetRendererOutputSize(sdl_renderer_, &w, &h);
    output_size_ = Size(static_cast<float>(w), static_cast<float>(h));
  }

  // The view's frame is the output in pixels, so design space maps onto what is drawn (HiDPI
  // included); a resize or a move to another screen changes it.
  void sync_frame_size() {
    engine::GLView* view = director().getOpenGLView();
    if (view && !(view->getFrameSize() == output_size_)) {
      view->setFrameSize(output_size_.width, output_size_.height);
      redraw_ = true;
    }
  }

  void draw_frame() {
    renderer_->drawFrame(*director().getOpenGLView(), [this] { draw_ads(); });
    redraw_ = false;
    drawn_ = true;
  }

  // Waits for the next frame when the renderer does not: the frame's start plus one interval.
  void pace(Uint64 frame_start, double frequency) {
    const double interval = director().getAnimationInterval();
    const Uint64 done = SDL_GetPerformanceCounter();
    if (vsync_) {
      if (probe_frames_ == 0) probe_start_ = frame_start;
      if (++probe_frames_ == kVsyncProbeFrames) {
        const double spent = static_cast<double>(done - probe_start_) / frequency;
        if (spent < kVsyncProbeFrames * interval / 2) vsync_ = false;
      }
      if (vsync_) return;
    }
    const double left = interval - static_cast<double>(done - frame_start) / frequency;
    if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000));
  }

  // --- events ---------------------------------------------------------------------------------

  void poll_events() {
    SDL_Event e;
    if (!director().isAnimating()) {
      // Nothing steps: sleep until something happens, waking now and then for a redraw.
      if (!SDL_WaitEventTimeout(&e, 100)) return;
      handle(e);
    }
    while (SDL_PollEvent(&e)) handle(e);
  }

  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        // The stored settings are flushed by the game whenever they change.
        engine::platform::exitProcess(0);
        return;
      case SDL_WINDOWEVENT:
        window_event(e.window.event);
        return;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && close_interstitial()) {
          swallowing_ = true;
          return;
        }
        break;
      case SDL_MOUSEMOTION:
        if (swallowing_) return;
        break;
      case SDL_MOUSEBUTTONUP:
        if (swallowing_ && e.button.button == SDL_BUTTON_LEFT) {
          swallowing_ = false;
          return;
        }
        break;
      default:
        break;
    }
    if (const engine::GLView* view = director().getOpenGLView())
      input_.translate(e, window_size_, output_size_, *view, &queued_);
  }

  void window_event(Uint8 what) {
    switch (what) {
      case SDL_WINDOWEVENT_CLOSE:
        engine::platform::exitProcess(0);
        break;
      case SDL_WINDOWEVENT_MINIMIZED:
      case SDL_WINDOWEVENT_HIDDEN:
      case SDL_WINDOWEVENT_FOCUS_LOST:
        if (!background_) {
          background_ = true;
          app_->applicationDidEnterBackground();
        }
        break;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (background_) {
          background_ = false;
          app_->applicationWillEnterForeground();
        }
        redraw_ = true;
        break;
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        redraw_ = true;
        break;
      default:
        break;
    }
  }

  // --- ads placeholders -------------------------------------------------------------------------

  // Closes the topmost interstitial that shows; false when none does.
  bool close_interstitial() {
    const auto& ads = ads::LiveInterstitials();
    for (auto it = ads.rbegin(); it != ads.rend(); ++it) {
      if ((*it)->showing()) {
        (*it)->Close();
        redraw_ = true;
        return true;
      }
    }
    return false;
  }

  void draw_ads() {
    const Vec2 origin = director().getVisibleOrigin();
    const Size visible = director().getVisibleSize();
    const float centre_x = origin.x + visible.width / 2;
    // The placeholders stand in for the ads client's own views; they borrow the font that the
    // application gave the engine for button titles.
    const std::string& font = engine::Button::getDefaultTitleFont();
    for (const ads::BannerView* banner : ads::LiveBanners()) {
      if (!banner->shown()) continue;
      ads::AdSize size = banner->size();
      if (size.width <= 0 || size.height <= 0) size = {300, 45};
      const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
      const float y = banner->position() == ads::BannerView::Position::kTop
                          ? origin.y + visible.height - h
                          : origin.y;
      const Rect box(centre_x - w / 2, y, w, h);
      renderer_->fillRect(box, kAdPaper);
      renderer_->strokeRect(box, kAdInk, 2);
      renderer_->drawText("AD", font, 22, {centre_x, y + h / 2}, kAdInkText);
    }
    for (const ads::InterstitialAd* ad : ads::LiveInterstitials()) {
      if (!ad->showing()) continue;
      const Rect screen(origin.x, origin.y, visible.width, visible.height);
      renderer_->fillRect(screen, {16, 18, 26, 235});
      const Rect card(origin.x + 40, origin.y + 120, visible.width - 80, visible.height - 240);
      renderer_->fillRect(card, kAdPaper);
      renderer_->strokeRect(card, kAdInk, 4);
      const float mid_y = origin.y + visible.height / 2;
      renderer_->drawText("AD", font, 120, {centre_x, mid_y + 60}, kAdInkText);
      renderer_->drawText("Full-screen ad placeholder", font, 30, {centre_x, mid_y - 60},
                          kAdInkText);
      renderer_->drawText("Click to close", font, 26, {centre_x, mid_y - 110}, kAdInkText);
      break;  // one card covers the screen
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_renderer_ = nullptr;
  std::unique_ptr<engine::sdl::Renderer> renderer_;
  engine::Application* app_ = nullptr;
  engine::sdl::InputTranslator input_;
  std::vector<engine::InputEvent> queued_;
  Size window_size_, output_size_;
  bool vsync_ = false;
  int probe_frames_ = 0;
  Uint64 probe_start_ = 0;
  bool background_ = false;
  bool swallowing_ = false;  // the press that closed an interstitial: its drag and release
  bool redraw_ = true;
  bool draw_on_step_ = false;
  bool drawn_ = false;  // drawn since the last present
};

}  // namespace

int run_window(const Options& options) {
  // Kept for the life of the process: it ends through exitProcess, never by returning.
  static WindowHost* host = new WindowHost();
  const auto host_steps = [&options] {
    if (!env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY")) {
      say_no_display("neither DISPLAY nor WAYLAND_DISPLAY is set");
      return false;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      say_no_display(SDL_GetError());
      return false;
    }
    engine::platform::setExitHandler([](int status) {
      SDL_Quit();
      std::fflush(nullptr);
      std::_Exit(status);
    });
    engine::platform::setUrlOpener(
        [](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; });
    engine::UserDefault::getInstance().open(settings_path(options));
    if (!host->open()) return false;
    host->set_launch_frame_size();
    return true;
  };
  if (auto status = start_game(options, host_steps)) {
    SDL_Quit();
    return *status;
  }
  host->show();
  host->run();
}

}  // namespace desktop
