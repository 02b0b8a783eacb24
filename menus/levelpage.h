// The level-select screen: ten pages of fifteen level cells on a horizontal strip, two arrows
// that slide the strip by one page in 0.5 s, locks above the best level reached, the back key
// home, and the interstitial ad polled every frame.
//
// Pages are 720 wide and stand side by side: while page p + 1 is shown, panels[k] stands at
// (360 + 720(k - p), 640). Cells are placed in their page's own space. The layer keeps plain
// pointers to its pages (the scene graph owns them) and owns its interstitial.
#pragma once

#include <cstdint>
#include <memory>

#include "ads/ads.h"
#include "engine/core/screen.h"
#include "engine/core/sprite.h"
#include "engine/input/event.h"

class Levelpage : public engine::Screen<Levelpage> {
 public:
  // Action tags of the last page's glide, so a second tap on the same arrow mid-glide is ignored.
  static constexpr int left_move_tag = 65;
  static constexpr int right_move_tag = 55;
  // A cell's node tag is its level number plus this: 101 to 250.
  static constexpr int level_tag_base = 100;

  ~Levelpage() override = default;
  std::string_view typeName() const override { return "Levelpage"; }
  // Per-frame step: shows the interstitial (and asks for the next) once its initialise has
  // completed without error.
  void update(float dt) override;
  // False only when the layer or a picture cannot be made.
  bool init() override;
  // The back key (6) goes home through a fade of 1 s; other keys do nothing.
  void on_key_released(int key_code, engine::Event* event);

  void left_button();   // the previous page, unless page 1 is shown or a left glide runs
  void right_button();  // the next page, unless page 10 is shown or a right glide runs
  // A level button: plays `level` in a new play scene through a fade of 1 s.
  void replace_scene(int level);

  // Created at set-up, one per visit; released with the layer.
  std::unique_ptr<ads::InterstitialAd> interstitial;
  engine::Sprite* panels[10] = {};
  std::int32_t level_counter = 0;  // the next cell's level while the grid is built; 151 after

 private:
  friend class engine::Screen<Levelpage>;
  Levelpage() = default;

  void slide(float dx, int tag);
};
