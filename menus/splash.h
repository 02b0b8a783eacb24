// The splash screen: the start picture and a loader that makes two full turns, after which the
// home menu fades in. It takes no touches or keys and has no per-frame step, so it cannot be
// skipped; its only timing is the loader's action sequence.
#pragma once

#include "engine/core/screen.h"

class Splash : public engine::Screen<Splash> {
 public:
  ~Splash() override = default;
  std::string_view typeName() const override { return "Splash"; }
  // The picture at the design centre and the loader placed from the visible area; false only
  // when the layer or a picture cannot be made.
  bool init() override;

 private:
  friend class engine::Screen<Splash>;
  Splash() = default;

  // The end of the loader's sequence: a new home menu through a fade of 1 s.
  void go_home();
};
