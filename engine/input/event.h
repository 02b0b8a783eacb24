// Touches, key releases and the listeners that receive them.
// A listener is registered on a node (Node::addEventListener) with that node's scene-graph
// priority: listeners get an event topmost first, in reverse draw order, and a touch listener
// that claims a touch and swallows stops it there. Events are delivered only to nodes of the
// running scene, and none while a scene transition runs.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/geometry.h"

namespace engine {

// Key codes as the host reports a released key. Only the back key has a fixed meaning.
enum KeyCode : int {
  kKeyBack = 6,  // the platform back key; the desktop host maps Escape and Backspace to it
};

// Passed to handlers for their signature; nothing in it is needed by the game.
struct Event {
  bool stopped = false;
};

struct Touch {
  int id = 0;
  Vec2 location;  // design space, origin bottom left
  Vec2 getLocation() const { return location; }
};

class EventListener {
 public:
  virtual ~EventListener() = default;
  bool enabled = true;
};

class EventListenerTouchOneByOne : public EventListener {
 public:
  static std::unique_ptr<EventListenerTouchOneByOne> create() {
    return std::make_unique<EventListenerTouchOneByOne>();
  }
  // Returns whether the listener claims the touch; only a claiming listener hears the rest.
  std::function<bool(Touch*, Event*)> onTouchBegan;
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;
  // A claimed touch goes to no listener below this one.
  bool swallowTouches = false;
  void setSwallowTouches(bool s) { swallowTouches = s; }
};

class EventListenerKeyboard : public EventListener {
 public:
  static std::unique_ptr<EventListenerKeyboard> create() {
    return std::make_unique<EventListenerKeyboard>();
  }
  std::function<void(int key_code, Event*)> onKeyReleased;
};

// One input event as a host delivers it at the start of a frame.
struct InputEvent {
  enum class Type { kTouchBegan, kTouchMoved, kTouchEnded, kTouchCancelled, kKeyReleased };
  Type type = Type::kTouchBegan;
  Vec2 location;  // touches: design space
  int key = 0;    // key releases: the key code

  static InputEvent touchBegan(Vec2 p) { return {Type::kTouchBegan, p, 0}; }
  static InputEvent touchMoved(Vec2 p) { return {Type::kTouchMoved, p, 0}; }
  static InputEvent touchEnded(Vec2 p) { return {Type::kTouchEnded, p, 0}; }
  static InputEvent keyReleased(int code) { return {Type::kKeyReleased, {}, code}; }
};

}  // namespace engine
