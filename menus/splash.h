// The splash screen's layer. Its content is built by init().
#pragma once

#include "engine/core/screen.h"

class Splash : public engine::Screen<Splash> {
 public:
  std::string_view typeName() const override { return "Splash"; }
  bool init() override;

 private:
  friend class engine::Screen<Splash>;
  Splash() = default;
};
