// The play scene: its set-up, the shot rules, pinning, both kinds of loss, the win, the
// "HighScore" rule and the ways home.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iomanip>

#include "app/ad_parent.h"
#include "app/identifiers.h"
#include "engine/core/sprite.h"
#include "harness/process.h"
#include "play_fixture.h"

namespace {

int countLines(const std::vector<std::string>& lines, const std::string& text) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}

engine::Label* countLabelOf(engine::Node* ball) {
  for (const auto& child : ball->getChildren())
    if (auto* label = dynamic_cast<engine::Label*>(child.get())) return label;
  return nullptr;
}

// The layer's x at game time `t` while a shake that started stepping at `start` runs: six moves
// of 0.07 s, `reach` units to the right, back, right, back, right, back.
double shakeX(double t, double start, double reach) {
  const double u = (t - start) / 0.07;
  if (u <= 0 || u >= 6) return 0;
  const int move = static_cast<int>(u);
  const double f = u - move;
  return reach * (move % 2 == 0 ? f : 1 - f);
}

}  // namespace

TEST_F(PlayTest, SetUpBuildsTheFieldOfTheCurrentLevel) {
  Gameplay* g = play(37);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->background->getTextureName(), "bg.png");
  EXPECT_EQ(g->background->getPosition(), engine::Vec2(360, 640));
  EXPECT_EQ(g->wheel->getTextureName(), "sp.png");
  EXPECT_FLOAT_EQ(g->wheel->getRotation(), 110);
  EXPECT_EQ(g->wheel->getLocalZOrder(), 1);
  EXPECT_EQ(g->level_setup_done.size(), 201u);

  engine::Label* level_label = nullptr;
  for (engine::Label* l : world.labels())
    if (l->getParent() == g) level_label = l;
  ASSERT_NE(level_label, nullptr);
  EXPECT_EQ(level_label->getString(), "37");
  EXPECT_EQ(level_label->getFontName(), "MidCaseBlackLine.ttf");
  EXPECT_FLOAT_EQ(level_label->getFontSize(), 70);
  EXPECT_EQ(level_label->getLocalZOrder(), 5);

  // Level 37 fires 14 balls over 2 pre-placed pins.
  EXPECT_EQ(g->balls_required, 14);
  EXPECT_EQ(g->balls_left, 14);
  EXPECT_EQ(g->ball_no, 1);
  EXPECT_EQ(g->pin_lines.size(), 2u);
  EXPECT_EQ(g->current_ball, g->first_ball);
  EXPECT_EQ(g->current_ball->getPosition(), engine::Vec2(360, 140));
  engine::Label* count = countLabelOf(g->current_ball);
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->getString(), "14");
  EXPECT_FLOAT_EQ(count->getPosition().x, static_cast<float>(40 / 2.1));  // about 19.05, not 20
  EXPECT_FLOAT_EQ(count->getPosition().y, 20);

  auto backs = world.findByImage("back.png");
  ASSERT_EQ(backs.size(), 1u);
  EXPECT_EQ(backs[0]->getParent(), g->background);
  EXPECT_EQ(backs[0]->getPosition(), engine::Vec2(630, 1120));

  // The draw order: parents and z-orders.
  struct Placed {
    const char* what;
    engine::Node* node;
    engine::Node* parent;
    int z;
  };
  const Placed placed[] = {
      {"background", g->background, g, 0},
      {"wheel", g->wheel, g, 1},
      {"level label", level_label, g, 5},
      {"waiting ball", g->current_ball, g, 0},
      {"its count label", count, g->current_ball, 3},
      {"pre-placed line", g->pin_lines[1].get(), g, 0},
      {"pre-placed ball", g->pinned_balls[1].get(), g->pin_lines[1].get(), 5},
  };
  for (const Placed& p : placed) {
    EXPECT_EQ(p.node->getParent(), p.parent) << p.what;
    EXPECT_EQ(p.node->getLocalZOrder(), p.z) << p.what;
  }
}

