// Layers and plain scenes. Both fill the design area and are placed by their lower-left corner
// (anchor (0, 0)), so a layer at (0, 0) covers the screen and moving it moves everything on it.
#pragma once

#include "engine/core/node.h"

namespace engine {

class Layer : public Node {
 public:
  static Layer* create();
  // Sizes the layer to the design area. Screens call it first in their own init.
  bool init() override;
  std::string_view typeName() const override { return "Layer"; }

 protected:
  Layer();
};

// A plain scene (no physics world): the root of what the director shows.
class Scene : public Node {
 public:
  static Scene* create();
  bool init() override;
  std::string_view typeName() const override { return "Scene"; }
  // The class name of the scene's first layer, or "Scene" when it holds none.
  std::string_view contentName() const;

 protected:
  Scene();
};

}  // namespace engine
