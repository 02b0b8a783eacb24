// The level select: the "HighScore" rule at set-up, the page it opens on, locks and level
// buttons, the arrows and their glides, starting a level, the back key, and the interstitial.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/ad_parent.h"
#include "app/assets.h"
#include "app/identifiers.h"
#include "menu_fixture.h"
#include "menus/homepage.h"
#include "menus/levelpage.h"

namespace {

// The tests store a high score, open the level select and compare its strip of ten pages with what
// that score implies. The first panel's x position tells which page is shown, and cell positions
// computed for a centred page serve as tap points. Set-up reads the stored score and
// Gameplay::level_no, so both must be in place before the scene is created. The interstitial tests
// step frames one by one and watch a live call record.
const engine::Vec2 kLeftArrow{120, 150};
const engine::Vec2 kRightArrow{600, 150};

// The page 1 to 10 whose picture is centred on the screen, or 0 when none is (mid-glide).
int shownPage(Levelpage* page) {
  const float x0 = page->panels[0]->getPosition().x;
  for (int p = 0; p < 10; ++p) {
    // Panels are 720 apart, so page 3 (p = 2) is centred when the first panel is at 360 - 1440 =
    // -1080. The 0.01 margin absorbs float error from the glides.
    if (std::abs(x0 - (360 - 720.0f * static_cast<float>(p))) < 0.01f) return p + 1;
  }
  return 0;
}

// Where level n's cell lies on the screen while its page is shown.
engine::Vec2 cellOnScreen(int n) {
  // Rows fill from the top, and y grows upwards. Level 37 gives i = 6, column 0, row 2, so (200,
  // 640); level 1 lies at (200, 930) and level 15 at (520, 350).
  const int i = (n - 1) % 15;
  return {static_cast<float>(200 + 160 * (i % 3)), static_cast<float>(350 + 145 * (4 - i / 3))};
}

class LevelpageTest : public MenuTest {
 protected:
  // Opens the level select with "HighScore" stored as `stored` (absent when nothing) and
  // `level_no` as the level to play, and steps one frame.
  Levelpage* open(std::optional<int> stored, int level_no) {
    // With nothing passed the key is left untouched, so a value a test has already put in memory
    // survives.
    if (stored) {
      engine::UserDefault::getInstance().setIntegerForKey("HighScore", *stored);
      engine::UserDefault::getInstance().flush();
    }
    Gameplay::level_no = level_no;
    world.run(Levelpage::createScene());
    world.step();
    return layer<Levelpage>();
  }
  // "HighScore" as the settings file holds it now (-1 when absent).
  int highScoreOnDisk() {
    auto& store = engine::UserDefault::getInstance();
    // Opening the store again from its own path makes the next read come from the file, not from
    // values still waiting in memory.
    store.open(store.path());
    return store.getIntegerForKey("HighScore", -1);
  }
  // The extra frame handles the click and also advances any glide it starts, which the frame
  // counts below rely on.
  void tap(engine::Vec2 p) {
    world.tap(p.x, p.y);
    world.step();
  }
};

struct ProgressCase {
  std::optional<int> stored;
  int level_no;
  int best;  // Gameplay::bestlevel and the stored value afterwards
  int page;  // the page shown, 1 to 10
};

TEST_F(LevelpageTest, OpensOnThePageOfTheBestLevelWithEveryLevelAboveItLocked) {
  // The best level is the larger of the stored value, or 1 when absent, and level_no. Its page is
  // (best - 1) / 15 + 1, so 15 gives 1, 16 gives 2 and 40 gives 3; 151 would give 11, which does
  // not exist, and opens page 1.
  const ProgressCase cases[] = {
      {std::nullopt, 1, 1, 1},  // first visit: stored 1
      {15, 1, 15, 1},    {16, 1, 16, 2},   {40, 1, 40, 3},
      {150, 1, 150, 10}, {151, 1, 151, 1},  // every level won: back to page 1, all unlocked
      {5, 20, 20, 2},                       // a lower stored value is raised to level_no
  };
  for (const ProgressCase& c : cases) {
    world.reset();
    // The file goes first, then the values in memory, so that reopening finds nothing. Otherwise a
    // score written by one case would still be there for the next.
    std::remove(settingsPath().c_str());
    engine::UserDefault::getInstance().reset();
    engine::UserDefault::getInstance().open(settingsPath());
    const std::string which = "stored " + (c.stored ? std::to_string(*c.stored) : "none") +
                              ", level_no " + std::to_string(c.level_no);
    Levelpage* page = open(c.stored, c.level_no);
    ASSERT_NE(page, nullptr) << which;
    EXPECT_EQ(Gameplay::bestlevel, c.best) << which;
    EXPECT_EQ(highScoreOnDisk(), c.best) << which;
    EXPECT_EQ(shownPage(page), c.page) << which;
    EXPECT_EQ(page->level_counter, 151) << which;
    for (int k = 0; k < 10; ++k) {
      // With page 2 shown, the first panel is at -360, the second at 360 and the tenth at 6120.
      EXPECT_EQ(page->panels[k]->getPosition(), engine::Vec2(static_cast<float>(360 + 720 * (k + 1 - c.page)), 640))
          << which << ", page " << k + 1;
      EXPECT_EQ(page->panels[k]->getChildren().size(), 15u) << which << ", page " << k + 1;
    }
    for (int n = 1; n <= 150; ++n) {
      // Integer division picks the panel: level 15 is in panel 0, level 16 in panel 1.
      engine::Node* cell = page->panels[(n - 1) / 15]->getChildByTag(n + Levelpage::level_tag_base);
      ASSERT_NE(cell, nullptr) << which << ", level " << n;
      EXPECT_EQ(cell->getPosition(), cellOnScreen(n)) << "level " << n;
      EXPECT_EQ(cell->getLocalZOrder(), 1);
      auto* button = dynamic_cast<engine::Button*>(cell);
      auto* sprite = dynamic_cast<engine::Sprite*>(cell);
      // The best level itself is playable, hence <=. The node's type carries the lock: a locked
      // cell is a plain sprite with no click to handle.
      if (n <= c.best) {
        ASSERT_NE(button, nullptr) << which << ": level " << n << " should be a button";
        EXPECT_EQ(button->getImageName(), "unlock.png");
      } else {
        ASSERT_NE(sprite, nullptr) << which << ": level " << n << " should be locked";
        EXPECT_EQ(sprite->getTextureName(), "lock.png");
      }
    }
  }
}

TEST_F(LevelpageTest, AStoredHighScoreAboveTheLevelStaysAndIsStillFlushed) {
  // Stored in memory only: the file shows it after set-up only if the rule flushed.
  engine::UserDefault::getInstance().setIntegerForKey("HighScore", 30);
  // Passing a stored value here would make open() flush it and hide whether set-up does. Since 30
  // is above 3 the value does not change, so only an unconditional flush reaches the file.
  ASSERT_NE(open(std::nullopt, 3), nullptr);
  EXPECT_EQ(Gameplay::bestlevel, 30);
  EXPECT_EQ(Gameplay::level_no, 3);
  EXPECT_EQ(highScoreOnDisk(), 30);
}

TEST_F(LevelpageTest, LevelNumbersUsePage1sFontOnPage1AndTheDefaultElsewhereAllAtSize30) {
  // A best level of 151 unlocks all 150 cells, so each one is a button with a title to check.
  Levelpage* page = open(151, 1);
  for (int n = 1; n <= 150; ++n) {
    auto* button = dynamic_cast<engine::Button*>(
        page->panels[(n - 1) / 15]->getChildByTag(n + Levelpage::level_tag_base));
    ASSERT_NE(button, nullptr) << "level " << n;
    EXPECT_EQ(button->getTitleText(), std::to_string(n));
    EXPECT_EQ(button->getTitleFontName(),
              n <= 15 ? "MidCaseBlackLine.ttf" : game_assets::kTitleFont)
        << "level " << n;
    EXPECT_EQ(button->getTitleFontSize(), 30) << "level " << n;
  }
}

TEST_F(LevelpageTest, ArrowsStopAtBothEnds) {
  struct EndCase {
    int best;
    engine::Vec2 arrow;
    int page;
  };
  // 150 is used for the right end because 151 would open page 1.
  for (const EndCase& c : {EndCase{1, kLeftArrow, 1}, EndCase{150, kRightArrow, 10}}) {
    world.reset();
    Levelpage* page = open(c.best, 1);
    for (int i = 0; i < 3; ++i) tap(c.arrow);
    for (int k = 0; k < 10; ++k) {
      // Checked before the second passes, so that a glide wrongly started would still be running
      // and be caught.
      EXPECT_EQ(page->panels[k]->getNumberOfRunningActions(), 0) << "best " << c.best;
    }
    world.seconds(1);
    EXPECT_EQ(shownPage(page), c.page) << "best " << c.best;
  }
}

TEST_F(LevelpageTest, ATapOnAnArrowGlidesOnePageInHalfASecond) {
  Levelpage* page = open(16, 1);  // page 2
  tap(kRightArrow);               // the click's frame steps the glide once already
  ASSERT_NE(page->panels[9]->getActionByTag(Levelpage::right_move_tag), nullptr);
  // The glide takes 30 frames: one ran in tap() and 28 run here, which leaves it one frame short.
  world.step(28);
  EXPECT_EQ(shownPage(page), 0) << "still gliding";
  world.step();
  EXPECT_EQ(shownPage(page), 3);
  EXPECT_EQ(page->panels[9]->getActionByTag(Levelpage::right_move_tag), nullptr);
  tap(kLeftArrow);
  world.seconds(0.5);
  EXPECT_EQ(shownPage(page), 2);
}

TEST_F(LevelpageTest, ASecondTapOnTheSameArrowMidGlideIsIgnoredAndTheOtherArrowUndoesIt) {
  struct TapsCase {
    engine::Vec2 first, second;
    int page;
  };
  const TapsCase cases[] = {
      {kRightArrow, kRightArrow, 3},  // one page, not two
      {kLeftArrow, kLeftArrow, 1},
      {kRightArrow, kLeftArrow, 2},  // the glides add up to nothing
      {kLeftArrow, kRightArrow, 2},
  };
  for (const TapsCase& c : cases) {
    world.reset();
    Levelpage* page = open(16, 1);
    tap(c.first);
    // With the frame in tap() this makes 15 of 30, halfway through the first glide. Opposite
    // glides are relative and overlap: from page 2, -360 - 720 + 720 ends at -360 again.
    world.step(14);
    tap(c.second);
    world.seconds(1);
    EXPECT_EQ(shownPage(page), c.page)
        << "first " << c.first.x << ", second " << c.second.x
        << ": page 1 at x = " << page->panels[0]->getPosition().x;
  }
}

TEST_F(LevelpageTest, NoRunOfTapsTakesTheStripPastPage1OrPage10) {
  // A fixed seed repeats the same taps on every run with a given standard library; the
  // distributions may differ between libraries.
  std::mt19937 random(20240611);
  for (int run = 0; run < 20; ++run) {
    world.reset();
    // Starts at levels 1, 16, 31 and so on up to 136, so each of the ten pages is the starting
    // page twice.
    Levelpage* page = open(1 + 15 * (run % 10), 1);
    std::uniform_int_distribution<int> gap(0, 40), side(0, 1);
    for (int i = 0; i < 60; ++i) {
      // Gaps of 0 to 40 frames fall on both sides of the 30-frame glide, so taps arrive during
      // glides as well as at rest.
      world.step(gap(random));
      tap(side(random) ? kLeftArrow : kRightArrow);
      const float x0 = page->panels[0]->getPosition().x;
      // 360 is page 1 at rest and 360 - 9 * 720 = -6120 is page 10; the limits hold mid-glide too.
      ASSERT_TRUE(x0 <= 360.01f && x0 >= -6120.01f) << "run " << run << ", tap " << i << ": " << x0;
    }
    world.seconds(1);
    EXPECT_NE(shownPage(page), 0) << "run " << run << " came to rest between pages at "
                                  << page->panels[0]->getPosition().x;
  }
}

TEST_F(LevelpageTest, AnUnlockedLevelStartsItsPlaySceneAndALockedCellDoesNothing) {
  open(40, 1);  // page 3 shown: levels 31 to 40 unlocked, 41 to 45 locked
  // cellOnScreen() only gives a valid tap point because page 3 is showing: level 41 is at (360,
  // 495) and level 45 at (520, 350).
  tap(cellOnScreen(41));
  tap(cellOnScreen(45));
  EXPECT_TRUE(requestsAfterFirst().empty());
  EXPECT_EQ(Gameplay::level_no, 1);

  tap(cellOnScreen(37));
  // The level is set by the tap itself, before the fade ends and the play scene takes over.
  EXPECT_EQ(Gameplay::level_no, 37);
  EXPECT_EQ(requestsAfterFirst(), std::vector<std::string>{"Gameplay fade 1"});
  world.seconds(1.1);
  EXPECT_NE(layer<Gameplay>(), nullptr);
}

TEST_F(LevelpageTest, TheBackKeyGoesHomeAndOtherKeysDoNothing) {
  open(1, 1);
  // Set-up has already logged its waiting line, which would spoil the exact comparisons below.
  world.clearLog();
  // 5 and 7 are the neighbours of the back key's code, 6.
  for (int code : {0, 4, 5, 7, 82}) world.key(code);
  world.step();
  EXPECT_TRUE(requestsAfterFirst().empty());
  EXPECT_TRUE(world.logLines().empty());
  world.key(engine::kKeyBack);
  world.step();
  EXPECT_EQ(world.logLines(), std::vector<std::string>{"end in back  6"});
  EXPECT_EQ(requestsAfterFirst(), std::vector<std::string>{"Homepage fade 1"});
}

TEST_F(LevelpageTest, SetUpLogsThatItIsWaiting) {
  open(1, 1);
  EXPECT_EQ(world.logLines(), std::vector<std::string>{"i am here waiting.."});
}

// No flag: from the frame its initialise completes, the screen shows the interstitial and loads
// it again in every frame (the stand-in refuses all but the first show by itself).
TEST_F(LevelpageTest, TheInterstitialIsShownAndLoadedInEveryFrameOnceItsInitialiseHasCompleted) {
  ads::SetStandInConfig({0.5, ads::kAdErrorNone});
  // open() is not used because it steps a frame, and the counts below start from zero.
  world.run(Levelpage::createScene());
  Levelpage* page = layer<Levelpage>();
  ASSERT_NE(page->interstitial, nullptr);
  // A reference, so the counts read later are current ones.
  const ads::CallRecord& calls = page->interstitial->calls();
  EXPECT_EQ(calls.initializes, 1);
  EXPECT_EQ(calls.parent, getAdParent());
  EXPECT_NE(calls.parent, nullptr);
  EXPECT_EQ(calls.ad_unit, app_identifiers().interstitial_unit_id);
  EXPECT_NE(calls.ad_unit, app_identifiers().banner_unit_id);
  // 29 frames end just before 0.5 s; the thirtieth, the first in the loop, completes the
  // initialise.
  world.step(29);
  EXPECT_EQ(calls.shows, 0) << "initialise still pending";
  EXPECT_EQ(calls.loads, 0);
  for (int frame = 1; frame <= 90; ++frame) {  // from 0.5 s on
    world.step();
    ASSERT_EQ(calls.shows, frame) << "one show in every frame";
    ASSERT_EQ(calls.loads, frame) << "one load in every frame";
  }
  // calls().shows counts requests, 90 by now, while shows() counts those that were accepted.
  EXPECT_EQ(page->interstitial->shows(), 1) << "a used interstitial refuses further shows";
  EXPECT_EQ(calls.initializes, 1);
}

TEST_F(LevelpageTest, AnInterstitialWhoseInitialiseFailedIsNeverShownNorInitialisedAgain) {
  ads::SetStandInConfig({0.2, 7});
  world.run(Levelpage::createScene());
  Levelpage* page = layer<Levelpage>();
  // Far beyond the 0.2 s at which the initialise fails, so a late show or a second initialise
  // would have happened by now.
  world.seconds(3);
  EXPECT_EQ(page->interstitial->shows(), 0);
  EXPECT_EQ(page->interstitial->calls().shows, 0);
  EXPECT_EQ(page->interstitial->calls().loads, 0);
  EXPECT_EQ(page->interstitial->calls().initializes, 1);
}

TEST_F(LevelpageTest, EachVisitBuildsItsOwnScreenAndReleasesItsInterstitial) {
  Levelpage* first = open(16, 1);
  tap(kRightArrow);
  world.seconds(0.5);
  ASSERT_EQ(shownPage(first), 3);
  world.key(engine::kKeyBack);
  // Slightly longer than the 1 s fade, after which the old layer is gone and `first` must not be
  // used again.
  world.seconds(1.1);
  ASSERT_NE(layer<Homepage>(), nullptr);
  EXPECT_TRUE(ads::LiveInterstitials().empty()) << "the interstitial goes with its layer";

  world.tap(360, 640);  // play
  world.seconds(1.1);
  Levelpage* second = layer<Levelpage>();
  ASSERT_NE(second, nullptr);
  // The first visit was left on page 3, so page 2 shows that the position comes from the stored 16
  // and not from the last visit.
  EXPECT_EQ(shownPage(second), 2) << "each visit opens on the page of the best level";
  EXPECT_EQ(ads::LiveInterstitials().size(), 1u);
}

}  // namespace
