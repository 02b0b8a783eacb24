// The level-select screen's layer. Its content is built by init().
#pragma once

#include "engine/core/screen.h"

class Levelpage : public engine::Screen<Levelpage> {
 public:
  std::string_view typeName() const override { return "Levelpage"; }
  bool init() override;

 private:
  friend class engine::Screen<Levelpage>;
  Levelpage() = default;
};
