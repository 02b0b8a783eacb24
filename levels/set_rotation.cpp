// How a level runs: its balls to fire, its pre-placed pins, the endless script on the wheel,
// and the rotation each newly pinned line gets. The numbers come from the level table.
//
// A spin step starts its rotation on every line that does not already turn by it. A line that
// already runs the same spin keeps that rotation: what shows is the same, and a line carries
// one rotation however long a level whose script never stops is played.
#include <cstddef>
#include <map>
#include <vector>

#include "engine/platform/log.h"
#include "gameplay/gameplay.h"
#include "levels/level_table.h"

namespace {

// Tags that mark a line's endless rotation with its spin state, so a spin step can see it.
constexpr int kSpinTagBase = 1000;
int spin_tag(int state) { return kSpinTagBase + state; }

// Level 40 writes "in" to the debug log for each pre-placed pin, before the pin is made.
constexpr int kLevelLoggingPins = 40;

engine::Action* endless_spin(const levels::Spin& spin, int state) {
  auto* action = engine::RepeatForever::create(engine::RotateBy::create(spin.seconds, spin.degrees));
  action->setTag(spin_tag(state));
  return action;
}

}  // namespace

void Gameplay::set_rotation() {
  const int level = level_no;
  const levels::LevelRecord* record = levels::findLevel(level);
  if (!record) return;  // no such level (151 after the last one): nothing to set

  if (level == 1) {
    balls_required = record->balls;
    const levels::Spin& spin = *record->spinOf(1);
    pin_action = engine::RepeatForever::create(engine::RotateBy::create(spin.seconds, spin.degrees));
    return;
  }

  if (level_setup_done[static_cast<std::size_t>(level)] == 0) {
    level_setup_done[static_cast<std::size_t>(level)] = 1;
    balls_required = record->balls;

    for (int i = 0; i < record->pins; ++i) {
      if (level == kLevelLoggingPins) engine::log("in");
      auto* ball = engine::Sprite::create("ball.png");
      engine::Sprite* line = make_pin(ball);
      pinned_balls.emplace_back(ball);
      // Whole degrees: a step of 51 places seven pins at 0, 51, ... 306.
      line->runAction(engine::RotateBy::create(0, static_cast<float>(i * record->angle_step)));
      pin_lines.emplace_back(line);
    }

    // One action object per distinct step and per distinct delay, standing wherever the script
    // names it.
    std::map<int, engine::Action*> spins;
    std::map<float, engine::Action*> delays;
    engine::Action* stop = nullptr;
    std::vector<engine::Action*> items;
    for (const levels::ScriptItem& item : record->script) {
      switch (item.kind) {
        case levels::ScriptItem::Kind::kDelay: {
          auto& delay = delays[item.seconds];
          if (!delay) delay = engine::DelayTime::create(item.seconds);
          items.push_back(delay);
          break;
        }
        case levels::ScriptItem::Kind::kSpin: {
          auto& step = spins[item.state];
          const int state = item.state;
          const levels::Spin spin = *record->spinOf(state);
          if (!step) step = engine::CallFunc::create([this, state, spin] { spin_step(state, spin); });
          items.push_back(step);
          break;
        }
        case levels::ScriptItem::Kind::kStop:
          if (!stop) stop = engine::CallFunc::create([this] { stop_step(); });
          items.push_back(stop);
          break;
      }
    }
    wheel->runAction(engine::RepeatForever::create(engine::Sequence::create(items)));
  }

  if (level <= levels::kLastSpinOneLevel) {
    pin_action = endless_spin(*record->spinOf(1), 1);
  } else if (rotation_state >= 1 && rotation_state <= 3 && record->spinOf(rotation_state)) {
    pin_action = endless_spin(*record->spinOf(rotation_state), rotation_state);
  } else {
    pin_action = engine::RotateBy::create(0, 0);  // stands still until the next spin step
  }
}

void Gameplay::spin_step(int state, const levels::Spin& spin) {
  rotation_state = state;
  for (auto& line : pin_lines) {
    if (line->getActionByTag(spin_tag(state))) continue;
    line->runAction(endless_spin(spin, state));
  }
}

void Gameplay::stop_step() {
  rotation_state = 0;
  for (auto& line : pin_lines) line->stopAllActions();
}
