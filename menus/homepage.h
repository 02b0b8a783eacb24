// The home menu's layer. Its content is built by init().
#pragma once

#include "engine/core/screen.h"

class Homepage : public engine::Screen<Homepage> {
 public:
  std::string_view typeName() const override { return "Homepage"; }
  bool init() override;

 private:
  friend class engine::Screen<Homepage>;
  Homepage() = default;
};
