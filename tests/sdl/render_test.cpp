// The SDL backend's drawing, read back pixel by pixel: SDL's software renderer draws into a
// plain surface, so no display is needed; one case draws with OpenGL through SDL's offscreen
// video driver where it is available. The scenes are the real play scene with the generated
// pictures, and plain scenes for the transitions and the placement between pixels.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>  // Required for: waitpid()
#include <unistd.h>    // Required for: fork()

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/sdl/sdl_renderer.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/director/gl_view.h"
#include "gameplay/gameplay.h"
#include "harness/harness.h"

namespace {

using engine::Vec2;

struct Rgb {
  int r, g, b;
};

std::string str(Rgb c) {
  char s[48];
  std::snprintf(s, sizeof s, "(%d, %d, %d)", c.r, c.g, c.b);
  return s;
}

// The generated pictures: the dark ink of the wheel and balls, the light play background.
bool isInk(Rgb c) { return c.r < 50 && c.g < 54 && c.b < 68; }
bool isLight(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool isRed(Rgb c) { return c.r > 200 && c.g < 80 && c.b < 80; }
bool isBlack(Rgb c) { return c.r < 4 && c.g < 4 && c.b < 4; }

// Portrait outputs that show the whole design height: its own size, the window on a 1400-high
// screen, smaller and larger at 9:16, and a tall phone (the sides cropped). Every point the
// tests below look at shows on each.
struct Output {
  int w, h;
};
constexpr Output kOutputs[] = {{720, 1280}, {709, 1260}, {540, 960}, {1080, 1920}, {1080, 2340}};

std::string str(Output o) { return std::to_string(o.w) + " x " + std::to_string(o.h); }

class RenderTest : public ::testing::Test {
 protected:
  void TearDown() override { close(); }

  // Draws the director's frame onto a w x h output, placed by a no-border view of that frame.
  void render(int w = 720, int h = 1280) {
    if (!surface_ || surface_->w != w || surface_->h != h) {
      close();
      surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
      ASSERT_NE(surface_, nullptr) << SDL_GetError();
      sdl_ = SDL_CreateSoftwareRenderer(surface_);
      ASSERT_NE(sdl_, nullptr) << SDL_GetError();
      renderer_ = std::make_unique<engine::sdl::Renderer>(sdl_);
    }
    view_ = std::make_unique<engine::GLView>("test");
    view_->setFrameSize(static_cast<float>(w), static_cast<float>(h));
    view_->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::kNoBorder);
    renderer_->drawFrame(*view_);
  }
  void render(Output o) { render(o.w, o.h); }

  Rgb pixel(int x, int y) const {
    Rgb c{-1, -1, -1};
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return c;
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
    const Uint32 p = reinterpret_cast<const Uint32*>(row)[x];
    Uint8 r, g, b;
    SDL_GetRGB(p, surface_->format, &r, &g, &b);
    return {r, g, b};
  }

  // Whether design point `p` falls on the output (no border crops it away).
  bool shows(Vec2 p) const {
    const Vec2 s = view_->designToScreen(p);
    return s.x >= 0 && s.y >= 0 && s.x < static_cast<float>(surface_->w) &&
           s.y < static_cast<float>(surface_->h);
  }

  // The output pixel that shows design point `p`.
  Rgb at(Vec2 p) const {
    EXPECT_TRUE(shows(p)) << "(" << p.x << ", " << p.y << ") is cropped away";
    const Vec2 s = view_->designToScreen(p);
    return pixel(static_cast<int>(s.x), static_cast<int>(s.y));
  }

  // A design point and the test its pixel must pass.
  struct PointCase {
    Vec2 p;
    bool (*expect)(Rgb);
    const char* what;
  };
  void expectPoints(std::initializer_list<PointCase> cases) const {
    for (const PointCase& c : cases) {
      const Rgb got = at(c.p);
      EXPECT_TRUE(c.expect(got)) << c.what << " at (" << c.p.x << ", " << c.p.y
                                 << "): " << str(got);
    }
  }

  Gameplay* play(int level) {
    Gameplay::level_no = level;
    world.run(Gameplay::createScene());
    return static_cast<Gameplay*>(world.scene()->getChildren()[0].get());
  }

  harness::World world;

 private:
  void close() {
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
    sdl_ = nullptr;
    surface_ = nullptr;
  }

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<engine::sdl::Renderer> renderer_;
  std::unique_ptr<engine::GLView> view_;
};

// One plain scene with one full-screen picture.
engine::Scene* pictureScene(const char* picture) {
  engine::Scene* scene = engine::Scene::create();
  engine::Sprite* s = engine::Sprite::create(picture);
  s->setPosition(360, 640);
  scene->addChild(s);
  return scene;
}

// The play scene's landmarks: the wheel at the centre with the level number on it in white, the
// waiting ball at (360, 140), the background around them.
TEST_F(RenderTest, PlaySceneShowsWheelNumberAndWaitingBall) {
  play(1);
  world.step();
  for (const Output o : kOutputs) {
    SCOPED_TRACE(str(o));
    render(o);
    expectPoints({
        {{300, 640}, isInk, "wheel, left of its number"},
        {{360, 740}, isInk, "wheel, above its number"},
        {{360, 127}, isInk, "waiting ball, below its count"},
        {{360, 200}, isLight, "background between ball and wheel"},
        {{360, 300}, isLight, "background, shot band"},
    });
    int brightest = 0;
    for (int dy = -20; dy <= 20; ++dy)
      for (int dx = -12; dx <= 12; ++dx)
        brightest = std::max(
            brightest, at({360.f + static_cast<float>(dx), 640.f + static_cast<float>(dy)}).g);
    EXPECT_GT(brightest, 230) << "no white level number at the wheel centre";
  }
}

// A pinned ball hangs 260 below the wheel centre in its line's space; the line's rotation
// (clockwise) carries it round. Each point is 13 past the ball centre along the line, clear of
// the ball's white count.
TEST_F(RenderTest, PinnedBallTurnsWithItsLine) {
  Gameplay* g = play(1);
  world.tap(360, 300);
  world.step(10);
  ASSERT_EQ(g->pin_lines.size(), 1u);
  engine::Sprite* line = g->pin_lines[0].get();
  line->stopAllActions();
  struct Case {
    float rotation;
    Vec2 ball;
    Vec2 outward;
  };
  const Case cases[] = {
      {0, {360, 380}, {0, -13}},
      {90, {100, 640}, {-13, 0}},
      {180, {360, 900}, {0, 13}},
      {270, {620, 640}, {13, 0}},
  };
  for (const Output o : kOutputs)
    for (const Case& c : cases) {
      SCOPED_TRACE(str(o));
      line->setRotation(c.rotation);
      render(o);
      const Rgb ball = at(c.ball + c.outward);
      EXPECT_TRUE(isInk(ball)) << "rotation " << c.rotation << ": ball near (" << c.ball.x << ", "
                               << c.ball.y << ") is " << str(ball);
      // Half-way along the line, beside it: the line is 4 wide, so 6 off it is background.
      const Vec2 mid = (c.ball + Vec2(360, 640)) * 0.5f;
      const Vec2 beside = c.outward.x == 0 ? Vec2(mid.x + 6, mid.y) : Vec2(mid.x, mid.y + 6);
      EXPECT_TRUE(isInk(at(mid))) << "rotation " << c.rotation << ": line at its middle is "
                                  << str(at(mid));
      EXPECT_TRUE(isLight(at(beside)))
          << "rotation " << c.rotation << ": beside the line is " << str(at(beside));
    }
}

// Level 2's first ball, fired at once, meets a pre-placed pin in flight: the background turns
// red and the dark ball, tinted red, must read clearly red, not black.
TEST_F(RenderTest, LostBallAndBackgroundReadRed) {
  Gameplay* g = play(2);
  world.tap(360, 300);
  world.step(5);
  ASSERT_TRUE(g->lost);
  // In world space: the layer starts shaking on the frame of the loss.
  const Vec2 ball =
      g->current_ball->getParent()->convertToWorldSpace(g->current_ball->getPosition());
  for (const Output o : kOutputs) {
    SCOPED_TRACE(str(o));
    render(o);
    const Rgb tinted = at({ball.x, ball.y - 13});
    EXPECT_TRUE(isRed(tinted)) << "lost ball at (" << ball.x << ", " << ball.y - 13
                               << "): " << str(tinted);
    for (const Vec2 p : {Vec2(100, 1100), Vec2(600, 200), Vec2(360, 1000)}) {
      const Rgb bg = at(p);
      EXPECT_TRUE(bg.r > 200 && bg.g < 110 && bg.b < 110)
          << "background at (" << p.x << ", " << p.y << "): " << str(bg);
    }
  }
}

// What covers what: z-order first, ties by order added, children below zero under their
// parent, and an invisible node hiding its whole subtree. Each ball either shows (ink) or is
// covered by the light full-screen picture.
TEST_F(RenderTest, DrawOrderFollowsZThenOrderAddedAndVisibility) {
  engine::Scene* scene = engine::Scene::create();
  const auto ball = [](engine::Node* parent, float x, float y, int z) {
    engine::Sprite* b = engine::Sprite::create("ball.png");
    b->setPosition(x, y);
    parent->addChild(b, z);
    return b;
  };
  engine::Sprite* early = ball(scene, 100, 300, 0);  // added before the picture, same z
  ball(scene, 200, 300, -1);
  engine::Sprite* bg = engine::Sprite::create("bg.png");
  bg->setPosition(360, 640);
  scene->addChild(bg, 0);
  ball(scene, 300, 300, 0);  // added after the picture, same z
  ball(bg, 400, 300, -1);    // the picture's space is design space here
  ball(bg, 500, 300, 0);
  engine::Sprite* hidden = ball(scene, 600, 300, 5);
  hidden->setVisible(false);
  ball(hidden, 20, 120, 0);  // at design (600, 400), inside the hidden subtree
  world.run(scene);
  world.step();
  render();
  expectPoints({
      {{100, 300}, isLight, "same z, added before"},
      {{200, 300}, isLight, "z -1"},
      {{300, 300}, isInk, "same z, added after"},
      {{400, 300}, isLight, "child at z -1"},
      {{500, 300}, isInk, "child at z 0"},
      {{600, 300}, isLight, "invisible"},
      {{600, 400}, isLight, "child of an invisible node"},
  });
  early->setLocalZOrder(1);
  render();
  EXPECT_TRUE(isInk(at({100, 300}))) << "raised to z 1: " << str(at({100, 300}));
}

// A disabled button is drawn dimmed; the statistics sit in the visible area's lower-left corner.
TEST_F(RenderTest, DisabledButtonsDimAndStatisticsShow) {
  engine::Scene* scene = pictureScene("bg.png");
  engine::Button* play_button = engine::Button::create("play.png");
  play_button->setPosition(360, 640);
  scene->addChild(play_button, 1);
  world.run(scene);
  world.step();
  render();
  const Rgb enabled = at({300, 700});
  play_button->setEnabled(false);
  render();
  const Rgb disabled = at({300, 700});
  EXPECT_TRUE(isInk(enabled)) << str(enabled);
  EXPECT_GT(disabled.r, enabled.r + 60)
      << "enabled " << str(enabled) << ", disabled " << str(disabled);
  EXPECT_FALSE(isLight(disabled)) << str(disabled);

  const Rgb plain = at({6, 6});
  engine::Director::instance().setDisplayStats(true);
  render();
  const Rgb stats = at({6, 6});
  EXPECT_LT(stats.r, plain.r - 60) << "no statistics box: " << str(plain) << " then " << str(stats);
}

// The transitions at points of their second: a fade goes to black at the middle; a jump-zoom
// shows the outgoing scene shrunk at a quarter, then hopping away to the left, the incoming one
// hopping in from the right and growing back.
TEST_F(RenderTest, TransitionsDrawBothScenesOverTheirSecond) {
  struct Case {
    const char* kind;
    int frames;  // into the 1 s transition, at 1/60 s each
    Vec2 p;
    // Expected at p: the colour of the outgoing ('o') or incoming ('i') picture at p, times
    // `level`; some part of the outgoing ('O', light) or incoming ('I', green) picture, moved
    // while it hops; or black ('k').
    char source;
    double level;
  };
  const Case cases[] = {
      {"fade", 0, {360, 640}, 'o', 1},      {"fade", 15, {360, 640}, 'o', 0.5},
      {"fade", 30, {360, 640}, 'k', 0},     {"fade", 30, {40, 60}, 'k', 0},
      {"fade", 45, {360, 640}, 'i', 0.5},   {"fade", 59, {360, 640}, 'i', 29.0 / 30},
      {"jumpzoom", 15, {360, 640}, 'o', 1}, {"jumpzoom", 15, {100, 640}, 'k', 0},
      {"jumpzoom", 23, {100, 640}, 'O', 1}, {"jumpzoom", 23, {360, 640}, 'k', 0},
      {"jumpzoom", 37, {650, 640}, 'I', 1}, {"jumpzoom", 37, {400, 640}, 'k', 0},
      {"jumpzoom", 53, {360, 640}, 'i', 1}, {"jumpzoom", 53, {60, 640}, 'k', 0},
      {"jumpzoom", 53, {120, 640}, 'i', 1},
  };
  for (const Output o : kOutputs) {
    SCOPED_TRACE(str(o));
    // The two pictures as they are, for reference.
    world.reset();
    world.run(pictureScene("bg.png"));
    world.step();
    render(o);
    const Rgb bg = at({360, 640});
    world.reset();
    world.run(pictureScene("greenbg.png"));
    world.step();
    render(o);
    const Rgb green = at({360, 640});
    ASSERT_TRUE(isLight(bg)) << str(bg);

    for (const Case& c : cases) {
      if (!shows(c.p)) continue;  // the tall phone crops the sides
      world.reset();
      world.run(pictureScene("bg.png"));
      world.step();
      const engine::Transition t = std::string(c.kind) == "fade" ? engine::Transition::fade(1)
                                                                 : engine::Transition::jumpZoom(1);
      engine::Director::instance().replaceScene(pictureScene("greenbg.png"), t);
      world.step();  // the transition begins
      world.step(c.frames);
      render(o);
      const Rgb ref = c.source == 'o' ? bg : c.source == 'i' ? green : Rgb{0, 0, 0};
      const Rgb want{static_cast<int>(ref.r * c.level + 0.5),
                     static_cast<int>(ref.g * c.level + 0.5),
                     static_cast<int>(ref.b * c.level + 0.5)};
      const Rgb got = at(c.p);
      const bool close = c.source == 'O' ? isLight(got)
                         : c.source == 'I'
                             ? got.g > got.r + 40 && got.g > got.b + 40
                             : std::abs(got.r - want.r) <= 4 && std::abs(got.g - want.g) <= 4 &&
                                   std::abs(got.b - want.b) <= 4;
      EXPECT_TRUE(close) << c.kind << " after " << c.frames << " frames at (" << c.p.x << ", "
                         << c.p.y << "): want " << str(want) << ", got " << str(got);
    }
  }
}

// No border: the design area fills the output, aspect kept, the overflow cropped equally. A tall
// phone crops the sides, a landscape screen the top and bottom; either way nothing is black and
// the wheel's edges land where the mapping puts them.
TEST_F(RenderTest, NoBorderFillsTheOutputAndCropsEqually) {
  play(1);
  world.step();
  struct Case {
    int w, h;
  };
  for (const Case c : {Case{1080, 2340}, Case{1920, 1080}}) {
    render(c.w, c.h);
    const std::string out = std::to_string(c.w) + " x " + std::to_string(c.h);
    for (const auto& [x, y] : {std::pair{0, 0},
                               {c.w - 1, 0},
                               {0, c.h - 1},
                               {c.w - 1, c.h - 1},
                               {c.w / 2, 0},
                               {0, c.h / 2}}) {
      EXPECT_FALSE(isBlack(pixel(x, y))) << out << ": border at (" << x << ", " << y << ")";
    }
    // The wheel is 220 across, centred on (360, 640).
    for (const float dx : {-107.f, 107.f}) {
      EXPECT_TRUE(isInk(at({360 + dx, 640}))) << out << ": inside the wheel's edge at dx " << dx;
      EXPECT_TRUE(isLight(at({360 + dx * 1.06f, 640})))
          << out << ": outside the wheel's edge at dx " << dx;
    }
  }
  // Landscape shows design y from 437.5 to 842.5 only: the waiting ball at y 140 is cut off and
  // the bottom row is background.
  render(1920, 1080);
  EXPECT_TRUE(isLight(pixel(960, 1079))) << str(pixel(960, 1079));
  // The tall phone shows design x from about 64.6 to 655.4, the waiting ball included.
  render(1080, 2340);
  EXPECT_TRUE(isInk(at({360, 127}))) << str(at({360, 127}));
  EXPECT_TRUE(isLight(pixel(0, 1170))) << str(pixel(0, 1170));
}

// A renderer that samples (OpenGL through SDL's offscreen video driver, which needs no display)
// gets each picture exactly where it belongs, as the window does on most machines: a ball moved
// by quarters of a pixel moves its ink on at every step, so a ball on a turning wheel moves
// smoothly instead of in whole-pixel steps. The drawing runs in a child process that ends
// with _Exit, so the GL driver's own allocations, kept until exit, are not counted as leaks.
// Skipped where no such renderer can be made.
constexpr int kNoSamplingRenderer = 77;

// The child's part; its exit status says the outcome, stderr what went wrong.
int ballInkFollowsQuarterPixels(harness::World& world) {
  if (SDL_VideoInit("offscreen") != 0) return kNoSamplingRenderer;
  SDL_Window* window = SDL_CreateWindow("", 0, 0, 720, 1280, SDL_WINDOW_HIDDEN);
  SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  SDL_RendererInfo info{};
  if (!sdl || SDL_GetRendererInfo(sdl, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE))
    return kNoSamplingRenderer;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl, &w, &h);
  engine::sdl::Renderer renderer(sdl);
  engine::GLView view("test");
  view.setFrameSize(static_cast<float>(w), static_cast<float>(h));
  view.setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::kNoBorder);

  engine::Scene* scene = pictureScene("bg.png");
  engine::Sprite* ball = engine::Sprite::create("ball.png");
  scene->addChild(ball);
  world.run(scene);
  world.step();
  // The ball's ink (darkness against the light background), weighted by column, in a box
  // about its place on the output.
  const auto inkColumn = [&](float design_x) {
    ball->setPosition(design_x, 640);
    renderer.drawFrame(view);
    const Vec2 at = view.designToScreen({design_x, 640});
    const SDL_Rect box{static_cast<int>(at.x) - 40, static_cast<int>(at.y) - 40, 80, 80};
    std::vector<Uint32> pixels(80 * 80);
    if (SDL_RenderReadPixels(sdl, &box, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 80 * 4) != 0)
      return -1.0;
    double ink = 0, moment = 0;
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 80; ++x) {
        const Uint32 p = pixels[static_cast<std::size_t>(y * 80 + x)];
        const double dark = 255 - ((p >> 16 & 0xff) + (p >> 8 & 0xff) + (p & 0xff)) / 3.0;
        ink += dark;
        moment += dark * (box.x + x + 0.5);
      }
    }
    return ink > 0 ? moment / ink : -1.0;
  };
  // Each quarter step moves the ink on (the quad's edge still falls on whole pixels, so not by
  // a full quarter each time); whole pixels would leave it standing, then jump a pixel.
  const double unit = view.getScale();  // output pixels per design unit
  const double first = inkColumn(360);
  double before = 0;
  int failures = 0;
  for (int k = 1; k <= 4; ++k) {
    const double got = inkColumn(static_cast<float>(360 + k * 0.25 / unit)) - first;
    const bool on = got > before + 0.05 && (k < 4 || std::fabs(got - 1) < 0.1);
    if (!on) {
      std::fprintf(stderr, "moved by %.2f pixels, the ink moved by %.3f\n", k * 0.25, got);
      ++failures;
    }
    before = got;
  }
  return failures == 0 ? 0 : 1;
}

TEST_F(RenderTest, SamplingRendererPlacesPicturesBetweenPixels) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) std::_Exit(ballInkFollowsQuarterPixels(world));
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the drawing process did not end normally";
  if (WEXITSTATUS(status) == kNoSamplingRenderer) GTEST_SKIP() << "no offscreen OpenGL renderer";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a ball placed between pixels was drawn elsewhere";
}

}  // namespace
