/*
 * Creates the listeners that EventDispatcher calls, passing each new object with its init function
 * to autoreleaseIfInit. The handlers are plain function members, filled in by the caller except
 * where createClaimingAll() sets one.
 */
#include "engine/EventListener.h"

namespace engine {

TouchListener* TouchListener::create() {
    return autoreleaseIfInit(new (std::nothrow) TouchListener(), &TouchListener::init);
}

TouchListener* TouchListener::createClaimingAll() {
    TouchListener* listener = create();
    if (!listener) return nullptr;
    listener->setSwallowTouches(true);
    // The dispatcher passes over a touch listener without a began handler, so this one is needed
    // for claiming and swallowing.
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    return listener;
}

KeyListener* KeyListener::create() {
    return autoreleaseIfInit(new (std::nothrow) KeyListener(), &KeyListener::init);
}

CustomEventListener* CustomEventListener::create(const std::string& eventName,
                                                 const std::function<void(CustomEvent*)>& callback) {
    return autoreleaseIfInit(new (std::nothrow) CustomEventListener(), &CustomEventListener::init, eventName, callback);
}

bool CustomEventListener::init(const std::string& eventName, const std::function<void(CustomEvent*)>& callback) {
    _name = eventName;
    _callback = callback;
    return true;
}

}  // namespace engine
