#pragma once
// Delivers touches, keys and custom events to listeners.
//
// Order: fixed-priority listeners with priority < 0 (lowest first), then
// scene-graph listeners with the node drawn on top first (higher global z first,
// then later in drawing order first), then fixed priority > 0 (lowest first).
// Ties keep registration order. Scene-graph listeners get events only while their
// node is running and not paused; they are paused/resumed with the node and removed
// by its cleanup or destruction. Visibility is NOT checked: a listener under an
// invisible node still receives touches (widgets check it themselves).
//
// Adding or removing listeners from inside a handler is safe: a listener removed
// during a dispatch gets no further calls, one added during it waits for the next.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Event.h"
#include "engine/Types.h"

namespace engine {

class EventListener;
class CustomEventListener;
class TouchListener;
class Node;
class Touch;

class EventDispatcher {
public:
    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // The listener lives, pauses and dies with node. A listener can be registered once.
    void addNodeListener(EventListener* listener, Node* node);
    // priority must not be 0 (0 is the scene graph's place); 0 is taken as 1.
    void addFixedPriorityListener(EventListener* listener, int priority);
    // A fixed-priority (1) custom listener; returned for later removal.
    CustomEventListener* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(CustomEvent*)>& callback);
    void removeListener(EventListener* listener);
    void removeNodeListeners(Node* node);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllListeners();
    void pauseNodeListeners(Node* node);
    void resumeNodeListeners(Node* node);

    // Custom events carry nothing but their name.
    void dispatchCustomEvent(const std::string& eventName);

    // Input from a back end, in design points (y up).
    void handleTouchBegan(int id, const Vec2& point);
    void handleTouchMoved(int id, const Vec2& point);
    void handleTouchEnded(int id, const Vec2& point);
    void handleTouchCancelled(int id, const Vec2& point);
    // True when a listener stopped the key (otherwise the platform may act on it).
    bool handleKey(KeyCode key, bool pressed);
    // Cancels every touch in progress (e.g. when the scene is replaced or the app pauses).
    void cancelAllTouches();

    size_t getListenerCount() const;
    bool hasTouchInProgress() const { return !_touches.empty(); }

private:
    void dispatchEvent(Event* event);  // keyboard and custom events
    void addListener(EventListener* listener);
    void collect(int type, const std::string* customName, std::vector<EventListener*>& out);
    bool isDeliverable(const EventListener* l) const;
    void dispatchTouch(int code, int id, const Vec2& point);
    Touch* findTouch(int id);
    void compact();
    bool hasListenersFor(const Node* node) const;

    std::vector<EventListener*> _listeners;  // retained; nullptr slots after removal
    // How many registered listeners each node has. Every node entering, leaving or dying
    // asks for its listeners, and most have none: this answers without walking them all.
    std::vector<std::pair<const Node*, int>> _boundNodes;
    std::vector<Touch*> _touches;
    std::vector<Touch*> _deadTouches;  // finished during a dispatch, freed after it
    unsigned _nextOrder = 1;
    int _dispatching = 0;
    bool _needsCompact = false;
};

}  // namespace engine