TEST_F(PlayTest, ShotBandIsInclusiveAndIgnoresX) {
  struct Case {
    float x, y;
    bool fires;
  };
  // Both ends are in; the nearest heights outside them are not.
  const float below = std::nextafter(120.0f, 0.0f), above = std::nextafter(640.0f, 1280.0f);
  const Case cases[] = {{360, 120, true},    {360, 640, true},    {0, 300, true},
                        {720, 500, true},    {360, below, false}, {360, above, false},
                        {360, 1000, false},  {360, 50, false}};
  for (const Case& c : cases) {
    world.reset();
    Gameplay* g = play(1);
    world.tap(c.x, c.y);
    world.step();
    EXPECT_EQ(g->current_ball->getActionByTag(Gameplay::shot_tag) != nullptr, c.fires)
        << "tap at (" << c.x << ", " << std::setprecision(9) << c.y << ")";
  }
}

TEST_F(PlayTest, NoShotDuringFlightAfterTheLastBallOrAfterALoss) {
  Gameplay* g = play(1);
  tapAt(0);
  until(3.0 / 60);
  world.tap(360, 300);  // in flight: refused
  until(0.2);
  EXPECT_EQ(g->ball_no, 2);
  EXPECT_EQ(g->current_ball->getPosition(), engine::Vec2(360, 140));
  EXPECT_EQ(g->current_ball->getActionByTag(Gameplay::shot_tag), nullptr);

  // After the last ball: the four balls a second apart win at 3.1 s; a shot now would fire the
  // pinned last ball off its line.
  for (int k = 1; k < 4; ++k) tapAt(k);
  until(3.1);
  ASSERT_EQ(g->ball_no, 5);
  world.tap(360, 300);
  world.step();
  EXPECT_EQ(g->current_ball->getActionByTag(Gameplay::shot_tag), nullptr) << "after the last ball";
  EXPECT_EQ(g->current_ball->getParent(), g->pin_lines[3].get());

  // After a loss: level 2's first ball, fired at once, is stopped by pin 0 at 5 / 60 s, with
  // balls still to fire and no shot running.
  world.reset();
  g = play(2);
  tapAt(0);
  until(5.0 / 60);
  ASSERT_TRUE(g->lost);
  ASSERT_LE(g->ball_no, g->balls_required);
  ASSERT_EQ(g->current_ball->getActionByTag(Gameplay::shot_tag), nullptr);
  world.tap(360, 300);
  world.step();
  EXPECT_EQ(g->current_ball->getActionByTag(Gameplay::shot_tag), nullptr) << "after a loss";
  EXPECT_FLOAT_EQ(g->current_ball->getPosition().y, 340);
}

TEST_F(PlayTest, LevelOneFromFirstBallToWin) {
  Gameplay* g = play(1);
  std::vector<std::string> shown;
  for (int k = 0; k < 4; ++k) {
    until(k);
    shown.push_back(countLabelOf(g->current_ball)->getString());
    world.tap(360, 300);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"4", "3", "2", "1"}));
  until(3.1);  // the fourth ball arrives and wins
  EXPECT_EQ(g->ball_no, 5);
  EXPECT_FALSE(g->lost);
  EXPECT_EQ(g->background->getTextureName(), "greenbg.png");
  EXPECT_EQ(g->wheel->getNumberOfRunningActions(), 0);
  for (auto& line : g->pin_lines) EXPECT_EQ(line->getNumberOfRunningActions(), 0);
  ASSERT_EQ(g->pin_lines.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& line = g->pin_lines[i];
    const auto& ball = g->pinned_balls[i];
    EXPECT_EQ(line->getParent(), g) << "pin " << i;
    EXPECT_EQ(line->getLocalZOrder(), 0) << "pin " << i;
    EXPECT_EQ(ball->getParent(), line.get()) << "pin " << i;
    EXPECT_EQ(ball->getLocalZOrder(), 5) << "pin " << i;
    EXPECT_EQ(countLabelOf(ball.get())->getLocalZOrder(), 3) << "pin " << i;
  }

  world.step();  // the level advance runs on its own, in the next action step
  const double advanced = now();
  EXPECT_EQ(Gameplay::level_no, 2);
  EXPECT_EQ(Gameplay::bestlevel, 2);
  EXPECT_NE(harness::readFile(settingsPath()).find("HighScore=2"), std::string::npos);
  world.step();  // the 0 s scale-bys apply
  EXPECT_FLOAT_EQ(g->background->getScale(), 2);
  for (auto& line : g->pin_lines) EXPECT_FLOAT_EQ(line->getScale(), 2);
  EXPECT_FALSE(world.banner()->shown());

  // The next level opens 0.1 s after the advance, to the frame.
  ASSERT_NO_FATAL_FAILURE(expectSecondSceneAt(advanced + 0.1));
  EXPECT_EQ(world.sceneRequests()[1].scene, "Gameplay");
  EXPECT_EQ(world.sceneRequests()[1].transition, "jumpzoom");
  EXPECT_EQ(world.sceneRequests()[1].seconds, 1);
}

