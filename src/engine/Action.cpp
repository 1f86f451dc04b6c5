/*
 * Marks an action as running on a node; stop() leaves _originalTarget set.
 */
#include "engine/Action.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    _target = target;
    _originalTarget = target;
    _running = true;
}

void Action::stop() {
    _target = nullptr;
    _running = false;
}

}  // namespace engine
