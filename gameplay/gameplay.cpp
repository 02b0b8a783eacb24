// The play scene: set-up, the shot, pinning, the hit tests, loss, win and the level advance.
#include "gameplay/gameplay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/ad_parent.h"
#include "app/identifiers.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/settings/settings.h"
#include "menus/homepage.h"

using engine::Vec2;

int Gameplay::level_no = 1;
int Gameplay::bestlevel = 1;

namespace {

constexpr const char* kFont = "MidCaseBlackLine.ttf";
const Vec2 kWheelCentre{360, 640};
const Vec2 kWaitingPlace{360, 140};
const Vec2 kArrivalPoint{360, 380};  // the lowest point of the pins' circle
constexpr float kPinHalf = 20;       // pin squares are 40 x 40

std::string int_text(int n) { return std::to_string(n); }

// The pin square of `ball`, pinned on a line, in the layer's space; `from_world` is the layer's
// world-to-node transform. Through world space, as a point of one node is taken into another's.
engine::Rect pin_square(const engine::Node& ball, const engine::Transform& from_world) {
  const Vec2 centre = from_world.apply(ball.getParent()->convertToWorldSpace(ball.getPosition()));
  return {centre.x - kPinHalf, centre.y - kPinHalf, 2 * kPinHalf, 2 * kPinHalf};
}

// A pinned ball stays on the circle that its line's turn carries it round, so a box out of that
// circle's reach cannot meet the ball's pin square, whatever the angle: most frames need no
// turned position at all. Only a certain miss is ruled out; the rest goes to the exact test.
class SquareReach {
 public:
  // `box` in the layer's space; `from_world` the layer's world-to-node transform, a translation.
  SquareReach(const engine::Rect& box, const engine::Transform& from_world)
      : min_x_(static_cast<double>(box.minX()) - kPinHalf),
        max_x_(static_cast<double>(box.maxX()) + kPinHalf),
        min_y_(static_cast<double>(box.minY()) - kPinHalf),
        max_y_(static_cast<double>(box.maxY()) + kPinHalf),
        // The slack covers the single-precision roundings of the exact test's trip through
        // world space, which grow with the size of the coordinates.
        slack_(0.01 + 1e-6 * (std::abs(from_world.tx) + std::abs(from_world.ty))) {}

  // False only when the square of `ball`, pinned on a line of `layer`, cannot meet the box.
  bool may_meet(const engine::Node& ball, const engine::Node* layer) const {
    const engine::Node* line = ball.getParent();
    if (!line || line->getParent() != layer) return true;
    // The line maps its point q to position + scale * R(rotation) * (q - anchor point), so the
    // ball's centre lies at one distance from the line's position in the layer at every angle.
    const Vec2 hub = line->getPosition();
    const engine::Size size = line->getContentSize();
    const Vec2 anchor = line->getAnchorPoint();
    const Vec2 at = ball.getPosition();
    const double ux = static_cast<double>(at.x) - static_cast<double>(anchor.x) * size.width;
    const double uy = static_cast<double>(at.y) - static_cast<double>(anchor.y) * size.height;
    const double scale = std::abs(static_cast<double>(line->getScale()));
    const double radius_squared = scale * scale * (ux * ux + uy * uy);
    const double radius_bound = scale * (std::abs(ux) + std::abs(uy));  // at least the radius
    const double hx = hub.x, hy = hub.y;
    const double slack = slack_ + 1e-6 * (std::abs(hx) + std::abs(hy) + radius_bound);
    // The square meets the box only while its centre lies in the grown box.
    const double gx = std::max({min_x_ - hx, hx - max_x_, 0.0});
    const double gy = std::max({min_y_ - hy, hy - max_y_, 0.0});
    // (radius + slack) squared, the radius bounded from above where it is not squared.
    return gx * gx + gy * gy <= radius_squared + 2 * slack * radius_bound + slack * slack;
  }

 private:
  double min_x_, max_x_, min_y_, max_y_;  // the box grown by half a pin square on every side
  double slack_;
};

engine::Director& director() { return engine::Director::instance(); }

}  // namespace

Gameplay::~Gameplay() = default;

