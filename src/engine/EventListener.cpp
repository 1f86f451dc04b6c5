#include "engine/EventListener.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return autoreleaseIfInit(new (std::nothrow) EventListenerTouchOneByOne(), &EventListenerTouchOneByOne::init);
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return autoreleaseIfInit(new (std::nothrow) EventListenerKeyboard(), &EventListenerKeyboard::init);
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
    return autoreleaseIfInit(new (std::nothrow) EventListenerCustom(), &EventListenerCustom::init, eventName, callback);
}

bool EventListenerCustom::init(const std::string& eventName, const std::function<void(EventCustom*)>& callback) {
    _name = eventName;
    _callback = callback;
    return true;
}

}  // namespace engine
