// The creation pair that every screen class shares. A screen derives from Screen<Itself>:
//   T::create()      allocates without throwing, zero-filled, constructs, runs the screen's
//                    init() and hands the layer to the autorelease pool, or returns null (and
//                    frees the object) when allocation or init fails;
//   T::createScene() a new plain scene holding one T::create() at z-order 0, or null (with one
//                    log line) when the layer could not be made; Director::replaceScene refuses
//                    a null scene, so the running scene stays.
#pragma once

#include <cstring>
#include <new>

#include "engine/core/scene.h"
#include "engine/platform/log.h"

namespace engine {

template <typename T>
class Screen : public Layer {
 public:
  static T* create() {
    void* memory = ::operator new(sizeof(T), std::nothrow);
    if (!memory) return nullptr;
    // Members that the screen's own constructor leaves alone start as 0, null or false.
    std::memset(memory, 0, sizeof(T));
    // Optimisers may drop stores made before a constructor starts as dead (GCC's lifetime
    // dead-store elimination does for small classes with a constructor of their own); this
    // empty statement, which may read the memory, keeps the fill.
    asm volatile("" : : "r"(memory) : "memory");
    T* screen = new (memory) T();
    if (!screen->init()) {
      screen->release();
      return nullptr;
    }
    screen->autorelease();
    return screen;
  }

  static Scene* createScene() {
    T* layer = create();
    if (!layer) {
      log("engine: createScene: the screen's layer could not be built");
      return nullptr;
    }
    Scene* scene = Scene::create();
    if (!scene) return nullptr;
    scene->addChild(layer, 0);
    return scene;
  }

 protected:
  Screen() = default;
};

}  // namespace engine
