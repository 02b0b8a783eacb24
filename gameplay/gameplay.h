// The play scene's layer: the wheel, the pins, the waiting ball, the shot, the hit tests, the
// lost and won sequences and the level advance. One Gameplay per play scene; every start,
// restart and next level builds a new one, and only `level_no`, `bestlevel` and the stored
// "HighScore" carry over.
//
// Positions are in the 720 x 1280 design space (the wheel centre is (360, 640)); angles in
// degrees, clockwise. The layer keeps plain pointers to the nodes it added (the scene graph
// owns them); the two pin lists hold a reference to each entry.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ads/ads.h"
#include "engine/actions/action.h"
#include "engine/core/screen.h"
#include "engine/core/sprite.h"
#include "engine/input/event.h"
#include "levels/level_table.h"

class Gameplay : public engine::Screen<Gameplay> {
 public:
  // Action tag of the shot sequence; a shot is in flight while the current ball runs it.
  static constexpr int shot_tag = 55;

  // The level the next play scene builds; 151 after the last level is won.
  static int level_no;
  // The highest level reached, as the last "HighScore" rule left it.
  static int bestlevel;

  // The "HighScore" rule: read "HighScore" (0 when absent) into `bestlevel`, raise it to
  // `level_no` when that is higher and store it, and flush the stored settings either way.
  static void apply_highscore_rule();

  ~Gameplay() override;
  std::string_view typeName() const override { return "Gameplay"; }
  // Per-frame step: banner polling, then the hit scan.
  void update(float dt) override;
  // The set-up; false only when the engine's layer cannot be initialised.
  bool init() override;
  void on_key_released(int key_code, engine::Event* event);

  // The level catalogue's entry: balls to fire, pre-placed pins and level script on the first
  // call of a scene; the rotation for the next pinned line in `pin_action` on every call.
  void set_rotation();
  // Fires the waiting ball when the touch is in the shot band; claims every touch.
  bool on_touch_began(engine::Touch* touch, engine::Event* event);
  // The back button: home through a fade of 1 s.
  void replay_button();
  // Builds a pin: a new line of "line.png" anchored at its top centre on the wheel centre, a
  // child of the layer at z-order 0, with `ball` moved onto it (unturned, at z-order 5) on the
  // point 260 units below the centre. A ball that had a parent leaves it with clean-up, which
  // ends its actions. Returns the line, unturned; the caller appends the line and the ball to
  // `pin_lines` and `pinned_balls` and gives the line its rotation.
  engine::Sprite* make_pin(engine::Sprite* ball);

  // --- members, in the order the play scene defines them ---------------------------------
  engine::Sprite* first_ball = nullptr;
  engine::Sprite* wheel = nullptr;
  engine::Sprite* current_ball = nullptr;  // waiting, in flight, or the ball just pinned
  engine::Sprite* background = nullptr;
  std::vector<engine::RefPtr<engine::Sprite>> pinned_balls;  // index-aligned with pin_lines
  std::vector<engine::RefPtr<engine::Sprite>> pin_lines;
  std::vector<std::int32_t> level_setup_done;  // 201 entries, by level number
  std::int32_t rotation_state = 0;             // 0 stopped, 1 to 3 the last spin step's state
  // The scene's banner. Owned here so it goes with its scene; every way out hides it first.
  std::unique_ptr<ads::BannerView> banner;
  std::int32_t balls_required = 0;
  std::int32_t ball_no = 0;  // 1-based ball in play; balls_required + 1 after the last pin
  // Made by each set_rotation call and run at once by attach_ball; not held by the layer.
  engine::Action* pin_action = nullptr;
  bool lost = false;
  std::int32_t balls_left = 0;  // shown on the waiting ball, itself included

 private:
  // Set once the scene has asked for the next one. It keeps stepping while it fades out, so a
  // restart or a level advance still under way (a loss or a win just before the back key)
  // must not open another scene after that.
  bool leaving = false;
  // Set by the first way out (loss, win, back): the banner stays hidden from then on, also when
  // its initialise completes while the scene still steps (red, green or fading out).
  bool banner_hidden = false;

  friend class engine::Screen<Gameplay>;
  Gameplay() = default;

  void attach_ball();
  void hit_scan();
  // The loss steps; `scan_kind` first stops the per-frame step.
  void lose(bool scan_kind);
  void win();
  void shake_layer();
  void restart_level();
  void finish_level();
  void open_next_level();
  void go_home();
  void hide_banner();

  // Level steps of the script.
  void spin_step(int state, const levels::Spin& spin);
  void stop_step();

  engine::Sprite* make_ball_with_count(int count);
};
