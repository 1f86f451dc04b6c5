#pragma once
// Events handed to listeners. They live only for the dispatch: keep no pointer.

#include <string>

namespace engine {

class Node;

enum class KeyCode {
    NONE,
    BACK,  // Android back; the desktop front end maps Escape to it
    MENU,
    ESCAPE,
    ENTER,
    SPACE,
    LEFT_ARROW,
    RIGHT_ARROW,
    UP_ARROW,
    DOWN_ARROW,
    OTHER,
};

class Event {
public:
    enum class Type { TOUCH, KEY, CUSTOM };
    explicit Event(Type type) : _type(type) {}
    virtual ~Event() = default;

    Type getType() const { return _type; }
    // Listeners after the current one do not receive this event.
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }
    // The node of the listener being called (nullptr for fixed-priority listeners).
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* node) { _currentTarget = node; }

private:
    Type _type;
    bool _stopped = false;
    Node* _currentTarget = nullptr;
};

class TouchEvent : public Event {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
    explicit TouchEvent(EventCode code) : Event(Type::TOUCH), _code(code) {}
    EventCode getEventCode() const { return _code; }

private:
    EventCode _code;
};

class KeyEvent : public Event {
public:
    KeyEvent(KeyCode key, bool pressed) : Event(Type::KEY), _key(key), _pressed(pressed) {}
    KeyCode getKeyCode() const { return _key; }
    bool isPressed() const { return _pressed; }

private:
    KeyCode _key;
    bool _pressed;
};

class CustomEvent : public Event {
public:
    explicit CustomEvent(const std::string& name) : Event(Type::CUSTOM), _name(name) {}
    const std::string& getEventName() const { return _name; }

private:
    std::string _name;
};

}  // namespace engine
