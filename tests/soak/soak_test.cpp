// A long random game from the start entry, headless: taps anywhere and on every button, touches
// held across frames, key releases, background and foreground, across the menus and many
// levels, with the game's invariants checked after every frame. Seeded and reproducible: a
// failure prints the seed and the command that replays it (SPINDORA_SOAK_SEED, _FRAMES).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "engine/actions/action.h"
#include "engine/core/node.h"
#include "engine/director/director.h"
#include "engine/settings/settings.h"
#include "gameplay/gameplay.h"
#include "levels/level_table.h"
#include "menus/levelpage.h"

namespace {

using engine::InputEvent;
using engine::Vec2;

constexpr std::uint32_t kDefaultSeed = 20240917;
constexpr long kDefaultFrames = 200000;

// Twice what the game ever holds at once: the level select's 150 cells while a play scene fades
// in is about 200 nodes; two play scenes of 25 turning pins each, during a jump-zoom, about 60
// actions. A leak of one node or action per scene crosses them within minutes of play.
constexpr long kMaxNodes = 400;
constexpr std::size_t kMaxActions = 150;

engine::Director& director() { return engine::Director::instance(); }

// The scene the game is on: the incoming one while a transition runs.
engine::Scene* current_scene() {
  return director().isInTransition() ? director().getTransition().incoming
                                     : director().getRunningScene();
}

std::string name_of(engine::Scene* scene) {
  return scene ? std::string(scene->contentName()) : std::string();
}

std::optional<unsigned long long> env_number(const char* name, std::string* error) {
  const char* text = std::getenv(name);
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (*end != '\0' || text[0] == '-')
    *error = std::string(name) + " is not a whole number: " + text;
  return value;
}

// The scene replacements the game makes, as "from>to transition seconds".
const std::set<std::string>& allowed_replacements() {
  static const std::set<std::string> allowed = {
      ">Splash none 0",                // the first scene
      "Splash>Homepage fade 1",        // after the loader's two turns
      "Homepage>Levelpage fade 1",     // play
      "Levelpage>Gameplay fade 1",     // an unlocked level
      "Levelpage>Homepage fade 1",     // back key
      "Gameplay>Homepage fade 1",      // back button, back key, or level 150 won
      "Gameplay>Gameplay fade 0",      // restart after a loss
      "Gameplay>Gameplay jumpzoom 1",  // the next level after a win
  };
  return allowed;
}

// Where a tap lands: the buttons of every screen, the shot band's edges, and anywhere at all
// (off the screen too).
struct Place {
  const char* what;
  Vec2 at;
};
const Place kHomeButtons[] = {{"play", {360, 640}},
                              {"rate", {253, 201}},
                              {"more", {472, 1108}},
                              {"help", {220, 1032}},
                              {"exit", {592, 476}}};
// The help picture's close button stands at (710, 1270) in the picture's own space, which is
// scaled by 0.87 about the screen centre.
const Place kHelpClose = {"help close", {360 + 350 * 0.87f, 640 + 630 * 0.87f}};
const Place kLevelArrows[] = {{"left", {120, 150}}, {"right", {600, 150}}};
const Place kPlayBack = {"back", {630, 1120}};
const float kBandEdges[] = {119.99f, 120, 640, 640.01f};

class Soak : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    std::string error;
    seed_ =
        static_cast<std::uint32_t>(env_number("SPINDORA_SOAK_SEED", &error).value_or(kDefaultSeed));
    frames_ =
        static_cast<long>(env_number("SPINDORA_SOAK_FRAMES", &error).value_or(kDefaultFrames));
    ASSERT_EQ(error, "");
    rng_.seed(seed_);
    // Printed first, so that a crash or a sanitizer report still names the run.
    std::printf("soak: seed %u, %ld frames; replay: %s\n", seed_, frames_, replay(frames_).c_str());
    std::fflush(stdout);
  }

  std::string replay(long frames) const {
    std::ostringstream s;
    s << "SPINDORA_SOAK_SEED=" << seed_ << " SPINDORA_SOAK_FRAMES=" << frames
      << " build/bin/soak_test";
    return s.str();
  }

  // The first broken invariant ends the run.
  void fail(const std::string& what) {
    if (!failure_.empty()) return;
    std::ostringstream s;
    // The frame under way, or the one just run: a replay of that many frames ends with it.
    const long frame = soaked_ + 1;
    s << what << "\n  at frame " << frame << " (game time " << director().getTime() << " s) on "
      << name_of(current_scene()) << ", seed " << seed_ << "\n  replay: " << replay(frame);
    failure_ = s.str();
  }

  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  float uniform_f(float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng_);
  }
  bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

  void watch_scene_requests() {
    auto recorded = director().onSceneRequested;
    director().onSceneRequested = [this, recorded](engine::Scene* scene,
                                                   const engine::Transition& t) {
      char seconds[16];
      std::snprintf(seconds, sizeof seconds, "%g", t.seconds);
      const std::string to = name_of(scene);
      const std::string step =
          name_of(current_scene()) + ">" + to + " " + std::string(t.name()) + " " + seconds;
      if (!allowed_replacements().count(step))
        fail("a scene replacement the game does not make: " + step);
      ++entered_[to];
      if (to == "Homepage" && Gameplay::level_no > levels::kLastLevel) ++last_level_wins_;
      if (to == "Gameplay") levels_.insert(Gameplay::level_no);
      if (recorded) recorded(scene, t);
    };
  }

  // --- the player ---------------------------------------------------------------------------

  Vec2 anywhere() { return {uniform_f(-40, 760), uniform_f(-40, 1320)}; }

  Vec2 level_cell() {
    return {200.0f + 160.0f * static_cast<float>(uniform(0, 2)),
            350.0f + 145.0f * static_cast<float>(uniform(0, 4))};
  }

  // A place for a tap on the screen that runs now; now and then one meant for another screen.
  Vec2 tap_place(const std::string& screen) {
    if (chance(0.15)) return anywhere();
    if (chance(0.1)) {  // a button of any screen
      switch (uniform(0, 3)) {
        case 0:
          return kHomeButtons[uniform(0, 4)].at;
        case 1:
          return kHelpClose.at;
        case 2:
          return kLevelArrows[uniform(0, 1)].at;
        default:
          return kPlayBack.at;
      }
    }
    if (screen == "Homepage") {
      if (chance(0.3)) return kHelpClose.at;
      // Play most often, so the soak moves on; the exit button returns (the handler records it).
      const int which = uniform(0, 9);
      return kHomeButtons[which < 5 ? 0 : which - 5].at;
    }
    if (screen == "Levelpage") {
      // Each visit leans one way, so that the pages far from the best level are reached too.
      if (chance(0.5)) return kLevelArrows[chance(0.85) ? page_direction_ : 1 - page_direction_].at;
      return level_cell();
    }
    if (screen == "Gameplay") {
      if (chance(0.02)) return kPlayBack.at;
      // A careful player leaves the shots to safe_to_fire.
      if (careful_)
        return {uniform_f(0, 720), chance(0.5) ? uniform_f(641, 1280) : uniform_f(0, 119)};
      if (chance(0.1)) return {uniform_f(0, 720), kBandEdges[uniform(0, 3)]};
      if (chance(0.15)) return {uniform_f(0, 720), uniform_f(640, 1280)};
      return {uniform_f(0, 720), uniform_f(120, 640)};
    }
    return anywhere();
  }

  // Angle of a point about the wheel centre, 0 at the arrival point straight below it.
  static float angle_from_arrival(Vec2 world) {
    return std::atan2(world.x - 360.0f, 640.0f - world.y) * 180.0f / 3.14159265f;
  }
  static float wrap(float degrees) { return std::remainder(degrees, 360.0f); }

  // A careful player fires only when no pin, turning as it turned over the last frame, comes
  // near the arrival point while the ball flies (6 frames) and just after. Pin squares of 40 at
  // a radius of 260 meet within 8.85 degrees of each other.
  bool safe_to_fire(Gameplay* g) {
    constexpr float kClearDegrees = 11;
    std::vector<float> angles;
    for (const auto& ball : g->pinned_balls)
      angles.push_back(
          angle_from_arrival(ball->getParent()->convertToWorldSpace(ball->getPosition())));
    const bool known = g == careful_layer_ && angles.size() == careful_angles_.size();
    careful_layer_ = g;
    std::swap(careful_angles_, angles);
    if (!known) return false;
    for (std::size_t i = 0; i < careful_angles_.size(); ++i) {
      const float speed = wrap(careful_angles_[i] - angles[i]);
      for (int k = 0; k <= 10; ++k) {
        if (std::fabs(wrap(careful_angles_[i] + speed * static_cast<float>(k))) < kClearDegrees)
          return false;
      }
    }
    return true;
  }

  // This frame's input, as a host would deliver it.
  std::vector<InputEvent> frame_input() {
    std::vector<InputEvent> input;
    if (held_ && --held_frames_ <= 0) {
      input.push_back(held_moved_ ? InputEvent::touchMoved(held_end_)
                                  : InputEvent::touchEnded(held_end_));
      if (held_moved_) input.push_back(InputEvent::touchEnded(held_end_));
      if (chance(0.1)) input.back().type = InputEvent::Type::kTouchCancelled;
      held_ = false;
    }
    const std::string screen = name_of(director().getRunningScene());
    if (screen == "Gameplay" && careful_ && !director().isInTransition()) {
      Gameplay* g = layer<Gameplay>();
      if (g && safe_to_fire(g) && chance(0.3)) {
        const Vec2 p(360, uniform_f(120, 640));
        input.push_back(InputEvent::touchBegan(p));
        input.push_back(InputEvent::touchEnded(p));
      }
    }
    if (chance(1.0 / 12)) {
      const int what = uniform(0, 99);
      if (what < 70) {  // a tap
        const Vec2 p = tap_place(screen);
        input.push_back(InputEvent::touchBegan(p));
        input.push_back(InputEvent::touchEnded(p));
      } else if (what < 82) {  // a touch held for a while, ending where it began or elsewhere
        if (!held_) {
          const Vec2 p = tap_place(screen);
          input.push_back(InputEvent::touchBegan(p));
          held_ = true;
          held_frames_ = uniform(1, 90);
          held_moved_ = chance(0.5);
          held_end_ = held_moved_ ? anywhere() : p;
        }
      } else {  // a key release: mostly the back key
        static const int kOtherKeys[] = {0, 1, 4, 5, 7, 27, 66, -1, 1000};
        const bool careful_play = screen == "Gameplay" && careful_;
        const int code =
            chance(careful_play ? 0.05 : 0.6) ? engine::kKeyBack : kOtherKeys[uniform(0, 8)];
        input.push_back(InputEvent::keyReleased(code));
      }
    }
    return input;
  }

  // --- the invariants -----------------------------------------------------------------------

  void check_after_frame(const std::string& screen_before, bool play_stepping_before,
                         int level_before) {
    if (!director().getRunningScene()) fail("no scene runs");
    const long nodes = engine::Node::liveCount();
    const std::size_t actions = director().getActionManager().getNumberOfRunningActions();
    peak_nodes_ = std::max(peak_nodes_, nodes);
    peak_actions_ = std::max(peak_actions_, actions);
    if (nodes >= kMaxNodes)
      fail("live nodes " + std::to_string(nodes) + ", bound " + std::to_string(kMaxNodes));
    if (actions >= kMaxActions)
      fail("running actions " + std::to_string(actions) + ", bound " + std::to_string(kMaxActions));

    const int level = Gameplay::level_no;
    if (level != level_before) {
      if (screen_before == "Levelpage") {
        // A level button: only unlocked cells are buttons.
        if (level < 1 || level > highscore_expected_)
          fail("the level select started level " + std::to_string(level) + " above the best " +
               std::to_string(highscore_expected_));
        ++started_from_select_;
      } else if (play_stepping_before) {
        if (level != level_before + 1 || level_before > levels::kLastLevel)
          fail("a won level moved level_no from " + std::to_string(level_before) + " to " +
               std::to_string(level));
        highscore_expected_ = std::max(highscore_expected_, level);
        ++wins_;
      } else {
        fail("level_no changed from " + std::to_string(level_before) + " to " +
             std::to_string(level) + " on " + screen_before);
      }
    }
    const int stored = engine::UserDefault::getInstance().getIntegerForKey("HighScore", 0);
    if (stored < highscore_seen_)
      fail("\"HighScore\" went down from " + std::to_string(highscore_seen_) + " to " +
           std::to_string(stored));
    if (stored != highscore_expected_)
      fail("\"HighScore\" is " + std::to_string(stored) + ", the highest level recorded is " +
           std::to_string(highscore_expected_));
    highscore_seen_ = std::max(highscore_seen_, stored);

    for (std::size_t i = urls_checked_; i + 1 < urls_.size(); i += 2) {
      if (urls_[i] != urls_[i + 1])
        fail("a failed store link was retried with another link: " + urls_[i + 1]);
      urls_checked_ = i + 2;
    }
  }

  // A stay in the background: the frame loop stops, nothing steps, and it starts again.
  void background_stay() {
    engine::Application* app = engine::Application::getInstance();
    const long frame = director().getFrameCount();
    app->applicationDidEnterBackground();
    if (chance(0.2)) app->applicationDidEnterBackground();  // a host may report it twice
    ++backgrounds_;
    for (int idle = uniform(1, 120); idle > 0; --idle) {
      if (director().isAnimating()) return fail("the frame loop runs in the background");
    }
    if (director().getFrameCount() != frame) fail("frames ran in the background");
    app->applicationWillEnterForeground();
    if (chance(0.2)) app->applicationWillEnterForeground();
    if (!director().isAnimating()) fail("the frame loop did not start again in the foreground");
  }

  std::uint32_t seed_ = kDefaultSeed;
  long frames_ = kDefaultFrames;
  std::mt19937 rng_;
  std::string failure_;
  long soaked_ = 0;

  bool held_ = false, held_moved_ = false;
  int held_frames_ = 0;
  Vec2 held_end_;
  bool careful_ = false;
  int page_direction_ = 0;  // index into kLevelArrows
  Gameplay* careful_layer_ = nullptr;
  std::vector<float> careful_angles_;

  int highscore_expected_ = 0, highscore_seen_ = 0;
  std::vector<std::string> urls_;
  std::size_t urls_checked_ = 0;
  std::vector<int> exits_;
  std::map<std::string, long> entered_;
  std::set<int> levels_;
  long wins_ = 0, last_level_wins_ = 0, started_from_select_ = 0, backgrounds_ = 0;
  long peak_nodes_ = 0;
  std::size_t peak_actions_ = 0;
};