// The first ball of level 2, fired at once, meets pin 0 standing at the arrival point while it
// is still in flight: the scan finds it, the ball stays where it was hit and no line is pinned.
TEST_F(PlayTest, ScanLossStopsTheBallInFlightAndRestartsTheLevel) {
  ads::SetStandInConfig({0, ads::kAdErrorNone});  // the banner shows in the first frame
  Gameplay* g = play(2);
  tapAt(0);
  until(4.0 / 60);
  ASSERT_FALSE(g->lost);
  ASSERT_TRUE(world.banner()->shown());
  world.step();
  ASSERT_TRUE(g->lost);
  const double hit = now();
  EXPECT_FALSE(world.banner()->shown()) << "a loss hides the banner";
  EXPECT_FLOAT_EQ(g->current_ball->getPosition().y, 340);  // touching pin 0's square
  EXPECT_EQ(g->current_ball->getParent(), g);
  EXPECT_EQ(g->current_ball->getColor(), engine::Color3::red());
  EXPECT_EQ(g->background->getTextureName(), "redbg.png");
  EXPECT_EQ(g->pin_lines.size(), 4u);
  EXPECT_FALSE(engine::Director::instance().getScheduler().isScheduled(g));
  EXPECT_EQ(g->wheel->getNumberOfRunningActions(), 0);

  // The restart comes 0.6 s after the hit, to the frame.
  ASSERT_NO_FATAL_FAILURE(expectSecondSceneAt(hit + 0.6));
  EXPECT_EQ(world.sceneRequests()[1].scene, "Gameplay");
  EXPECT_EQ(world.sceneRequests()[1].transition, "fade");
  EXPECT_EQ(world.sceneRequests()[1].seconds, 0);
  world.step(2);
  Gameplay* again = layer();
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again, g);
  EXPECT_FALSE(again->lost);
  EXPECT_EQ(again->pin_lines.size(), 4u);
  EXPECT_EQ(countLabelOf(again->current_ball)->getString(), "8");
  EXPECT_EQ(again->wheel->getNumberOfRunningActions(), 1);
}

// Level 1's second ball, fired when the first pin comes round to the bottom again (4 s after
// its pinning), is pinned on top of it: the arrival test finds the hit.
TEST_F(PlayTest, ArrivalLossKeepsThePerFrameStepAndRestartsOnce) {
  Gameplay* g = play(1);
  tapAt(0);
  tapAt(4.0);
  ASSERT_TRUE(world.banner()->shown());
  while (!g->lost && now() < 4.2) world.step();
  ASSERT_TRUE(g->lost);
  const double hit = now();
  EXPECT_FALSE(world.banner()->shown()) << "a loss hides the banner";
  EXPECT_EQ(g->pin_lines.size(), 2u);
  EXPECT_EQ(g->pinned_balls.size(), 2u);
  EXPECT_EQ(g->current_ball->getParent(), g->pin_lines[1].get());
  EXPECT_EQ(g->current_ball->getColor(), engine::Color3::red());
  EXPECT_TRUE(engine::Director::instance().getScheduler().isScheduled(g));
  for (auto& line : g->pin_lines) EXPECT_EQ(line->getNumberOfRunningActions(), 0);
  EXPECT_EQ(g->ball_no, 3);  // no next ball after a loss

  ASSERT_NO_FATAL_FAILURE(expectSecondSceneAt(hit + 0.6));
  EXPECT_EQ(world.sceneRequests()[1].transition, "fade");
}

