// Nodes: the tree, transforms, and the hand-off of actions and updates to the director.
#include "engine/core/node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/action.h"
#include "engine/director/director.h"
#include "engine/input/event.h"

namespace engine {

namespace {
// Maintains the scene graph. Children are held by counted references while the parent link is a
// raw pointer, so each path that detaches a child also clears that link. Changes only mark the
// cached transform or the sorted child list as stale, and the next query rebuilds it. Entering,
// leaving and clean-up walk down the subtree, and a removed child gets onExit, then the optional
// clean-up, before it loses its parent. Actions and updates are kept by the director's managers,
// which are called with the node as target.
long g_live_nodes = 0;
// Shared by all nodes and only ever increased, so a child added again gets a higher number and
// moves above its siblings of equal z-order.
long g_arrival = 0;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

Node::Node() { ++g_live_nodes; }

Node::~Node() {
  Director& d = Director::instance();
  d.getActionManager().forgetTarget(this);
  d.getScheduler().unscheduleUpdate(this);
  // A child retained elsewhere outlives this node, so its raw back pointer must be cleared before
  // the list drops its references.
  for (auto& child : children_) child->parent_ = nullptr;
  --g_live_nodes;
}

long Node::liveCount() { return g_live_nodes; }

Node* Node::create() {
  auto* node = new Node();
  if (!node->init()) {
    // The new object still has its one starting reference, so this release deletes it.
    node->release();
    return nullptr;
  }
  node->autorelease();
  return node;
}

// --- tree ---------------------------------------------------------------------------------

void Node::addChild(Node* child, int z) { addChild(child, z, child ? child->tag_ : kInvalidTag); }

void Node::addChild(Node* child, int z, int tag) {
  if (!child) return;
  RefPtr<Node> hold(child);  // its old parent may hold the only other reference
  // No clean-up here: a child that moves between parents keeps its actions and its scheduled
  // update.
  if (child->parent_) child->removeFromParent(false);
  child->parent_ = this;
  child->z_ = z;
  child->tag_ = tag;
  child->arrival_ = ++g_arrival;
  children_.emplace_back(child);
  sorted_dirty_ = true;
  // Comes last so that onEnter finds parent, z-order and tag in place. Under a parent that is not
  // running, the child enters later, through the parent's own onEnter.
  if (running_) child->onEnter();
}

void Node::removeChild(Node* child, bool cleanup_child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [child](const RefPtr<Node>& c) { return c.get() == child; });
  if (it == children_.end()) return;
  RefPtr<Node> hold = *it;  // finish with it before the last reference may go
  if (child->running_) child->onExit();
  if (cleanup_child) child->cleanup();
  child->parent_ = nullptr;
  children_.erase(it);
  // The draw-order cache holds references too: a stale one would keep the child alive.
  sorted_.clear();
  sorted_dirty_ = true;
}

void Node::removeFromParent(bool cleanup_self) {
  if (parent_) parent_->removeChild(this, cleanup_self);
}

void Node::removeAllChildren(bool cleanup_children) {
  std::vector<RefPtr<Node>> old;
  // Emptying the list first means that a child added by one of the callbacks below lands in the
  // new list and is not removed with the old ones.
  old.swap(children_);
  sorted_.clear();
  sorted_dirty_ = true;
  for (auto& child : old) {
    if (child->running_) child->onExit();
    if (cleanup_children) child->cleanup();
    child->parent_ = nullptr;
  }
}

// Sorts a copy, so children_ keeps the order of addition. Children added with z 0, 1, 0 come out
// as first, third, second. The result refers to the cache itself, which removals clear, so a
// caller must not remove children while walking it.
const std::vector<RefPtr<Node>>& Node::sortedChildren() {
  if (sorted_dirty_) {
    sorted_ = children_;
    std::stable_sort(sorted_.begin(), sorted_.end(), [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
      return a->z_ != b->z_ ? a->z_ < b->z_ : a->arrival_ < b->arrival_;
    });
    sorted_dirty_ = false;
  }
  return sorted_;
}

Node* Node::getChildByTag(int tag) const {
  for (const auto& child : children_)
    if (child->tag_ == tag) return child.get();
  return nullptr;
}

void Node::setLocalZOrder(int z) {
  z_ = z;
  if (parent_) parent_->sorted_dirty_ = true;
}

// --- geometry -----------------------------------------------------------------------------

const Transform& Node::nodeToParentTransform() const {
  if (!transform_dirty_) return transform_;
  transform_dirty_ = false;
  // parent point = position + R(rotation) * scale * (node point - anchor point)
  const double rad = rotation_ * kPi / 180.0;
  // Example: size 100x50, centre anchor, position (200, 100), rotation 90, scale 2 gives c = 0, s
  // = 2 (up to rounding), ax = 50, ay = 25, so tx = 200 - 50 = 150 and ty = 100 + 100 = 200. The
  // anchor point (50, 25) then maps back to (200, 100).
  const double c = std::cos(rad) * scale_, s = std::sin(rad) * scale_;
  const double ax = static_cast<double>(anchor_.x) * content_size_.width;
  const double ay = static_cast<double>(anchor_.y) * content_size_.height;
  // Clockwise in a y-up space: x' = x cos + y sin, y' = -x sin + y cos.
  Transform t;
  t.a = c;
  t.b = -s;
  t.c = s;
  t.d = c;
  t.tx = position_.x - (c * ax + s * ay);
  t.ty = position_.y - (-s * ax + c * ay);
  transform_ = t;
  return transform_;
}

Transform Node::nodeToWorldTransform() const {
  Transform t = nodeToParentTransform();
  // operator* applies its right operand first, so each ancestor goes on the left. The root's own
  // transform is included.
  for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
  return t;
}

Vec2 Node::convertToWorldSpace(Vec2 p) const { return nodeToWorldTransform().apply(p); }

// Needs a non-zero scale on this node and its ancestors, because the inverse divides by the
// determinant.
Vec2 Node::convertToNodeSpace(Vec2 p) const { return worldToNodeTransform().apply(p); }

Rect Node::getBoundingBox() const {
  const Transform& t = nodeToParentTransform();
  const double w = content_size_.width, h = content_size_.height;
  // The four mapped corners, in the order (0, 0), (w, 0), (0, h), (w, h). Rotation can make any of
  // them the extreme one, so the box takes the minimum and maximum of all four.
  const double xs[4] = {t.tx, t.a * w + t.tx, t.c * h + t.tx, t.a * w + t.c * h + t.tx};
  const double ys[4] = {t.ty, t.b * w + t.ty, t.d * h + t.ty, t.b * w + t.d * h + t.ty};
  const double minx = *std::min_element(xs, xs + 4), maxx = *std::max_element(xs, xs + 4);
  const double miny = *std::min_element(ys, ys + 4), maxy = *std::max_element(ys, ys + 4);
  return Rect(static_cast<float>(minx), static_cast<float>(miny), static_cast<float>(maxx - minx),
              static_cast<float>(maxy - miny));
}

// --- actions ------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
  if (!action) return nullptr;
  return Director::instance().getActionManager().addAction(action, this) ? action : nullptr;
}

