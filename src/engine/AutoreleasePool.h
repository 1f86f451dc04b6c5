#pragma once
// The pool behind Ref::autorelease(). The frame loop drains it at the end of every
// step; game code never touches it (tests and tools may drain it by hand).

#include <cstddef>
#include <vector>

namespace engine {

class Ref;

class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();

    void addObject(Ref* object);
    // Releases every pooled reference, including ones autoreleased while draining.
    void drain();
    bool contains(const Ref* object) const;
    size_t size() const { return _objects.size(); }
    // Room for n objects pooled in one frame, so that pooling up to that many allocates nothing.
    void reserve(size_t n) {
        _objects.reserve(n);
        _draining.reserve(n);
    }

private:
    AutoreleasePool() = default;
    std::vector<Ref*> _objects;
    std::vector<Ref*> _draining;
};

}  // namespace engine