// A ball that meets two pins runs the loss steps twice: both shakes run at once and add up,
// and the two restarts fall in one frame, so one new play scene comes of them.
TEST_F(PlayTest, DoubleHitShakesTwiceAsFarAndRestartsOnce) {
  // The shake starts stepping in the frame after the hit, when the background's call runs it.
  // One hit (level 2) moves the layer 30 units; level 7 doubles pin 0 (pins 0 and 6 stand on
  // one place), so a ball fired at once meets both and the two shakes add up.
  struct Case {
    int level;
    double reach;
  };
  for (const Case& c : {Case{2, 30}, Case{7, 60}}) {
    world.reset();
    Gameplay* g = play(c.level);
    tapAt(0);
    for (int f = 0; f < 30 && !g->lost; ++f) world.step();
    ASSERT_TRUE(g->lost) << "level " << c.level;
    const double start = now() + 1.0 / 60;
    for (int f = 0; f < 34; ++f) {  // past the 0.42 s shake, before the restart
      world.step();
      ASSERT_NEAR(g->getPosition().x, shakeX(now(), start, c.reach), 1e-3)
          << "level " << c.level << " at " << now() - start << " s into the shake";
    }
    EXPECT_NEAR(g->getPosition().x, 0, 1e-3) << "the shake ends where it started";
  }
  Gameplay* g = layer();

  // The second loss stops the ball's actions, the first loss's restart among them.
  until(5.0 / 60 + 0.6);
  ASSERT_EQ(world.sceneRequests().size(), 2u);
  EXPECT_EQ(world.sceneRequests()[1].transition, "fade");
  world.step(2);
  ASSERT_NE(layer(), nullptr);
  EXPECT_NE(layer(), g);
  world.seconds(1);
  EXPECT_EQ(world.sceneRequests().size(), 2u) << "restarted once";
}

TEST_F(PlayTest, DoubleArrivalHitRunsTheLossStepsTwice) {
  // Two pins 15 degrees apart come round to sit on both sides of the arrival point.
  Gameplay* g = play(1);
  tapAt(0);
  tapAt(10.0 / 60);
  tapAt(245.0 / 60);
  until(245.0 / 60 + 0.1);
  ASSERT_TRUE(g->lost);
  EXPECT_TRUE(engine::Director::instance().getScheduler().isScheduled(g));
  // The restart frees this layer within these frames: read it only while its scene runs.
  float peak = 0;
  for (int f = 0; f < 40 && layer() == g; ++f) {
    world.step();
    if (layer() == g) peak = std::max(peak, g->getPosition().x);
  }
  EXPECT_GT(peak, 50);
  until(245.0 / 60 + 0.1 + 0.6);
  EXPECT_EQ(world.sceneRequests().size(), 2u);
}

// The arrival test meets an older pin whose ball lies 40 units from the arrival point on both
// axes (the two squares touch), and not one 40.5 units away on either axis.
TEST_F(PlayTest, ArrivalMeetsAPinSquareThatOnlyTouches) {
  struct Case {
    float dx, dy;
    bool meets;
  };
  const Case cases[] = {{40, 40, true},     {-40, 40, true},  {40.5f, 40, false},
                        {40, 40.5f, false}, {-40.5f, 0, false}, {0, 40.5f, false}};
  for (const Case& c : cases) {
    world.reset();
    Gameplay* g = play(1);
    // An older pin standing still: a line on the wheel centre, its ball at the place asked for.
    auto* line = engine::Sprite::create("line.png");
    line->setAnchorPoint({0.5f, 1});
    line->setPosition(360, 640);
    g->addChild(line, 0);
    auto* ball = engine::Sprite::create("ball.png");
    line->addChild(ball, 5);
    ball->setPosition(line->convertToNodeSpace(g->convertToWorldSpace({360 + c.dx, 380 + c.dy})));
    g->pin_lines.emplace_back(line);
    g->pinned_balls.emplace_back(ball);
    tapAt(0);
    until(0.1 + 1.0 / 60);
    ASSERT_EQ(g->ball_no, 2) << "the ball arrived: " << c.dx << ", " << c.dy;
    EXPECT_EQ(g->lost, c.meets) << "a pin at " << c.dx << ", " << c.dy << " from the arrival point";
  }
}

