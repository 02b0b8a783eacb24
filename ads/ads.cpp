// The ads client stand-in: operations complete lazily against game time, views register in the
// live lists for the desktop overlay, and nothing touches a network.
#include "ads/ads.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/constants.h"    // Required for: kTimeEpsilon
#include "engine/director/director.h"  // Required for: Director::getTime() [the operations' clock]

namespace ads {
namespace {

StandInConfig& config() {
  static StandInConfig c;
  return c;
}
std::unique_ptr<App>& appObject() {
  static std::unique_ptr<App> app;
  return app;
}
StandInCalls& calls() {
  static StandInCalls c;
  return c;
}
std::vector<BannerView*>& banners() {
  static std::vector<BannerView*> list;
  return list;
}
std::vector<InterstitialAd*>& interstitials() {
  static std::vector<InterstitialAd*> list;
  return list;
}

double now() { return engine::Director::instance().getTime(); }

// Starts an operation with the config of this moment, so a later config change leaves operations
// already running alone.
detail::Operation started() {
  const StandInConfig& c = config();
  return {true, now(), c.latency_seconds, c.error};
}

// An operation refused at the call: complete at once, whatever the clock does later.
detail::Operation refused(int error) { return {true, now(), 0, error}; }

Result complete(int error) { return {FutureStatus::kComplete, error}; }

bool validUnit(AdParent parent, const char* ad_unit_id) {
  return parent != nullptr && ad_unit_id != nullptr && ad_unit_id[0] != '\0';
}

template <typename T>
void unlist(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

namespace detail {

Result Operation::result() const {
  if (!requested) return {};
  // Game time accumulates 1/60 s steps, so 0.5 s after a call at 0 reads as 0.49999...; the
  // tolerance lets such an operation complete on frame 30, as an action of that length would.
  // Time before the start (a director reset under a live view) keeps the operation pending.
  if (latency <= 0 || now() - start >= latency - engine::kTimeEpsilon) return complete(error);
  return {FutureStatus::kPending, kAdErrorNone};
}

}  // namespace detail

namespace {

// Both kinds of view: an operation that completed without error, and a load, which only an
// initialised view can start (a refused one completes at once with the reason).
bool succeeded(const detail::Operation& op) {
  const Result r = op.result();
  return r.status == FutureStatus::kComplete && r.error == kAdErrorNone;
}

Result startLoad(bool initialized, detail::Operation& load, int& loads) {
  if (!initialized) {
    load = refused(kAdErrorNotInitialized);
  } else {
    load = started();
    ++loads;
  }
  return load.result();
}

}  // namespace

// --- app and module ---------------------------------------------------------------------------

App* App::Create(const AppOptions&, engine::android::JniEnv* env,
                 engine::android::Activity* activity) {
  ++calls().app_creates;
  calls().env = env;
  calls().activity = activity;
  std::unique_ptr<App>& app = appObject();
  if (!app) app.reset(new App());
  return app.get();
}

Result Initialize(const App&, const char* application_id) {
  calls().module_starts.emplace_back(application_id ? application_id : "");
  return complete(kAdErrorNone);
}
Result Initialize(const App& app) { return Initialize(app, nullptr); }

// --- banner view ------------------------------------------------------------------------------

BannerView::BannerView() { banners().push_back(this); }
BannerView::~BannerView() { unlist(banners(), this); }

bool BannerView::initialized() const { return succeeded(init_); }

namespace {
void recordInitialize(CallRecord& calls, AdParent parent, const char* ad_unit_id) {
  ++calls.initializes;
  calls.parent = parent;
  calls.ad_unit = ad_unit_id ? ad_unit_id : "";
}
}  // namespace

Result BannerView::Initialize(AdParent parent, const char* ad_unit_id, AdSize size) {
  recordInitialize(calls_, parent, ad_unit_id);
  if (init_.requested) return complete(kAdErrorAlreadyInitialized);
  if (!validUnit(parent, ad_unit_id)) {
    init_ = refused(kAdErrorInvalidRequest);
  } else {
    ad_unit_ = ad_unit_id;
    size_ = size;
    init_ = started();
  }
  return init_.result();
}

Result BannerView::InitializeLastResult() const { return init_.result(); }

Result BannerView::LoadAd(const AdRequest&) {
  ++calls_.loads;
  return startLoad(initialized(), load_, loads_);
}

Result BannerView::LoadAdLastResult() const { return load_.result(); }

Result BannerView::MoveTo(Position position) {
  position_ = position;
  moved_ = true;
  return complete(kAdErrorNone);
}

Result BannerView::Show() {
  ++calls_.shows;
  shown_ = true;
  return complete(kAdErrorNone);
}

Result BannerView::Hide() {
  shown_ = false;
  return complete(kAdErrorNone);
}

// --- interstitial ad --------------------------------------------------------------------------

InterstitialAd::InterstitialAd() { interstitials().push_back(this); }
InterstitialAd::~InterstitialAd() { unlist(interstitials(), this); }

bool InterstitialAd::initialized() const { return succeeded(init_); }

Result InterstitialAd::Initialize(AdParent parent, const char* ad_unit_id) {
  recordInitialize(calls_, parent, ad_unit_id);
  if (init_.requested) return complete(kAdErrorAlreadyInitialized);
  init_ = validUnit(parent, ad_unit_id) ? started() : refused(kAdErrorInvalidRequest);
  return init_.result();
}

Result InterstitialAd::InitializeLastResult() const { return init_.result(); }

Result InterstitialAd::Show() {
  ++calls_.shows;
  if (shows_ > 0) return complete(kAdErrorAlreadyUsed);
  if (!initialized()) return complete(kAdErrorNotInitialized);
  ++shows_;
  showing_ = true;
  return complete(kAdErrorNone);
}

Result InterstitialAd::LoadAd(const AdRequest&) {
  ++calls_.loads;
  // A used-up ad keeps its last load result: the refusal is only returned.
  if (shows_ > 0) return complete(kAdErrorAlreadyUsed);
  return startLoad(initialized(), load_, loads_);
}

Result InterstitialAd::LoadAdLastResult() const { return load_.result(); }

// --- stand-in control -------------------------------------------------------------------------

void SetStandInConfig(const StandInConfig& c) {
  config() = c;
  // NaN fails the comparison too, so it also becomes 0.
  if (!(config().latency_seconds > 0)) config().latency_seconds = 0;
}

StandInConfig GetStandInConfig() { return config(); }

const std::vector<BannerView*>& LiveBanners() { return banners(); }
const std::vector<InterstitialAd*>& LiveInterstitials() { return interstitials(); }

const StandInCalls& GetStandInCalls() { return calls(); }

void ResetStandIn() {
  config() = StandInConfig{};
  appObject().reset();
  calls() = StandInCalls{};
}

}  // namespace ads
