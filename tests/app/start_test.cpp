// Start-up: the start entry, the GL context attributes, launch finished (view, frame interval,
// design resolution, content scale, ads client, first scene), background and foreground, and
// the main road from launch through every screen and back home.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/assets.h"
#include "app_fixture.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "menus/homepage.h"
#include "menus/levelpage.h"
#include "menus/splash.h"

namespace {

engine::Director& director() { return engine::Director::instance(); }

// Gives one comparable text per request, such as "Homepage fade 1"; %g prints whole seconds
// without decimals. The scene name is joined outside the buffer, so its length is not limited by
// the 64 bytes.
std::string requestText(const harness::World::SceneRequest& r) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " %s %g", r.transition.c_str(), r.seconds);
  return r.scene + buf;
}

TEST_F(AppTest, StartEntryLogsItsNameAndMakesTheApplicationThatSetsTheContextAttributes) {
  ASSERT_EQ(engine::Application::getInstance(), nullptr);
  // Zeroes everything first, so the values checked at the end can only have been set by
  // initGLContextAttrs.
  engine::GLView::setGLContextAttrs({0, 0, 0, 0, 0, 0});
  engine::engine_android_app_init(nullptr);  // the argument is not read
  // Priority 3 is Android's debug level. Comparing the whole list also proves that the entry logs
  // nothing else.
  EXPECT_EQ(android_log, (std::vector<AndroidLine>{{3, "main", "engine_android_app_init"}}));
  engine::Application* app = engine::Application::getInstance();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(director().getRunningScene(), nullptr) << "nothing runs before launch finished";

  app->initGLContextAttrs();
  const engine::GLContextAttrs a = engine::GLView::getGLContextAttrs();
  EXPECT_EQ((std::vector<int>{a.red, a.green, a.blue, a.alpha, a.depth, a.stencil}),
            (std::vector<int>{8, 8, 8, 8, 24, 8}));
}

TEST_F(AppTest, LaunchMakesTheViewStartsTheAdsClientAndRunsTheSplash) {
  // Values launch finished must overwrite.
  director().setDisplayStats(true);
  director().setAnimationInterval(1.0 / 30);
  director().setContentScaleFactor(2);
  engine::Button::setDefaultTitleFont("");
  // With no view present, launch has to make its own; the next test covers the other branch.
  ASSERT_EQ(director().getOpenGLView(), nullptr);

  ASSERT_TRUE(start());
  engine::GLView* view = director().getOpenGLView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->getTitle(), "Spindora");
  EXPECT_FALSE(director().isDisplayStats());
  EXPECT_EQ(director().getAnimationInterval(), 1.0 / 60);
  EXPECT_EQ(view->getDesignResolutionSize(), engine::Size(720, 1280));
  EXPECT_EQ(director().getContentScaleFactor(), 1.0f);
  EXPECT_EQ(engine::Button::getDefaultTitleFont(), game_assets::kTitleFont);

  const ads::StandInCalls& calls = ads::GetStandInCalls();
  EXPECT_EQ(calls.app_creates, 1);
  EXPECT_EQ(calls.env, engine::android::getJniEnv());
  EXPECT_EQ(calls.activity, engine::android::getActivity());
  EXPECT_EQ(calls.module_starts,
            (std::vector<std::string>{AppIdentifiers{}.ad_application_id, ""}))
      << "started with the application id, then once more without one";

  ASSERT_EQ(world.sceneRequests().size(), 1u);
  EXPECT_EQ(requestText(world.sceneRequests()[0]), "Splash none 0");
  // The screen's layer is the scene's first child, and dynamic_cast yields null if another screen
  // is running.
  EXPECT_NE(dynamic_cast<Splash*>(director().getRunningScene()->getChildren()[0].get()), nullptr);
}

// w and h are the frame in pixels, while `visible` is in design units of the 720 x 1280 layout.
struct FrameCase {
  float w, h;
  engine::Size visible;  // the part of the design that shows
};

