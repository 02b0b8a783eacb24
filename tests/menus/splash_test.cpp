// The splash screen: two turns of the loader, then the home menu through a fade of 1 s that
// starts 2.4 s after the splash is shown whatever the player does; the loader follows the
// visible area of the screen while the picture stays at the design centre.
#include <gtest/gtest.h>

#include <memory>

#include "engine/director/gl_view.h"
#include "menu_fixture.h"
#include "menus/homepage.h"
#include "menus/splash.h"

namespace {

using SplashTest = MenuTest;

TEST_F(SplashTest, HomeFadesInTwoPointFourSecondsAfterTheSplashWhateverThePlayerDoes) {
  world.run(Splash::createScene());
  ASSERT_NE(layer<Splash>(), nullptr);
  const auto loaders = world.findByImage("load.png");
  ASSERT_EQ(loaders.size(), 1u);
  engine::Node* loader = loaders[0];

  // Taps anywhere and keys, the back key included, change nothing.
  const auto poke = [&](double t) {
    until(t);
    world.tap(360, 640);
    world.tap(360, 300);
    world.key(engine::kKeyBack);
    world.key(0);
  };
  poke(0.3);
  poke(1.0);
  until(1.2);
  EXPECT_NEAR(loader->getRotation(), 360, 1e-3) << "one full turn after 1.2 s";
  poke(2.0);
  until(2.4 - 1.0 / 60);
  EXPECT_NEAR(loader->getRotation(), 715, 1e-3) << "the second turn goes on from 360";
  EXPECT_TRUE(requestsAfterFirst().empty()) << "the splash must not be skippable";
  EXPECT_EQ(world.findByImage("load.png").size(), 1u);

  world.step();  // the frame ending at 2.4 s: the second turn ends, the loader goes, home fades
  EXPECT_EQ(requestsAfterFirst(), std::vector<std::string>{"Homepage fade 1"});
  EXPECT_NEAR(world.sceneRequests().back().time, 2.4, 1e-9);
  EXPECT_TRUE(world.findByImage("load.png").empty()) << "the loader removes itself";

  until(3.4);
  EXPECT_NE(layer<Splash>(), nullptr) << "the fade lasts 1 s";
  world.step();
  EXPECT_NE(layer<Homepage>(), nullptr);
  EXPECT_EQ(world.sceneRequests().size(), 2u) << "go_home runs once";
}

struct LoaderCase {
  float frame_w, frame_h;
  float x, y;  // the loader's expected place
};

TEST_F(SplashTest, LoaderFollowsTheVisibleAreaAndThePictureStaysCentred) {
  const LoaderCase cases[] = {
      {720, 1280, 360, 266.666667f},   // the design's own size
      {1440, 2560, 360, 266.666667f},  // the design's aspect, scaled
      {1080, 2340, 360, 266.666667f},  // narrower: width cropped, 64.62 + 590.77 / 2 across
      {1536, 2048, 360, 360},          // wider: height cropped to 960, origin 160 up
  };
  for (const LoaderCase& c : cases) {
    world.reset();
    auto view = engine::GLView::create("test");
    view->setFrameSize(c.frame_w, c.frame_h);
    view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::kNoBorder);
    engine::Director::instance().setOpenGLView(std::move(view));
    world.run(Splash::createScene());

    const auto loaders = world.findByImage("load.png");
    const auto pictures = world.findByImage("Splash-screen.png");
    ASSERT_EQ(loaders.size(), 1u);
    ASSERT_EQ(pictures.size(), 1u);
    const engine::Vec2 at = loaders[0]->getPosition();
    EXPECT_NEAR(at.x, c.x, 1e-3) << "frame " << c.frame_w << " x " << c.frame_h;
    EXPECT_NEAR(at.y, c.y, 1e-3) << "frame " << c.frame_w << " x " << c.frame_h;
    EXPECT_FLOAT_EQ(loaders[0]->getScale(), 0.4f);
    EXPECT_EQ(loaders[0]->getLocalZOrder(), 1);
    EXPECT_EQ(pictures[0]->getPosition(), engine::Vec2(360, 640))
        << "frame " << c.frame_w << " x " << c.frame_h;
    EXPECT_EQ(pictures[0]->getLocalZOrder(), 0);
  }
}

TEST_F(SplashTest, LoaderHeightIsWorkedOutInDoubleAndRoundedOnce) {
  // A 1440 x 1232 frame shows 720 x 616 of the design from 332 up. 332 + 616 / 4.8 rounded once
  // is 460.333344f; single-precision steps (616 / 4.8 as a float, then the sum) give 460.333313f.
  auto view = engine::GLView::create("test");
  view->setFrameSize(1440, 1232);
  view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::kNoBorder);
  engine::Director::instance().setOpenGLView(std::move(view));
  ASSERT_EQ(engine::Director::instance().getVisibleOrigin().y, 332.0f);
  ASSERT_EQ(engine::Director::instance().getVisibleSize().height, 616.0f);
  world.run(Splash::createScene());
  const auto loaders = world.findByImage("load.png");
  ASSERT_EQ(loaders.size(), 1u);
  EXPECT_EQ(loaders[0]->getPosition().y, static_cast<float>(332.0 + 616.0 / 4.8));
  EXPECT_NE(loaders[0]->getPosition().y, 332.0f + 616.0f / 4.8f);
}

}  // namespace
