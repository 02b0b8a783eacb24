// Cost of drawing the heaviest play picture with SDL's software renderer: the background, the
// turned wheel with the level number, and 19 pinned lines, each with its ball and the ball's
// number, all at different angles. Each is measured on outputs of 720 x 1280 (the design's own
// size), 709 x 1260 (the window on a 1400-high screen), 540 x 960 and 1080 x 1920, the design
// fitted with the no-border policy.
//   EngineFrame/W/H    the engine's SDL backend drawing the node tree onto the output through
//                      a view of that frame (what the window host does every frame)
//   PlainSdlFrame/W/H  the same picture drawn with direct SDL calls straight onto the output at
//                      that size, from textures loaded (IMG_LoadTexture: blended, as the files
//                      have an alpha channel) and numbers rendered once beforehand, all filtered
//                      linearly
// The engine's frame should cost at most the plain one's at every size. Compare them within one
// run, interleaved: build/bin/render_bench --benchmark_repetitions=10
//   --benchmark_enable_random_interleaving=true
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/backends/headless/file_resources.h"
#include "engine/backends/sdl/sdl_renderer.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/director/gl_view.h"
#include "engine/platform/log.h"

namespace {

constexpr double kDesignWidth = 720, kDesignHeight = 1280;
constexpr int kPins = 19;
constexpr const char* kFont = "MidCaseBlackLine.ttf";
constexpr float kWheelRotation = 110;
const std::string kLevelText = "110";

float pinRotation(int i) { return 7.0f + 360.0f * static_cast<float>(i) / kPins; }
std::string pinNumber(int i) { return std::to_string(kPins - i); }

std::string asset(const char* file) { return std::string(SPINDORA_BENCH_ASSETS) + "/" + file; }

// A software renderer drawing into a w x h surface, the window host's output stand-in.
struct Output {
  Output(int w, int h)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer(SDL_CreateSoftwareRenderer(surface)) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  SDL_Surface* surface;
  SDL_Renderer* renderer;
  ~Output() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
};

// --- the engine -------------------------------------------------------------------------------

// The play scene's nodes as the game makes them: lines anchored at their top on the wheel
// centre, each ball at its line's lower end with its number as a child.
engine::Scene* heaviestScene() {
  engine::Scene* scene = engine::Scene::create();
  engine::Layer* layer = engine::Layer::create();
  scene->addChild(layer);
  engine::Sprite* bg = engine::Sprite::create("bg.png");
  bg->setPosition(360, 640);
  layer->addChild(bg, 0);
  engine::Sprite* wheel = engine::Sprite::create("sp.png");
  wheel->setPosition(360, 640);
  wheel->setRotation(kWheelRotation);
  layer->addChild(wheel, 1);
  engine::Label* level = engine::Label::createWithTTF(kLevelText, kFont, 70);
  level->setPosition(360, 640);
  layer->addChild(level, 5);
  for (int i = 0; i < kPins; ++i) {
    engine::Sprite* line = engine::Sprite::create("line.png");
    line->setAnchorPoint({0.5f, 1});
    line->setPosition(360, 640);
    line->setRotation(pinRotation(i));
    layer->addChild(line, 0);
    engine::Sprite* ball = engine::Sprite::create("ball.png");
    ball->setPosition(line->getContentSize().width / 2, 0);
    line->addChild(ball, 5);
    engine::Label* number = engine::Label::createWithTTF(pinNumber(i), kFont, 25);
    number->setPosition(static_cast<float>(40 / 2.1), 20);
    ball->addChild(number, 3);
  }
  return scene;
}

// The output sizes, as benchmark arguments {width, height}.
void outputSizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h"});
  for (const auto& [w, h] : {std::pair{720, 1280}, {709, 1260}, {540, 960}, {1080, 1920}})
    b->Args({w, h});
  b->Unit(benchmark::kMillisecond);
}

