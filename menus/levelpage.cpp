// The level-select screen's set-up, page slides, level start, back key and interstitial polling.
#include "menus/levelpage.h"

#include <cstdio>

#include "app/ad_parent.h"
#include "app/identifiers.h"
#include "engine/actions/action.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "gameplay/gameplay.h"
#include "menus/homepage.h"

namespace {

constexpr const char* kPage1Font = "MidCaseBlackLine.ttf";
constexpr float kPageWidth = 720;
constexpr double kSlideSeconds = 0.5;

}  // namespace

bool Levelpage::init() {
  if (!Layer::init()) return false;

  auto* background = engine::Sprite::create("levelbg.png");
  if (!background) return false;
  background->setPosition(360, 640);
  addChild(background, 0);

  Gameplay::apply_highscore_rule();

  // The strip opens on the page of the best level; past the last level (151) there is no such
  // page, so on page 1.
  const int best = Gameplay::bestlevel;
  const int p = (best <= 15 || best > 150) ? 0 : (best - 1) / 15;
  for (int k = 0; k < 10; ++k) {
    panels[k] = engine::Sprite::create("panel.png");
    if (!panels[k]) return false;
    panels[k]->setPosition(360 + kPageWidth * static_cast<float>(k - p), 640);
    addChild(panels[k], 0);
  }

  auto* left = engine::Button::create("left.png");
  if (!left) return false;
  left->setPosition(120, 150);
  left->addClickEventListener([this](engine::Ref*) { left_button(); });
  addChild(left, 0);
  auto* right = engine::Button::create("right.png");
  if (!right) return false;
  right->setPosition(600, 150);
  right->addClickEventListener([this](engine::Ref*) { right_button(); });
  addChild(right, 0);

  // Reading order on each page: top row first (r = 4 is the top), left to right.
  level_counter = 1;
  for (int k = 0; k < 10; ++k) {
    for (int r = 4; r >= 0; --r) {
      for (int c = 0; c < 3; ++c) {
        const int n = level_counter;
        const engine::Vec2 place(static_cast<float>(200 + 160 * c), static_cast<float>(350 + 145 * r));
        if (n > best) {
          auto* lock = engine::Sprite::create("lock.png");
          if (!lock) return false;
          lock->setAnchorPoint({0.5f, 0.5f});
          lock->setPosition(place);
          panels[k]->addChild(lock, 1, n + level_tag_base);
        } else {
          auto* cell = engine::Button::create("unlock.png");
          if (!cell) return false;
          cell->setAnchorPoint({0.5f, 0.5f});
          cell->setPosition(place);
          panels[k]->addChild(cell, 1, n + level_tag_base);
          cell->addClickEventListener([this, n](engine::Ref*) { replace_scene(n); });
          char title[16];
          std::snprintf(title, sizeof title, "%i", n);
          cell->setTitleText(title);
          // Only page 1 has its own font; the other pages keep the button's default.
          if (k == 0) cell->setTitleFontName(kPage1Font);
          cell->setTitleFontSize(30);
        }
        ++level_counter;
      }
    }
  }

  auto keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](int code, engine::Event* e) { on_key_released(code, e); };
  addEventListener(std::move(keys));

  interstitial = std::make_unique<ads::InterstitialAd>();
  interstitial->Initialize(getAdParent(), app_identifiers().interstitial_unit_id.c_str());

  engine::log("i am here waiting..");
  scheduleUpdate();
  return true;
}

// No flag: a shown interstitial is used up and refuses later shows and loads by itself.
void Levelpage::update(float) {
  const ads::Result init = interstitial->InitializeLastResult();
  if (init.status == ads::FutureStatus::kComplete && init.error == 0) {
    interstitial->Show();
    interstitial->LoadAd(ads::AdRequest{});
  }
}

// Each page gets its own move-by; only the last page's carries the tag, which is enough to tell
// that a glide of this direction is still running. Move-bys add up, so a glide of the other
// direction started mid-way cancels this one's remaining distance.
void Levelpage::slide(float dx, int tag) {
  for (int k = 0; k < 10; ++k) {
    auto* move = engine::MoveBy::create(kSlideSeconds, {dx, 0});
    if (k == 9) move->setTag(tag);
    panels[k]->runAction(move);
  }
}

void Levelpage::left_button() {
  if (panels[9]->getActionByTag(left_move_tag)) return;
  if (panels[0]->getPosition().x >= 0) return;  // page 1 is shown
  slide(kPageWidth, left_move_tag);
}

void Levelpage::right_button() {
  if (panels[9]->getActionByTag(right_move_tag)) return;
  if (!(panels[0]->getPosition().x > -6120)) return;  // page 10 is shown
  slide(-kPageWidth, right_move_tag);
}

void Levelpage::replace_scene(int level) {
  Gameplay::level_no = level;
  engine::Director::instance().replaceScene(Gameplay::createScene(), engine::Transition::fade(1));
}

void Levelpage::on_key_released(int key_code, engine::Event*) {
  if (key_code != engine::kKeyBack) return;
  engine::log("end in back  %d", key_code);
  engine::Director::instance().replaceScene(Homepage::createScene(), engine::Transition::fade(1));
}
