#pragma once
// Intrusive reference counting for engine objects. A new object starts with one
// reference owned by its creator; `create` functions hand that reference to the
// autorelease pool (through autoreleaseIfInit below), which drops it at the end of
// the current frame.

#include <new>
#include <type_traits>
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

// The one way engine objects come to life. A class's static `create` allocates the
// object itself (constructors are not public) and hands it here with its set-up, a
// member function returning bool, and the set-up's arguments:
//
//   Label* Label::create() { return autoreleaseIfInit(new (std::nothrow) Label(), &Label::init); }
//
// The set-up succeeded: the object comes back autoreleased. It failed, or the object is
// null (allocation failed): the object is released, which destroys it, and the result
// is nullptr.
template <class T, class Owner, class... Params, class... Args>
T* autoreleaseIfInit(T* object, bool (Owner::*setUp)(Params...), Args&&... args) {
    static_assert(std::is_base_of<Owner, T>::value, "the set-up must be a member of the object");
    if (object && (object->*setUp)(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    if (object) object->release();
    return nullptr;
}

}  // namespace engine
