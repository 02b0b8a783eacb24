// Layers and scenes.
#include "engine/core/scene.h"

#include "engine/director/director.h"

namespace engine {

// Builds layers and scenes that are placed by their lower-left corner: the constructor sets the
// anchor, init() takes the size from the director, and create() hands the finished object to the
// autorelease pool.
Layer::Layer() { setAnchorPoint({0, 0}); }

Layer* Layer::create() {
  auto* layer = new Layer();
  if (!layer->init()) {
    layer->release();
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool Layer::init() {
  setContentSize(Director::instance().getWinSize());
  return true;
}

Scene::Scene() { setAnchorPoint({0, 0}); }

Scene* Scene::create() {
  auto* scene = new Scene();
  if (!scene->init()) {
    scene->release();
    return nullptr;
  }
  scene->autorelease();
  return scene;
}

bool Scene::init() {
  setContentSize(Director::instance().getWinSize());
  return true;
}

// Checks direct children in the order added, not the draw order.
std::string_view Scene::contentName() const {
  for (const auto& child : getChildren())
    if (dynamic_cast<const Layer*>(child.get())) return child->typeName();
  return typeName();
}

}  // namespace engine
