// Reference counting for everything the scene graph owns: nodes, actions, scenes.
// An object starts with one reference held by whoever made it; `autorelease` hands that
// reference to the pool, which drops it once per frame, after drawing. `RefPtr` is the small
// smart handle for code that keeps a lasting reference.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

  void retain() { ++refs_; }
  // Drops one reference; the object is deleted when none is left.
  void release();
  // Hands one reference to the autorelease pool, which releases it when it is next drained.
  Ref* autorelease();
  int referenceCount() const { return refs_; }

 protected:
  Ref() = default;
  virtual ~Ref() = default;

 private:
  int refs_ = 1;
};

// Holds the references given by `autorelease` until `drain`; the director drains it at the end
// of every frame, so an object made and never kept lives until then and no longer.
class AutoreleasePool {
 public:
  static AutoreleasePool& instance();
  void add(Ref* object) { objects_.push_back(object); }
  // Releases every object added so far, also those added by destructors run while draining.
  void drain();
  std::size_t size() const { return objects_.size(); }

 private:
  std::vector<Ref*> objects_;
};

// A lasting reference: retains on copy, releases on destruction.
template <typename T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(T* object) : p_(object) {  // NOLINT: implicit from a raw pointer on purpose
    if (p_) p_->retain();
  }
  RefPtr(const RefPtr& other) : RefPtr(other.p_) {}
  RefPtr(RefPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ~RefPtr() { reset(); }
  RefPtr& operator=(RefPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  void reset() {
    if (p_) std::exchange(p_, nullptr)->release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const T* other) const { return p_ == other; }
  bool operator!=(const T* other) const { return p_ != other; }

 private:
  T* p_ = nullptr;
};

}  // namespace engine