bool Gameplay::init() {
  if (!Layer::init()) return false;

  background = engine::Sprite::create("bg.png");
  background->setPosition(kWheelCentre);
  addChild(background, 0);

  level_setup_done.assign(201, 0);

  wheel = engine::Sprite::create("sp.png");
  wheel->setPosition(kWheelCentre);
  wheel->setRotation(110);
  addChild(wheel, 1);

  auto* level_label = engine::Label::createWithTTF(int_text(level_no), kFont, 70);
  level_label->setPosition(kWheelCentre);
  level_label->setColor(engine::Color3::white());
  addChild(level_label, 5);

  set_rotation();

  first_ball = current_ball = make_ball_with_count(balls_required);
  ball_no = 1;
  balls_left = balls_required;

  auto touch = engine::EventListenerTouchOneByOne::create();
  touch->setSwallowTouches(true);
  touch->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return on_touch_began(t, e); };
  addEventListener(std::move(touch));

  auto keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](int code, engine::Event* e) { on_key_released(code, e); };
  addEventListener(std::move(keys));

  auto* back = engine::Button::create("back.png");
  back->setPosition(630, 1120);  // in the background's own space
  back->addClickEventListener([this](engine::Ref*) { replay_button(); });
  background->addChild(back);

  banner = std::make_unique<ads::BannerView>();
  banner->Initialize(getAdParent(), app_identifiers().banner_unit_id.c_str(), ads::AdSize{300, 45});

  scheduleUpdate();
  return true;
}

// A ball at the waiting place with its count label: the balls still to fire, itself included.
engine::Sprite* Gameplay::make_ball_with_count(int count) {
  auto* ball = engine::Sprite::create("ball.png");
  ball->setPosition(kWaitingPlace);
  addChild(ball, 0);
  auto* label = engine::Label::createWithTTF(int_text(count), kFont, 25);
  label->setColor(engine::Color3::white());
  const engine::Size size = ball->getContentSize();
  // Divided by 2.1, not 2, in double and rounded once: the number sits a little left of centre.
  label->setPosition(static_cast<float>(static_cast<double>(size.width) / 2.1), size.height / 2);
  ball->addChild(label, 3);
  return ball;
}

void Gameplay::update(float) {
  if (!banner_hidden) {
    const ads::Result init = banner->InitializeLastResult();
    if (init.status == ads::FutureStatus::kComplete && init.error == 0 &&
        banner->LoadAdLastResult().status == ads::FutureStatus::kInvalid) {
      engine::log("Loading a banner.");
      banner->MoveTo(ads::BannerView::Position::kTop);
      banner->Show();
      banner->LoadAd(ads::AdRequest{});
    }
  }
  hit_scan();
}

// --- the shot and pinning -----------------------------------------------------------------

bool Gameplay::on_touch_began(engine::Touch* touch, engine::Event*) {
  const float y = touch->getLocation().y;
  engine::log("touch %f ", y);
  if (y >= 120 && y <= 640 && !lost && ball_no <= balls_required &&
      !current_ball->getActionByTag(shot_tag)) {
    auto* shot = engine::Sequence::create({engine::MoveTo::create(0.1, kArrivalPoint),
                                           engine::CallFunc::create([this] { attach_ball(); })});
    current_ball->runAction(shot);
    shot->setTag(shot_tag);
  }
  return true;
}

engine::Sprite* Gameplay::make_pin(engine::Sprite* ball) {
  auto* line = engine::Sprite::create("line.png");
  line->setAnchorPoint({0.5f, 1});
  line->setPosition(kWheelCentre);
  addChild(line, 0);
  // The arrival point seen from the unturned line: the ball hangs straight below the centre.
  const Vec2 on_line = line->convertToNodeSpace(convertToWorldSpace(kArrivalPoint));
  ball->setRotation(0);
  {
    // Keep the ball alive across the move: its old parent may hold the only reference.
    engine::RefPtr<engine::Sprite> keep(ball);
    ball->removeFromParent(true);
    line->addChild(ball, 5);
  }
  ball->setPosition(on_line);
  return line;
}

void Gameplay::attach_ball() {
  // The ball has arrived at the arrival point; leaving the layer ends the shot sequence.
  engine::Sprite* line = make_pin(current_ball);
  pin_lines.emplace_back(line);

  set_rotation();
  line->runAction(pin_action);

  const engine::Transform from_world = worldToNodeTransform();
  const engine::Rect square = pin_square(*current_ball, from_world);
  for (const auto& pinned : pinned_balls) {
    if (pin_square(*pinned, from_world).intersectsRect(square)) lose(false);
  }
  pinned_balls.emplace_back(current_ball);

  if (ball_no < balls_required && !lost) {
    --balls_left;
    current_ball = make_ball_with_count(balls_left);
  } else if (ball_no == balls_required && !lost) {
    win();
  }
  ++ball_no;
}

