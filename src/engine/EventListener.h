#pragma once
// Listeners: plain objects holding handler functions, registered with the
// EventDispatcher (which retains them). Set the handlers before registering.

#include <functional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Ref.h"

namespace engine {

class Node;
class Touch;

class EventListener : public Ref {
public:
    enum class Type { TOUCH, KEY, CUSTOM };

    Type getType() const { return _type; }
    // A disabled listener is skipped (it keeps its registration).
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    // Registered with the dispatcher and not removed since.
    bool isRegistered() const { return _registered; }
    // The node of a scene-graph listener, nullptr for fixed priority.
    Node* getAssociatedNode() const { return _node; }
    int getFixedPriority() const { return _fixedPriority; }

protected:
    explicit EventListener(Type type) : _type(type) {}
    // Set-up of the listeners that need none.
    bool init() { return true; }

private:
    friend class EventDispatcher;
    Type _type;
    bool _enabled = true;
    bool _registered = false;
    bool _paused = false;
    Node* _node = nullptr;
    int _fixedPriority = 0;
    unsigned _order = 0;  // registration order, the last tie breaker
};

// Touches one at a time. Returning true from onTouchBegan claims the touch: its
// moved/ended/cancelled events then go to this listener (and other claimers) only.
// With swallowing on, a claimed touch is not offered to the listeners below.
class TouchListener : public EventListener {
public:
    static TouchListener* create();
    // Swallowing, and claiming every touch that reaches it: what lies beneath gets none.
    // The later phases' handlers are the caller's to add.
    static TouchListener* createClaimingAll();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { _swallow = swallow; }

private:
    friend class EventDispatcher;
    TouchListener() : EventListener(Type::TOUCH) {}
    bool _swallow = false;
    std::vector<int> _claimed;  // ids of the touches this listener holds
};

class KeyListener : public EventListener {
public:
    static KeyListener* create();

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    KeyListener() : EventListener(Type::KEY) {}
};

class CustomEventListener : public EventListener {
public:
    static CustomEventListener* create(const std::string& eventName,
                                       const std::function<void(CustomEvent*)>& callback);
    const std::string& getEventName() const { return _name; }

private:
    friend class EventDispatcher;
    CustomEventListener() : EventListener(Type::CUSTOM) {}
    bool init(const std::string& eventName, const std::function<void(CustomEvent*)>& callback);
    std::string _name;
    std::function<void(CustomEvent*)> _callback;
};

}  // namespace engine
