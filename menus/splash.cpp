// The splash screen's set-up and its hand-over to the home menu.
#include "menus/splash.h"

#include "engine/actions/action.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "menus/homepage.h"

bool Splash::init() {
  if (!Layer::init()) return false;

  engine::Director& director = engine::Director::instance();
  const engine::Size visible = director.getVisibleSize();
  const engine::Vec2 origin = director.getVisibleOrigin();

  auto* picture = engine::Sprite::create("Splash-screen.png");
  if (!picture) return false;
  picture->setPosition(360, 640);
  addChild(picture, 0);

  auto* loader = engine::Sprite::create("load.png");
  if (!loader) return false;
  loader->setScale(0.4f);
  // Across in single precision; up in double, rounded once, so the place is the same on every
  // build whatever the compiler does with intermediate precision.
  const float x = origin.x + visible.width / 2;
  const float y = static_cast<float>(static_cast<double>(origin.y) +
                                     static_cast<double>(visible.height) / 4.8);
  loader->setPosition(x, y);
  addChild(loader, 1);

  // The same rotate-by stands twice: it restarts from the loader's rotation at that moment, so
  // the two turns add up to 720 degrees. RemoveSelf keeps the loader alive for the rest of this
  // step, so go_home runs in the same frame as the second turn ends.
  auto* turn = engine::RotateBy::create(1.2, 360);
  loader->runAction(engine::Sequence::create(
      {turn, turn, engine::RemoveSelf::create(), engine::CallFunc::create([this] { go_home(); })}));
  return true;
}

void Splash::go_home() {
  engine::Director::instance().replaceScene(Homepage::createScene(), engine::Transition::fade(1));
}
