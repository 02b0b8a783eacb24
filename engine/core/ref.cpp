// Reference counting and the autorelease pool.
#include "engine/core/ref.h"

#include <cassert>

namespace engine {

void Ref::release() {
  assert(refs_ > 0 && "release() on an object with no reference left: a retain is missing");
  if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
  AutoreleasePool::instance().add(this);
  return this;
}

AutoreleasePool& AutoreleasePool::instance() {
  static AutoreleasePool pool;
  return pool;
}

void AutoreleasePool::drain() {
  // Releasing can run destructors that autorelease again; take batches until none is left.
  while (!objects_.empty()) {
    std::vector<Ref*> batch;
    batch.swap(objects_);
    for (Ref* object : batch) object->release();
  }
}

}  // namespace engine
