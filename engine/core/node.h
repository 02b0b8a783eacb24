// The scene-graph node: a place in its parent's space, a transform, children drawn in z-order,
// actions, a per-frame update and input listeners. Everything a screen shows is a node.
//
// Units: positions in design-space units (the design resolution the application sets, origin
// bottom left); rotation in degrees, positive clockwise, kept as set (never reduced modulo
// 360) in double precision; scale is a plain factor.
// Ownership: a parent holds a reference to each child; listeners belong to their node.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/constants.h"
#include "engine/core/geometry.h"
#include "engine/core/ref.h"

namespace engine {

class Action;
class EventListener;

class Node : public Ref {
 public:
  static Node* create();

  // The creation hook: builds the node's content. A false result means the node is unusable.
  virtual bool init() { return true; }

  // Class name used in logs and dumps ("Node", "Layer", or a screen's own name).
  virtual std::string_view typeName() const { return "Node"; }

  // --- tree --------------------------------------------------------------------------------
  // Adds `child` above the children of lower or equal z-order that are already there.
  void addChild(Node* child, int z = 0);
  void addChild(Node* child, int z, int tag);
  // Removal with clean-up stops the actions and the update of the child and its subtree; a
  // child kept alive (retained) keeps its own children and can be added elsewhere.
  void removeChild(Node* child, bool cleanup = true);
  void removeFromParent(bool cleanup = true);
  void removeAllChildren(bool cleanup = true);
  Node* getParent() const { return parent_; }
  // Children in the order added; drawing and input use `sortedChildren`.
  const std::vector<RefPtr<Node>>& getChildren() const { return children_; }
  // Children sorted by z-order, ties by order added (the draw order).
  const std::vector<RefPtr<Node>>& sortedChildren();
  Node* getChildByTag(int tag) const;

  // --- placement ---------------------------------------------------------------------------
  void setPosition(Vec2 p) {
    position_ = p;
    transform_dirty_ = true;
  }
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  Vec2 getPosition() const { return position_; }
  // Anchor as a fraction of the content size; the anchor point lies on `position` and is the
  // centre of rotation and scale. Default (0.5, 0.5), the centre; layers and scenes use (0, 0).
  void setAnchorPoint(Vec2 a) {
    anchor_ = a;
    transform_dirty_ = true;
  }
  Vec2 getAnchorPoint() const { return anchor_; }
  void setContentSize(Size s) {
    content_size_ = s;
    transform_dirty_ = true;
  }
  Size getContentSize() const { return content_size_; }
  void setRotation(float degrees) { setPreciseRotation(static_cast<double>(degrees)); }
  float getRotation() const { return static_cast<float>(rotation_); }
  // The rotation as the node keeps it, in double precision. Whatever turns a node step by step
  // (rotate-by) reads and writes it here: a pin turning for hours reaches millions of degrees,
  // where single precision has no fraction of a degree left and every pass would round away
  // part of its turn.
  void setPreciseRotation(double degrees) {
    rotation_ = degrees;
    transform_dirty_ = true;
  }
  double getPreciseRotation() const { return rotation_; }
  void setScale(float s) {
    scale_ = s;
    transform_dirty_ = true;
  }
  float getScale() const { return scale_; }
  void setColor(Color3 c) { color_ = c; }
  Color3 getColor() const { return color_; }
  void setVisible(bool v) { visible_ = v; }
  bool isVisible() const { return visible_; }
  void setLocalZOrder(int z);
  int getLocalZOrder() const { return z_; }
  void setTag(int tag) { tag_ = tag; }
  int getTag() const { return tag_; }

  // --- geometry ----------------------------------------------------------------------------
  // Cached until the position, anchor, size, rotation or scale changes.
  const Transform& nodeToParentTransform() const;
  Transform nodeToWorldTransform() const;
  Transform worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
  Vec2 convertToWorldSpace(Vec2 node_point) const;
  Vec2 convertToNodeSpace(Vec2 world_point) const;
  // Axis-aligned box of the content rectangle in the parent's space, rotation and scale included.
  Rect getBoundingBox() const;

  // --- actions -----------------------------------------------------------------------------
  // Runs `action` on this node from the next action step on; its start values are read now.
  // A null action runs nothing. An action object runs on one node at a time: one that already
  // runs (here or on another node) is refused with one log line, and null is returned.
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  // The first running action with `tag`, or null.
  Action* getActionByTag(int tag) const;
  int getNumberOfRunningActions() const;

  // --- per-frame update --------------------------------------------------------------------
  // Once scheduled, `update(dt)` runs every frame after the actions, while the node's scene runs.
  void scheduleUpdate();
  void unscheduleUpdate();
  virtual void update(float dt) { (void)dt; }

  // --- input -------------------------------------------------------------------------------
  // Registers a listener with this node's scene-graph priority; it lives as long as the node.
  EventListener* addEventListener(std::unique_ptr<EventListener> listener);
  const std::vector<std::unique_ptr<EventListener>>& getEventListeners() const { return listeners_; }

  // --- running state -----------------------------------------------------------------------
  // A node runs while it belongs to a scene that the director shows (or is bringing in).
  bool isRunning() const { return running_; }
  virtual void onEnter();
  virtual void onExit();
  // Stops the actions and the update of this node and its whole subtree.
  void cleanup();

  // Nodes alive in the process, for leak checks.
  static long liveCount();

 protected:
  Node();
  ~Node() override;

 private:
  Node* parent_ = nullptr;
  std::vector<RefPtr<Node>> children_;
  std::vector<RefPtr<Node>> sorted_;
  bool sorted_dirty_ = true;

  Vec2 position_;
  Vec2 anchor_{0.5f, 0.5f};
  Size content_size_;
  double rotation_ = 0;  // degrees, as set
  float scale_ = 1;
  Color3 color_;
  bool visible_ = true;
  int z_ = 0;
  long arrival_ = 0;  // order of addition among siblings, for z ties
  int tag_ = kInvalidTag;
  bool running_ = false;
  mutable Transform transform_;
  mutable bool transform_dirty_ = true;

  std::vector<std::unique_ptr<EventListener>> listeners_;
};

}  // namespace engine
