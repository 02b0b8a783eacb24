// Tests of the ads client stand-in: operation timing against game time, refusals, and the two
// polling patterns the screens use (a banner loaded once, an interstitial asked every frame).
#include "ads/ads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/director/director.h"

namespace {

using ads::BannerView;
using ads::FutureStatus;
using ads::InterstitialAd;
using ads::Result;

// "complete/0", "pending/0", "invalid/0": one string per result, so a failure prints both sides.
std::string str(Result r) {
  // A status that is neither complete nor pending prints as "invalid", so an unexpected value
  // still gives a readable string.
  const char* s = r.status == FutureStatus::kComplete  ? "complete"
                  : r.status == FutureStatus::kPending ? "pending"
                                                       : "invalid";
  return std::string(s) + "/" + std::to_string(r.error);
}

// Each frame moves game time on by 1/60 s, and the ads client measures latency in that time, so
// the tests never wait in real time. With n = 0 nothing runs, which the zero-latency rows rely on.
void frames(int n) {
  for (int i = 0; i < n; ++i) engine::Director::instance().runFrame();
}

ads::AdParent parent() { return engine::android::getActivity(); }
constexpr ads::AdSize kBanner{300, 45};

class AdsTest : public ::testing::Test {
 protected:
  // Resetting both before and after keeps a changed config or a moved clock from reaching the next
  // test, even when an ASSERT ends this one early.
  void SetUp() override { fresh(); }
  void TearDown() override { fresh(); }
  // A fresh engine and a fresh stand-in, also for the next case of a table.
  static void fresh() {
    engine::resetProcessState();
    // Besides clearing state this brings back the default config, 0.5 s and error 0. Tests that
    // set no config of their own count on it: their initialise completes on frame 30.
    ads::ResetStandIn();
  }
};

TEST_F(AdsTest, OperationsArePendingUntilTheLatencyHasPassed) {
  struct Case {
    double latency;
    int error;
    int frames;  // frames of 1/60 s after which the operation reads complete
  };
  // The frame count is latency times 60: 0.5 s gives 30, 0.1 s gives 6, 2 s gives 120. Zero and
  // negative latencies give 0, meaning the call itself already returns the finished result.
  const Case cases[] = {
      {0.5, 0, 30}, {0.5, 7, 30}, {1.0 / 60, 0, 1}, {0.1, 0, 6}, {2.0, -3, 120},
      {0, 0, 0},    {0, 5, 0},    {-1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("latency " + std::to_string(c.latency) + " error " + std::to_string(c.error));
    fresh();
    // A pending result carries error 0 even when the operation is going to fail; the configured
    // error appears only on completion, so the 0.5 s row with error 7 goes from "pending/0" to
    // "complete/7".
    const std::string pending = "pending/0";
    const std::string done = "complete/" + std::to_string(c.error);

    // An initialise started at time 0.
    ads::SetStandInConfig({c.latency, c.error});
    BannerView banner;
    EXPECT_EQ(str(banner.Initialize(parent(), "unit/1", kBanner)), c.frames ? pending : done);
    if (c.frames) {
      // Stopping one frame short and then stepping once pins the completion to an exact frame. For
      // the 0.5 s rows that means pending after 29 frames and complete after 30.
      frames(c.frames - 1);
      EXPECT_EQ(str(banner.InitializeLastResult()), pending) << "one frame early";
      frames(1);
    }
    EXPECT_EQ(str(banner.InitializeLastResult()), done);
    frames(3);
    EXPECT_EQ(str(banner.InitializeLastResult()), done) << "stays complete";

    // A load started later than time 0, on an interstitial initialised without error.
    ads::SetStandInConfig({c.latency, 0});
    // A second object is needed because the banner above may have ended with an error, and a load
    // after a failed initialise is refused before its own timing could be seen.
    InterstitialAd ad;
    ad.Initialize(parent(), "unit/2");
    // Lets the initialise finish, so the load below starts at a later game time; a latency counted
    // from time 0 instead of from the call would make the load complete at once.
    frames(c.frames);
    // The error goes in only now, after the initialise has succeeded, so that it belongs to the
    // load alone.
    ads::SetStandInConfig({c.latency, c.error});
    EXPECT_EQ(str(ad.LoadAd({})), c.frames ? pending : done);
    if (c.frames) {
      frames(c.frames - 1);
      EXPECT_EQ(str(ad.LoadAdLastResult()), pending) << "one frame early";
      frames(1);
    }
    EXPECT_EQ(str(ad.LoadAdLastResult()), done);
    // An accepted load counts as requested even in the rows where it completes with an error.
    EXPECT_EQ(ad.loads_requested(), 1);
  }
}

TEST_F(AdsTest, ConfigIsReadWhenTheCallIsMade) {
  ads::SetStandInConfig({0.5, 0});
  BannerView banner;
  banner.Initialize(parent(), "unit/1", kBanner);
  // If the config were read when the result is asked for, the next check would see "complete/9"
  // straight away. The pending initialise must keep the 0.5 s and error 0 it started with.
  ads::SetStandInConfig({0, 9});
  EXPECT_EQ(str(banner.InitializeLastResult()), "pending/0");
  frames(30);
  EXPECT_EQ(str(banner.InitializeLastResult()), "complete/0");
}

TEST_F(AdsTest, ResultsAreInvalidBeforeAnyRequest) {
  BannerView banner;
  InterstitialAd ad;
  // A full second passes with no request made, to show that time alone does not turn an invalid
  // result into a pending or complete one.
  frames(60);
  EXPECT_EQ(str(banner.InitializeLastResult()), "invalid/0");
  EXPECT_EQ(str(banner.LoadAdLastResult()), "invalid/0");
  EXPECT_EQ(str(ad.InitializeLastResult()), "invalid/0");
  EXPECT_EQ(str(ad.LoadAdLastResult()), "invalid/0");

  banner.Initialize(parent(), "unit/1", kBanner);
  frames(60);
  EXPECT_EQ(str(banner.LoadAdLastResult()), "invalid/0") << "initialising requests no load";
}

// The play scene's per-frame polling: once the initialise is complete without error and no load
// has been asked for, move to the top, show and load.
TEST_F(AdsTest, BannerPollingLoadsOnce) {
  struct Case {
    const char* name;
    ads::StandInConfig config;
    int load_frame;  // the frame on which the polling loads; 0: never
  };
  // The load frame is the first poll that sees the initialise complete. With no latency that is
  // still frame 1, because the loop runs a frame before it polls; 1e9 s lies far beyond the 120
  // frames, which cover 2 s.
  const Case cases[] = {
      {"success", {0.5, 0}, 30},
      {"initialise fails", {0.5, 5}, 0},
      {"initialise never completes", {1e9, 0}, 0},
      {"no latency", {0, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    ads::SetStandInConfig(c.config);
    BannerView banner;
    banner.Initialize(parent(), "ca-app-pub-0000000000000000/0000000000", kBanner);
    int load_frame = 0;
    std::vector<std::string> load_results;  // seen by the polling, frame by frame after the load
    for (int frame = 1; frame <= 120; ++frame) {
      frames(1);
      const Result init = banner.InitializeLastResult();
      // The invalid load result doubles as the "not asked yet" flag. LoadAd makes it pending or
      // complete at once, so this branch closes itself after one pass without a separate boolean.
      if (init.status == FutureStatus::kComplete && init.error == 0 &&
          banner.LoadAdLastResult().status == FutureStatus::kInvalid) {
        banner.MoveTo(BannerView::Position::kTop);
        banner.Show();
        banner.LoadAd({});
        // Keeps the first load's frame even if the branch were entered again; a repeated load
        // would then show up in loads_requested below.
        if (!load_frame) load_frame = frame;
      } else if (load_frame) {
        load_results.push_back(str(banner.LoadAdLastResult()));
      }
    }
    EXPECT_EQ(load_frame, c.load_frame);
    const bool loaded = c.load_frame != 0;
    EXPECT_EQ(banner.loads_requested(), loaded ? 1 : 0);
    EXPECT_EQ(banner.shown(), loaded);
    EXPECT_EQ(banner.moved(), loaded);
    if (!loaded) {
      EXPECT_EQ(str(banner.LoadAdLastResult()), "invalid/0");
      continue;
    }
    EXPECT_EQ(banner.position(), BannerView::Position::kTop);
    EXPECT_EQ(banner.size().width, 300);
    EXPECT_EQ(banner.size().height, 45);
    EXPECT_EQ(banner.ad_unit(), "ca-app-pub-0000000000000000/0000000000");
    // The load takes as long as the initialise did; every later frame sees it non-invalid.
    const int latency_frames = static_cast<int>(std::lround(c.config.latency_seconds * 60));
    // One result is recorded on each frame after the load: 120 - 30 = 90 in the success row, 120 -
    // 1 = 119 with no latency.
    ASSERT_EQ(load_results.size(), static_cast<size_t>(120 - c.load_frame));
    for (size_t i = 0; i < load_results.size(); ++i) {
      // Index i is i + 1 frames after the load. In the success row the load starts on frame 30, so
      // index 28 (frame 59) is still pending and index 29 (frame 60) is complete.
      const bool done = static_cast<int>(i) + 1 >= latency_frames;
      EXPECT_EQ(load_results[i], done ? "complete/0" : "pending/0")
          << "frame " << c.load_frame + 1 + static_cast<int>(i);
    }
  }
}

// The level-select screen asks to show and then reload its interstitial in every frame once the
// initialise is complete: the ad is shown once, and the used-up object refuses the rest.
TEST_F(AdsTest, InterstitialAskedEveryFrameIsShownOnce) {
  // No config is set here, so the default 0.5 s applies and the initialise completes on frame 30.
  InterstitialAd ad;
  ad.Initialize(parent(), "unit/2");
  std::vector<std::string> shows, loads;
  for (int frame = 1; frame <= 120; ++frame) {
    frames(1);
    const Result init = ad.InitializeLastResult();
    if (init.status == FutureStatus::kComplete && init.error == 0) {
      shows.push_back(str(ad.Show()));
      loads.push_back(str(ad.LoadAd({})));
    }
  }
  // Frames 30 to 120 inclusive make 120 - 30 + 1 = 91 asks.
  ASSERT_EQ(shows.size(), 91u) << "asked on frames 30 to 120";
  EXPECT_EQ(shows[0], "complete/0");
  for (size_t i = 1; i < shows.size(); ++i) EXPECT_EQ(shows[i], "complete/2") << "ask " << i;
  // This loop starts at 0, unlike the one for shows: the accepted show comes first within the same
  // frame, so even the first load finds the object used up and gets error 2.
  for (size_t i = 0; i < loads.size(); ++i) EXPECT_EQ(loads[i], "complete/2") << "ask " << i;
  EXPECT_EQ(ad.shows(), 1);
  EXPECT_TRUE(ad.showing());
  EXPECT_EQ(ad.loads_requested(), 0);
  EXPECT_EQ(ad.calls().shows, 91) << "the record counts refused calls too";
  EXPECT_EQ(ad.calls().loads, 91);
  EXPECT_EQ(str(ad.LoadAdLastResult()), "invalid/0") << "refused loads change nothing";

  ad.Close();
  EXPECT_FALSE(ad.showing());
  EXPECT_EQ(str(ad.Show()), "complete/2") << "closing does not make it usable again";
  EXPECT_EQ(ad.shows(), 1);
  EXPECT_FALSE(ad.showing());
}

// Loading a banner, and showing or loading an interstitial, need an initialise that has
// completed without error.
TEST_F(AdsTest, RefusedUntilInitialiseHasSucceeded) {
  struct Case {
    const char* name;
    bool initialise;
    ads::AdParent parent;
    const char* unit;
    ads::StandInConfig config;
    int frames;
    const char* init_result;
  };
  // The pending row stops at frame 29, one short of completion. Missing arguments complete with
  // error 3 in place of the configured 0. The 4 in the failed row is the configured error passed
  // through, not the refusal code of a second initialise.
  const Case cases[] = {
      {"never initialised", false, parent(), "unit/1", {0.5, 0}, 60, "invalid/0"},
      {"initialise pending", true, parent(), "unit/1", {0.5, 0}, 29, "pending/0"},
      {"initialise failed", true, parent(), "unit/1", {0.5, 4}, 30, "complete/4"},
      {"null parent", true, nullptr, "unit/1", {0.5, 0}, 60, "complete/3"},
      {"null unit", true, parent(), nullptr, {0.5, 0}, 60, "complete/3"},
      {"empty unit", true, parent(), "", {0.5, 0}, 60, "complete/3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    ads::SetStandInConfig(c.config);
    BannerView banner;
    InterstitialAd ad;
    if (c.initialise) {
      banner.Initialize(c.parent, c.unit, kBanner);
      ad.Initialize(c.parent, c.unit);
    }
    frames(c.frames);
    EXPECT_EQ(str(banner.InitializeLastResult()), c.init_result);
    EXPECT_EQ(str(ad.InitializeLastResult()), c.init_result);

    // The refusal is error 1 whatever the reason: not initialised, still pending, or failed.
    EXPECT_EQ(str(banner.LoadAd({})), "complete/1");
    // This refused load is stored as the last load result, whereas loads refused with error 2 on a
    // used-up interstitial leave that result invalid.
    EXPECT_EQ(str(banner.LoadAdLastResult()), "complete/1");
    EXPECT_EQ(banner.loads_requested(), 0);
    EXPECT_EQ(str(ad.Show()), "complete/1");
    EXPECT_EQ(ad.shows(), 0);
    EXPECT_FALSE(ad.showing());
    EXPECT_EQ(str(ad.LoadAd({})), "complete/1");
    EXPECT_EQ(ad.loads_requested(), 0);

    // The record holds what was asked, refused or not.
    for (const ads::CallRecord* calls : {&banner.calls(), &ad.calls()}) {
      EXPECT_EQ(calls->initializes, c.initialise ? 1 : 0);
      EXPECT_EQ(calls->parent, c.initialise ? c.parent : nullptr);
      // A null unit is recorded as an empty string, so the null and empty rows expect the same
      // record.
      EXPECT_EQ(calls->ad_unit, c.initialise && c.unit ? c.unit : "");
      EXPECT_EQ(calls->loads, 1);
    }
    // Only the interstitial was asked to show, so the banner's count must stay 0; each object
    // keeps its own record.
    EXPECT_EQ(banner.calls().shows, 0);
    EXPECT_EQ(ad.calls().shows, 1);
  }
}

TEST_F(AdsTest, SecondInitializeIsRefusedAndChangesNothing) {
  BannerView banner;
  InterstitialAd ad;
  banner.Initialize(parent(), "unit/1", kBanner);
  ad.Initialize(parent(), "unit/2");
  frames(30);
  // With no latency and error 6, a second initialise that was let through would replace the stored
  // result with "complete/6" at once, so the "complete/0" checks below would catch it.
  ads::SetStandInConfig({0, 6});
  EXPECT_EQ(str(banner.Initialize(parent(), "unit/9", {320, 50})), "complete/4");
  EXPECT_EQ(str(ad.Initialize(parent(), "unit/9")), "complete/4");
  EXPECT_EQ(str(banner.InitializeLastResult()), "complete/0");
  EXPECT_EQ(str(ad.InitializeLastResult()), "complete/0");
  // The object keeps the unit and size of the accepted call, while its call record takes the
  // arguments of the latest call, refused or not.
  EXPECT_EQ(banner.ad_unit(), "unit/1");
  EXPECT_EQ(banner.size().width, 300);
  EXPECT_EQ(banner.calls().initializes, 2) << "the record counts the refused one";
  EXPECT_EQ(ad.calls().initializes, 2);
  EXPECT_EQ(ad.calls().ad_unit, "unit/9") << "the last call's arguments";
}

TEST_F(AdsTest, BannerShowHideAndMoveTakeEffectAtOnce) {
  BannerView banner;  // placement works in any state, even before an initialise
  EXPECT_FALSE(banner.shown());
  EXPECT_FALSE(banner.moved());
  // The position already reads bottom before a move, so moved() is what tells an explicit
  // placement from the default.
  EXPECT_EQ(banner.position(), BannerView::Position::kBottom);
  EXPECT_EQ(str(banner.MoveTo(BannerView::Position::kTop)), "complete/0");
  EXPECT_TRUE(banner.moved());
  EXPECT_EQ(banner.position(), BannerView::Position::kTop);
  EXPECT_EQ(str(banner.Show()), "complete/0");
  EXPECT_TRUE(banner.shown());
  EXPECT_EQ(str(banner.Hide()), "complete/0");
  EXPECT_FALSE(banner.shown());
}

TEST_F(AdsTest, LiveListsFollowViewLifetimes) {
  // Held by unique_ptr so the test can end each view's life at a chosen point. The lists give live
  // views in creation order, and destroying a view takes it out.
  auto b1 = std::make_unique<BannerView>();
  auto b2 = std::make_unique<BannerView>();
  auto i1 = std::make_unique<InterstitialAd>();
  EXPECT_EQ(ads::LiveBanners(), (std::vector<BannerView*>{b1.get(), b2.get()}));
  EXPECT_EQ(ads::LiveInterstitials(), (std::vector<InterstitialAd*>{i1.get()}));
  BannerView* kept = b2.get();
  b1.reset();
  EXPECT_EQ(ads::LiveBanners(), (std::vector<BannerView*>{kept}));
  ads::ResetStandIn();
  EXPECT_EQ(ads::LiveBanners().size(), 1u) << "a reset leaves views their owners still hold";
  b2.reset();
  i1.reset();
  EXPECT_TRUE(ads::LiveBanners().empty());
  EXPECT_TRUE(ads::LiveInterstitials().empty());
}

TEST_F(AdsTest, AppIsOnePerProcessAndResetRestoresDefaults) {
  ads::App* app = ads::App::Create({}, engine::android::getJniEnv(), parent());
  ASSERT_NE(app, nullptr);
  // Once an app exists, Create returns it whatever the arguments, null ones included.
  EXPECT_EQ(ads::App::Create({}, nullptr, nullptr), app);
  EXPECT_EQ(str(ads::Initialize(*app, "ca-app-pub-0000000000000000~0000000000")), "complete/0");
  EXPECT_EQ(str(ads::Initialize(*app)), "complete/0");

  // Error 3 is set along with the NaN so that the reset below has two changed values to restore:
  // the latency to 0.5 and the error to 0.
  ads::SetStandInConfig({std::nan(""), 3});
  EXPECT_EQ(ads::GetStandInConfig().latency_seconds, 0) << "NaN latency counts as none";
  ads::ResetStandIn();
  EXPECT_EQ(ads::GetStandInConfig().latency_seconds, 0.5);
  EXPECT_EQ(ads::GetStandInConfig().error, 0);
}

}  // namespace
