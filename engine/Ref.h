#pragma once
// Intrusive reference counting. An object starts with one reference; autorelease() hands that reference to
// the deferred-release pool, which gives it up once per frame. Parents retain their children, the action
// manager retains the targets of running actions.
#include <utility>

namespace eng {

class Ref {
public:
    Ref();
    virtual ~Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    void release();
    Ref* autorelease();
    unsigned getReferenceCount() const { return m_refCount; }

    // How many Ref objects are alive in the process (tests check that trees are freed).
    static long liveObjectCount();

private:
    unsigned m_refCount = 1;
};

class AutoreleasePool {
public:
    static void add(Ref* object);
    // Releases every object added since the last drain (objects added while draining wait for the next one).
    static void drain();
};

// A retaining pointer for C++ owners of engine objects.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : m_p(p) {
        if (m_p) m_p->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.m_p) {}
    RefPtr(RefPtr&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    ~RefPtr() {
        if (m_p) m_p->release();
    }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(m_p, o.m_p);
        return *this;
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void reset() { *this = RefPtr(); }

private:
    T* m_p = nullptr;
};

} // namespace eng
