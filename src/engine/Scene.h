#pragma once
// The root of a running tree. Its content size is the frame loop's visible size at
// creation; its bottom-left corner sits at the origin.

#include "engine/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create() { return autoreleaseIfInit(new (std::nothrow) Scene(), &Scene::init); }
    bool init() override;

protected:
    Scene() = default;
};

}  // namespace engine