TEST_F(PlayTest, AfterTheLastPinTheScanGoesOnWithoutHittingItsOwnSquare) {
  Gameplay* g = play(1);
  for (int k = 0; k < 4; ++k) tapAt(k);
  until(3.1);
  ASSERT_EQ(g->ball_no, 5);
  world.step(3);
  EXPECT_TRUE(engine::Director::instance().getScheduler().isScheduled(g));
  EXPECT_FALSE(g->lost);
}

struct HighScoreCase {
  const char* stored;  // settings file before the win; null for none
  int level;
  int expect_level_no;
  int expect_best;
  const char* expect_line;
};

void PrintTo(const HighScoreCase& c, std::ostream* os) {
  *os << "level " << c.level << ", stored " << (c.stored ? c.stored : "nothing");
}

class HighScoreRule : public PlayTest, public ::testing::WithParamInterface<HighScoreCase> {};

// Each level is won through taps. Their scripts turn the pins until the win stops them.
TEST_P(HighScoreRule, WinRaisesAndAlwaysFlushes) {
  const HighScoreCase& c = GetParam();
  if (c.stored) {
    std::ofstream(settingsPath()) << c.stored;
    engine::UserDefault::getInstance().open(settingsPath());
  }
  Gameplay* g = play(c.level);
  std::filesystem::remove(settingsPath());  // a flush must write it again
  ASSERT_TRUE(playToWin()) << "level " << c.level << " lost at " << now() << " s";
  EXPECT_EQ(g->wheel->getNumberOfRunningActions(), 0) << "the win stops the level script";
  for (const auto& line : g->pin_lines) EXPECT_EQ(line->getNumberOfRunningActions(), 0);
  EXPECT_EQ(g->background->getTextureName(), "greenbg.png");
  world.step();
  EXPECT_FALSE(g->lost);
  EXPECT_EQ(Gameplay::level_no, c.expect_level_no);
  EXPECT_EQ(Gameplay::bestlevel, c.expect_best);
  EXPECT_NE(harness::readFile(settingsPath()).find(c.expect_line), std::string::npos) << harness::readFile(settingsPath());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HighScoreRule,
    ::testing::Values(HighScoreCase{nullptr, 2, 3, 3, "HighScore=3\n"},          // absent reads 0
                      HighScoreCase{"HighScore=10\n", 3, 4, 10, "HighScore=10\n"},  // below: kept
                      HighScoreCase{"HighScore=20\n", 150, 151, 151, "HighScore=151\n"}));