TEST_F(Soak, RandomPlayFromTheStartEntryKeepsEveryInvariant) {
  const long nodes_at_start = engine::Node::liveCount();
  const long actions_at_start = engine::Action::liveCount();

  // A player who has come far: the level select offers every level up to this one.
  const int start_best = uniform(30, levels::kLastLevel + 1);
  {
    auto& store = engine::UserDefault::getInstance();
    store.setIntegerForKey("HighScore", start_best);
    ASSERT_TRUE(store.flush());
    store.open(settingsPath());
    ASSERT_EQ(store.getIntegerForKey("HighScore", 0), start_best);
  }
  highscore_expected_ = highscore_seen_ = start_best;
  engine::platform::setUrlOpener([this](const std::string& url) {
    urls_.push_back(url);
    return false;
  });
  // The exit button: recorded, and the game goes on as a host that does not end would let it.
  engine::platform::setExitHandler([this](int status) {
    exits_.push_back(status);
    if (status != 0) fail("the game exited with status " + std::to_string(status));
  });
  watch_scene_requests();

  ASSERT_TRUE(start());
  Gameplay* last_play = nullptr;
  Levelpage* last_select = nullptr;
  while (soaked_ < frames_ && failure_.empty()) {
    if (chance(1.0 / 2000)) background_stay();
    // Like a host: while the loop is stopped nothing steps.
    if (!director().isAnimating()) continue;

    const std::string screen_before = name_of(current_scene());
    const bool play_stepping =
        screen_before == "Gameplay" ||
        (director().isInTransition() && name_of(director().getTransition().outgoing) == "Gameplay");
    const int level_before = Gameplay::level_no;
    const std::vector<InputEvent> input = frame_input();
    director().runFrame(input);
    check_after_frame(screen_before, play_stepping, level_before);
    ++soaked_;

    // Each new play scene gets a player of its own: careless (random taps) or careful.
    Gameplay* play = layer<Gameplay>();
    if (play && play != last_play) careful_ = chance(0.6);
    last_play = play;
    Levelpage* select = layer<Levelpage>();
    if (select && select != last_select) page_direction_ = uniform(0, 1);
    last_select = select;
  }
  if (!failure_.empty()) FAIL() << failure_;

  std::ostringstream scenes;
  for (const auto& [name, count] : entered_) scenes << " " << name << " " << count;
  std::printf(
      "soak: %ld frames (%.0f s of game time), %zu levels visited (%d to %d), %ld started from "
      "the level select, %ld won (%ld of them the last level); scenes entered:%s; %ld background "
      "stays, %zu exit clicks, %zu store-link opens; \"HighScore\" %d -> %d; peak %ld nodes, %zu "
      "running actions\n",
      soaked_, director().getTime(), levels_.size(), levels_.empty() ? 0 : *levels_.begin(),
      levels_.empty() ? 0 : *levels_.rbegin(), started_from_select_, wins_, last_level_wins_,
      scenes.str().c_str(), backgrounds_, exits_.size(), urls_.size(), start_best, highscore_seen_,
      peak_nodes_, peak_actions_);
  // A full-length run must have gone through the menus and played: a soak stuck on one screen
  // proves little. (A shorter replay of a failure may stop anywhere.)
  if (frames_ >= kDefaultFrames) {
    EXPECT_GE(entered_["Levelpage"], 10) << replay(soaked_);
    EXPECT_GE(levels_.size(), 10u) << replay(soaked_);
  }

  // The best level is on disk, not only in memory.
  engine::UserDefault::getInstance().open(settingsPath());
  EXPECT_EQ(engine::UserDefault::getInstance().getIntegerForKey("HighScore", 0), highscore_seen_)
      << "\"HighScore\" in the settings file";

  // Everything goes with the scenes.
  director().reset();
  EXPECT_EQ(engine::Node::liveCount(), nodes_at_start) << "nodes outlived their scenes";
  EXPECT_EQ(engine::Action::liveCount(), actions_at_start) << "actions outlived their scenes";
  EXPECT_TRUE(ads::LiveBanners().empty() && ads::LiveInterstitials().empty())
      << "ad views outlived their screens";
}

}  // namespace
