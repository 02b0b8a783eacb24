// The mobile ads client as the game sees it: an app object, the ad module's start, a banner view
// and an interstitial ad. This stand-in fetches nothing; an initialise or a load completes after
// a configurable latency of game time with a configurable error, so screens can be tested frame
// by frame. Every call returns at once; outcomes are polled as last results, never called back.
//
// Method names follow the ads client's own camel case, not the game's snake case.
#pragma once

#include <string>
#include <vector>

#include "engine/platform/platform.h"

namespace ads {

enum class FutureStatus {
  kComplete,  // finished; `Result::error` tells how
  kPending,   // still running in the background
  kInvalid,   // never requested
};

// Error codes of a completed operation. A configured stand-in error may be any other value.
enum AdError : int {
  kAdErrorNone = 0,                // success
  kAdErrorNotInitialized = 1,      // LoadAd or Show before Initialize completed without error
  kAdErrorAlreadyUsed = 2,         // Show or LoadAd on an interstitial that has been shown
  kAdErrorInvalidRequest = 3,      // Initialize with a null parent or an empty ad-unit id
  kAdErrorAlreadyInitialized = 4,  // a second Initialize on the same view
};

struct Result {
  FutureStatus status = FutureStatus::kInvalid;
  int error = kAdErrorNone;  // meaningful once status is kComplete
};

struct AdRequest {};  // an empty request: no keywords, no targeting

struct AdSize {
  int width;   // density-independent pixels; the standard banner is 300 x 45
  int height;
};

// The view that ad views attach to: the Android activity from the engine's bridge.
using AdParent = engine::android::Activity*;

struct AppOptions {};

// The client's app object. One per process, owned by the client: later calls of Create return
// the first object and ignore their arguments. ResetStandIn drops it.
class App {
 public:
  static App* Create(const AppOptions& options, engine::android::JniEnv* env,
                     engine::android::Activity* activity);

 private:
  App() = default;
};

// Starts the ad module, with or without an application id. The stand-in needs no start: both
// complete at once with error 0, and views work whether or not they were called.
Result Initialize(const App& app, const char* application_id);
Result Initialize(const App& app);

namespace detail {
// One background operation (an initialise or a load), evaluated lazily against game time.
struct Operation {
  bool requested = false;
  double start = 0;    // game time of the call
  double latency = 0;  // seconds; 0 completes at once
  int error = kAdErrorNone;
  Result result() const;
};
}  // namespace detail

// Every call a view was given, refused or not, so tests can see what the game asked for and how
// often (a screen that asks every frame shows up here even where the view itself refuses).
struct CallRecord {
  int initializes = 0;
  int shows = 0;
  int loads = 0;
  AdParent parent = nullptr;  // the last Initialize's arguments ("" for a null identifier)
  std::string ad_unit;
};

// Rules shared by both views:
//  - Initialize and LoadAd start an operation whose last result is pending until the configured
//    latency of game time (engine::Director::getTime) has passed since the call, then complete
//    with the configured error. Config is read when the call is made.
//  - A call refused with one of the errors above completes at once and becomes that operation's
//    last result, with two exceptions that change nothing and only return the refusal: a second
//    Initialize (kAdErrorAlreadyInitialized; the first one counts) and any LoadAd on a used-up
//    interstitial.
// A view is listed in LiveBanners / LiveInterstitials from construction to destruction; it is
// neither copyable nor movable, since the lists hold its address.
class BannerView {
 public:
  enum class Position { kTop, kBottom };

  BannerView();
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  Result Initialize(AdParent parent, const char* ad_unit_id, AdSize size);
  Result InitializeLastResult() const;
  // Fails with kAdErrorNotInitialized unless Initialize has completed with error 0. A load while
  // one is pending replaces it.
  Result LoadAd(const AdRequest& request);
  Result LoadAdLastResult() const;
  // These three take effect at once, in any state, and complete with error 0.
  Result MoveTo(Position position);
  Result Show();
  Result Hide();

  // What tests and the desktop overlay need to see. Recording changes nothing the view does.
  bool shown() const { return shown_; }
  Position position() const { return position_; }  // kBottom until MoveTo
  bool moved() const { return moved_; }              // MoveTo has been called
  int loads_requested() const { return loads_; }     // LoadAd calls that started a load
  AdSize size() const { return size_; }              // {0, 0} before Initialize
  const std::string& ad_unit() const { return ad_unit_; }
  const CallRecord& calls() const { return calls_; }

 private:
  bool initialized() const;

  detail::Operation init_;
  detail::Operation load_;
  CallRecord calls_;
  bool shown_ = false;
  Position position_ = Position::kBottom;
  bool moved_ = false;
  int loads_ = 0;
  AdSize size_{0, 0};
  std::string ad_unit_;
};

// A full-screen ad. Once shown it is used up: later Show and LoadAd calls fail with
// kAdErrorAlreadyUsed and change nothing, so a screen that asks every frame shows it once.
class InterstitialAd {
 public:
  InterstitialAd();
  ~InterstitialAd();
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;

  Result Initialize(AdParent parent, const char* ad_unit_id);
  Result InitializeLastResult() const;
  // Fails with kAdErrorNotInitialized unless Initialize has completed with error 0; a loaded ad
  // is not required, since the stand-in has nothing to fetch.
  Result Show();
  Result LoadAd(const AdRequest& request);
  Result LoadAdLastResult() const;

  int shows() const { return shows_; }            // successful Show calls: 0 or 1
  int loads_requested() const { return loads_; }  // LoadAd calls that started a load
  bool showing() const { return showing_; }       // shown and not yet closed
  const CallRecord& calls() const { return calls_; }
  // The player dismisses the shown ad (the desktop overlay). It stays used up.
  void Close() { showing_ = false; }

 private:
  bool initialized() const;

  detail::Operation init_;
  detail::Operation load_;
  CallRecord calls_;
  int shows_ = 0;
  int loads_ = 0;
  bool showing_ = false;
};

// --- stand-in control -------------------------------------------------------------------------

struct StandInConfig {
  double latency_seconds = 0.5;  // game seconds an Initialize or LoadAd takes; <= 0 or NaN: 0
  int error = kAdErrorNone;      // the error they complete with
};
void SetStandInConfig(const StandInConfig& config);
StandInConfig GetStandInConfig();

// What the game asked of the app object and the ad module since the last ResetStandIn, so that
// start-up can be checked without a network: nothing here changes how the stand-in behaves.
struct StandInCalls {
  int app_creates = 0;                            // App::Create calls
  engine::android::JniEnv* env = nullptr;         // the last App::Create's arguments
  engine::android::Activity* activity = nullptr;  //
  std::vector<std::string> module_starts;         // each Initialize: its id, "" without one
};
const StandInCalls& GetStandInCalls();

// Views alive now, in construction order, for the desktop overlay to draw. The client does not
// own them; a view leaves its list when it is destroyed.
const std::vector<BannerView*>& LiveBanners();
const std::vector<InterstitialAd*>& LiveInterstitials();

// A fresh stand-in for tests: config back to defaults, the app object dropped and the calls
// forgotten. Live views stay listed; their owners still hold them.
void ResetStandIn();

}  // namespace ads