// The last level's win goes home; the one before it still opens the next level.
TEST_F(PlayTest, Level149OpensLevel150AndLevel150GoesHomeThroughAFade) {
  struct Case {
    int level;
    const char* scene;
    const char* transition;
  };
  const Case cases[] = {{149, "Gameplay", "jumpzoom"}, {150, "Homepage", "fade"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    world.reset();
    play(c.level);
    ASSERT_TRUE(playToWin()) << "lost at " << now() << " s";
    world.step();
    ASSERT_EQ(Gameplay::level_no, c.level + 1);
    const double advanced = now();
    until(advanced + 0.1);
    ASSERT_EQ(world.sceneRequests().size(), 2u);
    EXPECT_NEAR(world.sceneRequests()[1].time, advanced + 0.1, 1e-9);
    EXPECT_EQ(world.sceneRequests()[1].scene, c.scene);
    EXPECT_EQ(world.sceneRequests()[1].transition, c.transition);
    EXPECT_EQ(world.sceneRequests()[1].seconds, 1);
  }
}

TEST_F(PlayTest, BackButtonAndBackKeyGoHomeAndHideTheBanner) {
  struct Case {
    bool button;
    int key;
    bool goes_home;
  };
  const Case cases[] = {{true, 0, true}, {false, 6, true}, {false, 4, false}, {false, 82, false}};
  for (const Case& c : cases) {
    world.reset();
    ads::ResetStandIn();
    ads::SetStandInConfig({0, 0});
    play(5);
    world.step(2);
    ASSERT_TRUE(world.banner()->shown());
    world.clearLog();
    if (c.button) {
      world.tap(630, 1120);
    } else {
      world.key(c.key);
    }
    world.step();
    const bool home = world.sceneRequests().size() == 2 && world.sceneRequests()[1].scene == "Homepage";
    EXPECT_EQ(home, c.goes_home) << "button " << c.button << " key " << c.key;
    EXPECT_EQ(world.banner()->shown(), !c.goes_home);
    if (c.goes_home) {
      EXPECT_EQ(world.sceneRequests()[1].seconds, 1);
    }
    const int back_lines = countLines(world.logLines(), "end in back  6");
    EXPECT_EQ(back_lines, c.key == 6 ? 1 : 0);
    if (!c.button && c.key != 6) {
      EXPECT_TRUE(world.logLines().empty()) << "other keys log nothing";
    }
  }
}

// Once a way out has hidden the banner, the scene never shows it again, also when its
// initialise completes while the scene still steps: on the red screen of an arrival loss (whose
// per-frame step goes on), on the green screen of a win, and while fading home.
TEST_F(PlayTest, AWayOutHidesTheBannerForGood) {
  struct Case {
    const char* name;
    double latency;  // when the banner's initialise completes
    std::function<void()> way_out;
    double check_at;  // after the initialise has completed, while the scene still runs
  };
  const Case cases[] = {
      {"an arrival loss at 4.55 s", 4.6,
       [this] {
         // The first pin comes round to the arrival point 4 s after its pinning.
         tapAt(0.45);
         tapAt(4.45);
         until(4.56);
         EXPECT_TRUE(layer()->lost);
       },
       5.0},
      {"a win at 0.4 s", 0.5,
       [this] {
         for (double at : {0.0, 0.1, 0.2, 0.3}) tapAt(at);
         until(0.45);
         EXPECT_EQ(layer()->background->getTextureName(), "greenbg.png");
       },
       0.6},
      {"the back key at 0.2 s", 0.5,
       [this] {
         until(0.2);
         world.key(engine::kKeyBack);
       },
       1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.reset();
    ads::ResetStandIn();
    ads::SetStandInConfig({c.latency, 0});
    Gameplay* g = play(1);
    ads::BannerView* banner = g->banner.get();
    c.way_out();
    until(c.check_at);
    ASSERT_EQ(layer(), g) << "the scene should still run";
    EXPECT_EQ(banner->InitializeLastResult().status, ads::FutureStatus::kComplete);
    EXPECT_FALSE(banner->shown());
    EXPECT_FALSE(banner->moved());
    EXPECT_EQ(banner->loads_requested(), 0);
    EXPECT_EQ(countLines(world.logLines(), "Loading a banner."), 0);
  }
}

TEST_F(PlayTest, BannerIsShownAndLoadedOncePerScene) {
  struct Case {
    double latency;
    int error;
    bool shown;
  };
  const Case cases[] = {{0.5, 0, true}, {0, 0, true}, {1e9, 0, false}, {0.5, 3, false}};
  for (const Case& c : cases) {
    world.reset();
    ads::ResetStandIn();
    ads::SetStandInConfig({c.latency, c.error});
    play(3);
    world.seconds(2);
    ads::BannerView* banner = world.banner();
    EXPECT_EQ(banner->shown(), c.shown) << "latency " << c.latency << " error " << c.error;
    EXPECT_EQ(banner->loads_requested(), c.shown ? 1 : 0);
    EXPECT_EQ(banner->moved(), c.shown);
    EXPECT_EQ(banner->position(), c.shown ? ads::BannerView::Position::kTop
                                          : ads::BannerView::Position::kBottom);
    EXPECT_EQ(countLines(world.logLines(), "Loading a banner."), c.shown ? 1 : 0);
    EXPECT_EQ(banner->ad_unit(), app_identifiers().banner_unit_id);
    EXPECT_EQ(banner->calls().ad_unit, app_identifiers().banner_unit_id);
    EXPECT_NE(banner->calls().ad_unit, app_identifiers().interstitial_unit_id);
    EXPECT_EQ(banner->calls().parent, getAdParent());
    EXPECT_NE(banner->calls().parent, nullptr);
    EXPECT_EQ(banner->calls().initializes, 1);
    EXPECT_EQ(banner->calls().shows, c.shown ? 1 : 0);
    EXPECT_EQ(banner->calls().loads, c.shown ? 1 : 0);
    EXPECT_EQ(banner->size().width, 300);
    EXPECT_EQ(banner->size().height, 45);
  }
}

TEST_F(PlayTest, LevelsOutsideTheCatalogueSetNothingAndRefuseShots) {
  for (int level : {0, 151, -3}) {
    world.reset();
    Gameplay* g = play(level);
    world.tap(360, 300);
    world.seconds(1);
    EXPECT_EQ(g->balls_required, 0) << "level " << level;
    EXPECT_TRUE(g->pin_lines.empty());
    EXPECT_EQ(g->wheel->getNumberOfRunningActions(), 0);
    EXPECT_EQ(g->current_ball->getPosition(), engine::Vec2(360, 140));
    EXPECT_EQ(countLabelOf(g->current_ball)->getString(), "0");
  }
}

// attach_ball runs `pin_action` on the new line right after the call: each call must leave a
// new action that nothing runs yet.
TEST_F(PlayTest, LaterCallsOfTheLevelOnlyRenewThePinRotation) {
  Gameplay* g = play(12);
  world.step();
  for (double t : {1.0 / 60, 1.0, 3.0}) {  // stopped, in Spin 1, in Spin 2
    until(t);
    g->set_rotation();
    const engine::Action* first = g->pin_action;
    g->set_rotation();
    const engine::Action* renewed = g->pin_action;
    ASSERT_NE(renewed, nullptr) << t << " s";
    EXPECT_NE(renewed, first) << t << " s: both are still alive in this frame";
    EXPECT_EQ(renewed->getTarget(), nullptr) << t << " s: not run yet";
    EXPECT_FALSE(renewed->isDone()) << t << " s";
    EXPECT_EQ(g->pin_lines.size(), 9u);
    EXPECT_EQ(g->wheel->getNumberOfRunningActions(), 1);
  }
}

TEST_F(PlayTest, LevelFortyLogsInForEachPinAtEverySetUp) {
  Gameplay* g = play(40);
  EXPECT_EQ(countLines(world.logLines(), "in"), 9);
  world.clearLog();
  // Its pins, 40 degrees apart, turn 90 degrees a second from 1 s: a ball fired at 67 / 60 s
  // arrives while they stand about 20 degrees either side of the bottom.
  tapAt(67.0 / 60);
  until(1.5);
  ASSERT_FALSE(g->lost);
  ASSERT_EQ(g->ball_no, 2);
  // Then balls fired as fast as they come soon meet a pin, and the level starts again.
  while (!g->lost && now() < 30) {
    if (!g->current_ball->getActionByTag(Gameplay::shot_tag)) world.tap(360, 300);
    world.step();
  }
  ASSERT_TRUE(g->lost);
  EXPECT_EQ(countLines(world.logLines(), "in"), 0) << "pinning and losing set nothing up";
  world.seconds(0.7);
  ASSERT_EQ(world.sceneRequests().size(), 2u);
  ASSERT_NE(layer(), nullptr);
  EXPECT_NE(layer(), g);
  EXPECT_EQ(countLines(world.logLines(), "in"), 9) << "the restart sets the level up again";
}