TEST_F(AppTest, AViewTheEngineMadeKeepsItsTitleAndEveryScreenGetsContentScaleOne) {
  // The expected sizes follow from scaling by the larger of w/720 and h/1280, which fills the
  // frame and crops the other direction. For 1080 x 2340 the ratios are 1.5 and 1.828125, so 1080
  // / 1.828125 = 590.77 units of width show. For 480 x 800 they are 0.667 and 0.625, so 800 /
  // 0.667 = 1200 units of height show.
  const FrameCase cases[] = {
      {720, 1280, {720, 1280}},
      {1440, 2560, {720, 1280}},
      {1080, 2340, {590.769231f, 1280}},  // narrower: width cropped
      {1536, 2048, {720, 960}},           // wider: height cropped
      {480, 800, {720, 1200}},            // wider, and smaller than the design
      {2160, 3840, {720, 1280}},
  };
  for (const FrameCase& c : cases) {
    const std::string which = std::to_string(int(c.w)) + " x " + std::to_string(int(c.h));
    world.reset();
    // start() makes a new application, so the one from the previous round must go first. In the
    // first round there is none, and deleting null does nothing.
    delete engine::Application::getInstance();
    auto host_view = engine::GLView::create("host window");
    host_view->setFrameSize(c.w, c.h);
    // Taken before the move below gives the view to the director, after which host_view no longer
    // holds it.
    engine::GLView* made = host_view.get();
    director().setOpenGLView(std::move(host_view));

    ASSERT_TRUE(start()) << which;
    EXPECT_EQ(director().getOpenGLView(), made) << which << ": no second view";
    EXPECT_EQ(made->getTitle(), "host window") << which;
    EXPECT_EQ(made->getFrameSize(), engine::Size(c.w, c.h)) << which;
    EXPECT_EQ(director().getContentScaleFactor(), 1.0f) << which;
    EXPECT_NEAR(director().getVisibleSize().width, c.visible.width, 1e-3) << which;
    EXPECT_NEAR(director().getVisibleSize().height, c.visible.height, 1e-3) << which;
  }
}

TEST_F(AppTest, TheApplicationIdComesFromTheAppSettings) {
  const std::string conf = (dir() / "spindora.conf").string();
  std::ofstream(conf) << "ad_application_id=ca-app-pub-1234567890123456~9876543210\n";
  // Must come before start(), since launch hands the application id to the ads client.
  load_app_settings(conf);
  ASSERT_TRUE(start());
  EXPECT_EQ(ads::GetStandInCalls().module_starts,
            (std::vector<std::string>{"ca-app-pub-1234567890123456~9876543210", ""}));
}

TEST_F(AppTest, AHostCanAskForAnotherFirstScene) {
  // The function runs during launch, so level_no is set just before the scene is created. TearDown
  // clears it for the next test.
  set_first_scene([] {
    Gameplay::level_no = 12;
    return Gameplay::createScene();
  });
  ASSERT_TRUE(start());
  // A single request shows that the splash is not opened first and then replaced.
  ASSERT_EQ(world.sceneRequests().size(), 1u);
  EXPECT_EQ(requestText(world.sceneRequests()[0]), "Gameplay none 0");
  EXPECT_EQ(Gameplay::level_no, 12);
}

TEST_F(AppTest, BackgroundStopsTheFrameLoopAndForegroundStartsIt) {
  ASSERT_TRUE(start());
  engine::Application* app = engine::Application::getInstance();
  // The second round shows that the frame loop can be stopped again after a restart.
  for (int i = 0; i < 2; ++i) {
    app->applicationDidEnterBackground();
    EXPECT_FALSE(director().isAnimating()) << "round " << i;
    app->applicationWillEnterForeground();
    EXPECT_TRUE(director().isAnimating()) << "round " << i;
  }
  EXPECT_EQ(world.sceneRequests().size(), 1u) << "neither opens a scene";
}

// Launch, splash, home, level select, level 1, and home again by the back key.
TEST_F(AppTest, TheMainRoadFromLaunchThroughEveryScreenAndBackHome) {
  ASSERT_TRUE(start());
  world.seconds(2.4);
  ASSERT_EQ(world.sceneRequests().size(), 2u);
  EXPECT_NEAR(world.sceneRequests()[1].time, 2.4, 1e-9);
  // 1.1 s outlasts the one-second fade, so the new screen is running before it is checked or
  // tapped. The waits below do the same.
  world.seconds(1.1);
  ASSERT_NE(dynamic_cast<Homepage*>(director().getRunningScene()->getChildren()[0].get()), nullptr);

  world.tap(360, 640);  // play
  world.seconds(1.1);
  // The fallback -1 shows that the key was really stored by now, not merely read as a default.
  EXPECT_EQ(engine::UserDefault::getInstance().getIntegerForKey("HighScore", -1), 1);
  world.tap(200, 930);  // level 1, the top-left cell of page 1
  world.seconds(1.1);
  EXPECT_EQ(Gameplay::level_no, 1);
  world.key(engine::kKeyBack);
  world.seconds(1.1);

  std::vector<std::string> road;
  for (const auto& r : world.sceneRequests()) road.push_back(requestText(r));
  // One request each for launch, the splash's timer, the play tap, the level tap and the back key.
  // Back leads from play straight home, not to the level select.
  EXPECT_EQ(road, (std::vector<std::string>{"Splash none 0", "Homepage fade 1", "Levelpage fade 1",
                                             "Gameplay fade 1", "Homepage fade 1"}));
  EXPECT_NE(dynamic_cast<Homepage*>(director().getRunningScene()->getChildren()[0].get()), nullptr);
  const auto& log = world.logLines();
  EXPECT_NE(std::find(log.begin(), log.end(), "i am here waiting.."), log.end());
}

}  // namespace