void Node::stopAllActions() { Director::instance().getActionManager().removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) { Director::instance().getActionManager().removeAction(action); }

void Node::stopActionByTag(int tag) {
  Director::instance().getActionManager().removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
  return Director::instance().getActionManager().getActionByTag(tag, this);
}

int Node::getNumberOfRunningActions() const {
  return Director::instance().getActionManager().getNumberOfRunningActionsInTarget(this);
}

// --- update -------------------------------------------------------------------------------

void Node::scheduleUpdate() { Director::instance().getScheduler().scheduleUpdate(this); }

void Node::unscheduleUpdate() { Director::instance().getScheduler().unscheduleUpdate(this); }

// --- input --------------------------------------------------------------------------------

EventListener* Node::addEventListener(std::unique_ptr<EventListener> listener) {
  // The list owns the listener through a pointer, so the address returned stays valid when the
  // vector grows.
  listeners_.push_back(std::move(listener));
  return listeners_.back().get();
}

// --- running state ------------------------------------------------------------------------

void Node::onEnter() {
  // Set before the walk, so a child added to this node by a callback enters through addChild; it
  // is not in the copy and does not enter twice.
  running_ = true;
  // Copy: a child's onEnter may add or remove siblings.
  const std::vector<RefPtr<Node>> children = children_;
  for (const auto& child : children) child->onEnter();
}

void Node::onExit() {
  // Cleared first, so a child added during the walk is not entered.
  running_ = false;
  const std::vector<RefPtr<Node>> children = children_;
  for (const auto& child : children) child->onExit();
}

void Node::cleanup() {
  stopAllActions();
  unscheduleUpdate();
  const std::vector<RefPtr<Node>> children = children_;
  for (const auto& child : children) child->cleanup();
}

}  // namespace engine
