#pragma once
// Intrusive reference counting for engine objects. A new object starts with one
// reference owned by its creator; `create` functions hand that reference to the
// autorelease pool, which drops it at the end of the current frame.

#include <new>
#include <utility>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++_referenceCount; }
    // Deletes the object when the last reference goes.
    void release();
    // Hands one reference to the current autorelease pool; returns this.
    Ref* autorelease();
    unsigned getReferenceCount() const { return _referenceCount; }

protected:
    Ref() = default;

private:
    unsigned _referenceCount = 1;
};

// Owning smart pointer over Ref objects: retains on copy/assign, releases on drop.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : _p(p) { if (_p) _p->retain(); }  // NOLINT: implicit on purpose
    RefPtr(const RefPtr& o) : RefPtr(o._p) {}
    RefPtr(RefPtr&& o) noexcept : _p(o._p) { o._p = nullptr; }
    ~RefPtr() { if (_p) _p->release(); }
    RefPtr& operator=(const RefPtr& o) { reset(o._p); return *this; }
    RefPtr& operator=(RefPtr&& o) noexcept { std::swap(_p, o._p); return *this; }
    RefPtr& operator=(T* p) { reset(p); return *this; }

    void reset(T* p = nullptr) {
        if (p) p->retain();
        T* old = _p;
        _p = p;
        if (old) old->release();
    }
    T* get() const { return _p; }
    T* operator->() const { return _p; }
    T& operator*() const { return *_p; }
    explicit operator bool() const { return _p != nullptr; }
    bool operator==(const T* p) const { return _p == p; }
    bool operator!=(const T* p) const { return _p != p; }

private:
    T* _p = nullptr;
};

// The create pattern: allocate, init(args...) -> true: autoreleased object, false: nullptr.
// T::init must be reachable from here (public, or befriend engine::createAutoreleased).
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    T* p = new (std::nothrow) T();
    if (p && p->init(std::forward<Args>(args)...)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

}  // namespace engine

// Declares `static T* create()` for a class whose no-argument init() returns bool.
#define ENGINE_CREATE_FUNC(T)                          \
    static T* create() {                               \
        T* p = new (std::nothrow) T();                 \
        if (p && p->init()) {                          \
            p->autorelease();                          \
            return p;                                  \
        }                                              \
        delete p;                                      \
        return nullptr;                                \
    }
