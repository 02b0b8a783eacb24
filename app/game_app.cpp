// Start-up and the application lifecycle.
#include "app/game_app.h"

#include <algorithm>
#include <utility>

#include "ads/ads.h"
#include "app/assets.h"
#include "app/identifiers.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/director/gl_view.h"
#include "engine/platform/platform.h"
#include "gameplay/gameplay.h"
#include "menus/splash.h"

// Launch runs in a fixed order: a view is found or made, resolution, content scale and title font
// are set, the ads client is started, and only then is the first scene built. That scene comes
// from a replaceable factory held for the whole process, which the reset clears along with the
// other game values.
const engine::Size GameApp::design_size{720, 1280};
const engine::Size GameApp::small_size{720, 1280};
const engine::Size GameApp::medium_size{720, 1280};
const engine::Size GameApp::large_size{720, 1280};

namespace {

// The static is built on first call, so the factory can be set before launch, whatever the order
// of static initialisation.
std::function<engine::Scene*()>& first_scene() {
  static std::function<engine::Scene*()> factory;
  return factory;
}

}  // namespace

void set_first_scene(std::function<engine::Scene*()> factory) { first_scene() = std::move(factory); }

void reset_game_state() {
  Gameplay::level_no = 1;
  Gameplay::bestlevel = 1;
  set_app_identifiers(AppIdentifiers{});
  set_first_scene(nullptr);
  // Destroys the ads::App as well, so a pointer kept from App::Create dangles after this.
  ads::ResetStandIn();
}

GameApp::~GameApp() = default;

bool GameApp::applicationDidFinishLaunching() {
  engine::Director& director = engine::Director::instance();

  if (!director.getOpenGLView()) director.setOpenGLView(engine::GLView::create("Spindora"));
  engine::GLView* view = director.getOpenGLView();

  director.setDisplayStats(false);
  director.setAnimationInterval(1.0 / 60);
  view->setDesignResolutionSize(design_size.width, design_size.height,
                                engine::ResolutionPolicy::kNoBorder);

  const engine::Size frame = view->getFrameSize();
  // The comparisons are strict: a frame 1280 high takes small_size, one 1920 high large_size.
  // Either gives min(1280/1280, 720/720) = 1.
  const engine::Size& tier = frame.height > medium_size.height  ? large_size
                             : frame.height > small_size.height ? medium_size
                                                                : small_size;
  director.setContentScaleFactor(
      std::min(tier.height / design_size.height, tier.width / design_size.width));
  engine::Button::setDefaultTitleFont(game_assets::kTitleFont);

  // Fire and forget: no result is read, and the client owns its app object.
  ads::App* app = ads::App::Create(ads::AppOptions{}, engine::android::getJniEnv(),
                                   engine::android::getActivity());
  ads::Initialize(*app, app_identifiers().ad_application_id.c_str());
  ads::Initialize(*app);

  // An empty std::function tests false, so set_first_scene(nullptr) leads back to the splash
  // screen.
  director.runWithScene(first_scene() ? first_scene()() : Splash::createScene());
  return true;
}

void GameApp::applicationDidEnterBackground() { engine::Director::instance().stopAnimation(); }

void GameApp::applicationWillEnterForeground() { engine::Director::instance().startAnimation(); }

void GameApp::initGLContextAttrs() {
  engine::GLContextAttrs attrs;
  attrs.red = 8;
  attrs.green = 8;
  attrs.blue = 8;
  attrs.alpha = 8;
  attrs.depth = 24;
  attrs.stencil = 8;
  engine::GLView::setGLContextAttrs(attrs);
}