void EngineFrame(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  engine::Director& director = engine::Director::instance();
  director.reset();
  engine::FileResources::install();
  engine::setAssetDirectory(std::string(SPINDORA_BENCH_ASSETS) + "/");
  engine::setLogSink([](const std::string&) {});
  director.runWithScene(heaviestScene());
  Output out(w, h);
  engine::sdl::Renderer renderer(out.renderer);
  engine::GLView view("bench");
  view.setFrameSize(static_cast<float>(w), static_cast<float>(h));
  view.setDesignResolutionSize(static_cast<float>(kDesignWidth), static_cast<float>(kDesignHeight),
                               engine::ResolutionPolicy::kNoBorder);
  renderer.drawFrame(view);  // loads every texture and renders every number once
  for (auto _ : state) {
    renderer.drawFrame(view);
    benchmark::DoNotOptimize(out.surface->pixels);
  }
  director.reset();
}
BENCHMARK(EngineFrame)->Apply(outputSizes);

// --- plain SDL --------------------------------------------------------------------------------

struct Tex {
  SDL_Texture* t = nullptr;
  int w = 0, h = 0;
};

Tex load(SDL_Renderer* r, const char* file) {
  Tex x;
  x.t = IMG_LoadTexture(r, asset(file).c_str());
  SDL_QueryTexture(x.t, nullptr, nullptr, &x.w, &x.h);
  SDL_SetTextureScaleMode(x.t, SDL_ScaleModeLinear);
  return x;
}

Tex text(SDL_Renderer* r, TTF_Font* font, const std::string& s) {
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, s.c_str(), SDL_Color{255, 255, 255, 255});
  Tex x{SDL_CreateTextureFromSurface(r, surface), surface->w, surface->h};
  SDL_SetTextureScaleMode(x.t, SDL_ScaleModeLinear);
  SDL_FreeSurface(surface);
  return x;
}

// Draws `t` scaled by `s` with its centre at (x, y) (screen pixels, y down), turned clockwise by
// `degrees` about the point (px, py).
void drawAbout(SDL_Renderer* r, const Tex& t, double s, double x, double y, double degrees,
               double px, double py) {
  const double w = t.w * s, h = t.h * s;
  const SDL_FRect dst{static_cast<float>(x - w / 2), static_cast<float>(y - h / 2),
                      static_cast<float>(w), static_cast<float>(h)};
  const SDL_FPoint pivot{static_cast<float>(px) - dst.x, static_cast<float>(py) - dst.y};
  SDL_RenderCopyExF(r, t.t, nullptr, &dst, degrees, &pivot, SDL_FLIP_NONE);
}

void PlainSdlFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  if (!TTF_WasInit()) TTF_Init();
  Output out(width, height);
  SDL_Renderer* r = out.renderer;
  const Tex bg = load(r, "bg.png"), wheel = load(r, "sp.png"), line = load(r, "line.png"),
            ball = load(r, "ball.png");
  TTF_Font* big = TTF_OpenFont(asset(kFont).c_str(), 70);
  TTF_Font* small = TTF_OpenFont(asset(kFont).c_str(), 25);
  const Tex level = text(r, big, kLevelText);
  std::vector<Tex> numbers;
  for (int i = 0; i < kPins; ++i) numbers.push_back(text(r, small, pinNumber(i)));
  // No border: the design scaled by the larger ratio, centred, the overflow cropped.
  const double s = std::max(width / kDesignWidth, height / kDesignHeight);
  const double cx = width / 2.0, cy = height / 2.0;  // the wheel centre, y down
  for (auto _ : state) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    drawAbout(r, bg, s, cx, cy, 0, cx, cy);
    for (int i = 0; i < kPins; ++i) {
      // A line hangs from the centre; its ball's centre is at the lower end, the number a
      // little left of the ball's centre; all three turn about the wheel centre.
      const double a = pinRotation(i);
      drawAbout(r, line, s, cx, cy + line.h * s / 2, a, cx, cy);
      drawAbout(r, ball, s, cx, cy + line.h * s, a, cx, cy);
      drawAbout(r, numbers[static_cast<std::size_t>(i)], s, cx + (40 / 2.1 - 20) * s, cy + line.h * s, a, cx, cy);
    }
    drawAbout(r, wheel, s, cx, cy, kWheelRotation, cx, cy);
    drawAbout(r, level, s, cx, cy, 0, cx, cy);
    benchmark::DoNotOptimize(out.surface->pixels);
  }
  for (Tex t : {bg, wheel, line, ball, level}) SDL_DestroyTexture(t.t);
  for (Tex t : numbers) SDL_DestroyTexture(t.t);
  TTF_CloseFont(big);
  TTF_CloseFont(small);
}
BENCHMARK(PlainSdlFrame)->Apply(outputSizes);

}  // namespace
