/*
 * Counts references and live objects, deleting an object when its last reference goes, and holds
 * autoreleased objects in one shared pool until drain.
 */
#include "engine/Ref.h"

#include <cassert>
#include <vector>

namespace eng {

namespace {
long g_liveObjects = 0;
std::vector<Ref*>& pool() {
    static std::vector<Ref*> objects;
    return objects;
}
} // namespace

Ref::Ref() { ++g_liveObjects; }

Ref::~Ref() { --g_liveObjects; }

void Ref::retain() { ++m_refCount; }

void Ref::release() {
    assert(m_refCount > 0);
    if (--m_refCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

long Ref::liveObjectCount() { return g_liveObjects; }

void AutoreleasePool::add(Ref* object) { pool().push_back(object); }

void AutoreleasePool::drain() {
    std::vector<Ref*> batch;
    // Swapping first leaves the pool free to grow while destructors run during the loop.
    batch.swap(pool());
    for (Ref* object : batch) object->release();
}

} // namespace eng
