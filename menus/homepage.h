// The home menu: a background and five image buttons. Play opens the level select, rate and
// more games open the app store's pages, help shows a help picture over the menu until its close
// button is clicked, and exit ends the process. No key handling and no per-frame step.
//
// The members are plain pointers to nodes that the layer's scene graph owns; `help_panel` and
// `close_btn` are rebuilt each time help opens, and `help_panel` is null while help is closed.
#pragma once

#include "engine/core/screen.h"
#include "engine/core/sprite.h"

class Homepage : public engine::Screen<Homepage> {
 public:
  ~Homepage() override = default;
  std::string_view typeName() const override { return "Homepage"; }
  // False only when the layer or a picture cannot be made.
  bool init() override;

  // Click handlers, each bound to the layer.
  void replace_scene();   // play: the level select through a fade of 1 s
  void rate_button();     // the game's store page
  void more_button();     // the developer's store page
  void lead_button();     // help: show the help picture, disable the menu
  void cross_button();    // close: remove the help picture, enable the menu
  void acheive_button();  // exit: end the process with status 0 at once

  engine::Sprite* help_panel = nullptr;
  engine::Button* close_btn = nullptr;  // the help picture's close button; valid while shown
  engine::Button* play_btn = nullptr;
  engine::Button* rate_btn = nullptr;
  engine::Button* more_btn = nullptr;
  engine::Button* help_btn = nullptr;
  engine::Button* exit_btn = nullptr;

 private:
  friend class engine::Screen<Homepage>;
  Homepage() = default;

  void set_menu_enabled(bool enabled);
};
