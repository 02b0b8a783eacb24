// Cost of drawing the heaviest play picture with SDL's software renderer at 720 x 1280: the
// background, the turned wheel with the level number, and 19 pinned lines, each with its ball
// and the ball's number, all at different angles.
//   EngineFrame    the engine's SDL backend: the node tree into the design target, then the
//                  target placed on the output (as the window host does every frame)
//   PlainSdlFrame  the same picture drawn with direct SDL calls straight onto the output, from
//                  textures loaded and numbers rendered once beforehand
// The engine's frame should cost at most 1.15 times the plain one.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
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

constexpr int kWidth = 720, kHeight = 1280;
constexpr int kPins = 19;
constexpr const char* kFont = "MidCaseBlackLine.ttf";
constexpr float kWheelRotation = 110;
const std::string kLevelText = "110";

float pinRotation(int i) { return 7.0f + 360.0f * static_cast<float>(i) / kPins; }
std::string pinNumber(int i) { return std::to_string(kPins - i); }

std::string asset(const char* file) { return std::string(SPINDORA_BENCH_ASSETS) + "/" + file; }

// A software renderer drawing into a 720 x 1280 surface, the window host's output stand-in.
struct Output {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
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

void EngineFrame(benchmark::State& state) {
  engine::Director& director = engine::Director::instance();
  director.reset();
  engine::FileResources::install();
  engine::setAssetDirectory(std::string(SPINDORA_BENCH_ASSETS) + "/");
  engine::setLogSink([](const std::string&) {});
  director.runWithScene(heaviestScene());
  Output out;
  engine::sdl::Renderer renderer(out.renderer);
  engine::GLView view("bench");
  view.setFrameSize(kWidth, kHeight);
  view.setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::kNoBorder);
  renderer.drawFrame();  // loads every texture and renders every number once
  for (auto _ : state) {
    renderer.drawFrame();
    renderer.placeOnOutput(view);
    benchmark::DoNotOptimize(out.surface->pixels);
  }
  director.reset();
}
BENCHMARK(EngineFrame)->Unit(benchmark::kMillisecond);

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

// Draws `t` with its centre at (x, y) (screen pixels, y down), turned clockwise by `degrees`
// about the point (px, py).
void drawAbout(SDL_Renderer* r, const Tex& t, float x, float y, double degrees, float px,
               float py) {
  const SDL_FRect dst{x - static_cast<float>(t.w) / 2.0f, y - static_cast<float>(t.h) / 2.0f, static_cast<float>(t.w),
                      static_cast<float>(t.h)};
  const SDL_FPoint pivot{px - dst.x, py - dst.y};
  SDL_RenderCopyExF(r, t.t, nullptr, &dst, degrees, &pivot, SDL_FLIP_NONE);
}

void PlainSdlFrame(benchmark::State& state) {
  if (!TTF_WasInit()) TTF_Init();
  Output out;
  SDL_Renderer* r = out.renderer;
  const Tex bg = load(r, "bg.png"), wheel = load(r, "sp.png"), line = load(r, "line.png"),
            ball = load(r, "ball.png");
  TTF_Font* big = TTF_OpenFont(asset(kFont).c_str(), 70);
  TTF_Font* small = TTF_OpenFont(asset(kFont).c_str(), 25);
  const Tex level = text(r, big, kLevelText);
  std::vector<Tex> numbers;
  for (int i = 0; i < kPins; ++i) numbers.push_back(text(r, small, pinNumber(i)));
  const float cx = 360, cy = 640;  // the wheel centre, y down
  for (auto _ : state) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    drawAbout(r, bg, cx, cy, 0, cx, cy);
    for (int i = 0; i < kPins; ++i) {
      // A line hangs from the centre; its ball's centre is at the lower end, the number a
      // little left of the ball's centre; all three turn about the wheel centre.
      const double a = pinRotation(i);
      drawAbout(r, line, cx, cy + static_cast<float>(line.h) / 2.0f, a, cx, cy);
      drawAbout(r, ball, cx, cy + static_cast<float>(line.h), a, cx, cy);
      drawAbout(r, numbers[static_cast<std::size_t>(i)], cx + static_cast<float>(40 / 2.1) - 20, cy + static_cast<float>(line.h), a, cx, cy);
    }
    drawAbout(r, wheel, cx, cy, kWheelRotation, cx, cy);
    drawAbout(r, level, cx, cy, 0, cx, cy);
    benchmark::DoNotOptimize(out.surface->pixels);
  }
  for (Tex t : {bg, wheel, line, ball, level}) SDL_DestroyTexture(t.t);
  for (Tex t : numbers) SDL_DestroyTexture(t.t);
  TTF_CloseFont(big);
  TTF_CloseFont(small);
}
BENCHMARK(PlainSdlFrame)->Unit(benchmark::kMillisecond);

}  // namespace