void Gameplay::hit_scan() {
  if (pinned_balls.empty()) return;
  // The ball's box is taken in its parent's space as it is: the layer while it waits or flies,
  // its line once it is pinned (after a win or an arrival loss), where it meets no pin square.
  // The box and the layer's transform are read once: a loss found on the way moves nothing
  // until the next action step, so they hold for the whole scan.
  const engine::Rect box = current_ball->getBoundingBox();
  const engine::Transform from_world = worldToNodeTransform();
  // Worked out only where the layer is moved but not turned or scaled, as in play.
  const bool plain = from_world.a == 1 && from_world.b == 0 && from_world.c == 0 && from_world.d == 1;
  const SquareReach reach(box, from_world);
  for (const auto& pinned : pinned_balls) {
    if (plain && !reach.may_meet(*pinned, this)) continue;
    if (box.intersectsRect(pin_square(*pinned, from_world))) lose(true);
  }
}

// --- loss ---------------------------------------------------------------------------------

void Gameplay::lose(bool scan_kind) {
  if (scan_kind) unscheduleUpdate();
  lost = true;
  wheel->stopAllActions();
  current_ball->stopAllActions();
  current_ball->setColor(engine::Color3::red());
  for (auto& line : pin_lines) line->stopAllActions();
  background->setTexture("redbg.png");
  hide_banner();
  background->runAction(engine::CallFunc::create([this] { shake_layer(); }));
  current_ball->runAction(engine::Sequence::create(
      {engine::DelayTime::create(0.6), engine::CallFunc::create([this] { restart_level(); })}));
}

void Gameplay::shake_layer() {
  auto* right = engine::MoveBy::create(0.07, {30, 0});
  runAction(engine::Sequence::create(
      {right, right->reverse(), right, right->reverse(), right, right->reverse()}));
}

void Gameplay::restart_level() {
  if (leaving) return;
  leaving = true;
  director().replaceScene(Gameplay::createScene(), engine::Transition::fade(0));
}

// --- win ----------------------------------------------------------------------------------

void Gameplay::win() {
  wheel->stopAllActions();
  for (auto& line : pin_lines) line->stopAllActions();
  background->setTexture("greenbg.png");
  // Through a 0 s delay, so that the level advance runs on its own after attach_ball.
  background->runAction(engine::Sequence::create(
      {engine::DelayTime::create(0), engine::CallFunc::create([this] { finish_level(); })}));
}

void Gameplay::finish_level() {
  if (level_no <= 150) ++level_no;
  apply_highscore_rule();
  background->runAction(engine::ScaleBy::create(0, 2));
  for (auto& line : pin_lines) line->runAction(engine::ScaleBy::create(0, 2));
  hide_banner();
  background->runAction(engine::Sequence::create(
      {engine::DelayTime::create(0.1), engine::CallFunc::create([this] { open_next_level(); })}));
}

void Gameplay::open_next_level() {
  if (leaving) return;
  leaving = true;
  if (level_no > 150) {
    director().replaceScene(Homepage::createScene(), engine::Transition::fade(1));
  } else {
    director().replaceScene(Gameplay::createScene(), engine::Transition::jumpZoom(1));
  }
}

void Gameplay::apply_highscore_rule() {
  auto& settings = engine::UserDefault::getInstance();
  bestlevel = settings.getIntegerForKey("HighScore", 0);
  if (level_no > bestlevel) {
    bestlevel = level_no;
    settings.setIntegerForKey("HighScore", bestlevel);
  }
  settings.flush();
}

// --- leaving ------------------------------------------------------------------------------

void Gameplay::go_home() {
  if (leaving) return;
  leaving = true;
  hide_banner();
  director().replaceScene(Homepage::createScene(), engine::Transition::fade(1));
}

// Every way out hides the banner here, and the per-frame poll leaves it alone from then on.
void Gameplay::hide_banner() {
  banner_hidden = true;
  banner->Hide();
}

void Gameplay::replay_button() { go_home(); }

void Gameplay::on_key_released(int key_code, engine::Event*) {
  if (key_code != engine::kKeyBack) return;
  engine::log("end in back  %d", key_code);
  go_home();
}
