#pragma once
// The scene-graph node. Coordinates are design points with y up; rotation is in
// degrees clockwise; the anchor point is a fraction of the content size (default
// (0,0) for a plain node) and is the point that `position` places and the centre
// of rotation and scale.
//
// Ownership: a parent retains its children; removing a child releases it.
// Children are kept sorted by local z; ties keep the order in which they were
// added (or last re-ordered). Global z (default 0) overrides tree order for drawing
// and for touch priority: commands and listeners sort by global z, then tree order.
//
// Opacity and colour cascade to children by default (a node's displayed opacity is
// its own times its parent's displayed opacity / 255, the same per colour channel),
// so fading a window or tinting a tile takes its whole subtree along.
//
// Safety: adding or removing nodes (itself, siblings, parents) from an action
// callback, a scheduled function or an event handler is allowed at any time; the
// walks of the engine keep what they are using alive until they are done with it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Action;
class Renderer;
class Scene;
class Touch;
class ActionManager;
class EventDispatcher;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create() { return autoreleaseIfInit(new (std::nothrow) Node(), &Node::init); }
    ~Node() override;
    virtual bool init() { return true; }

    // ---- tree ----
    // Adding a node that already has a parent, or nullptr, does nothing.
    // A child added to a running parent gets onEnter and onEntryFinished.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // cleanup: stop the child's actions, schedules and listeners (recursively).
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    void removeFromParent(bool cleanup = true);

    // Room for n children in all, so that adding up to that many allocates nothing.
    void reserveChildren(size_t n) { _children.reserve(n); }
    const std::vector<Node*>& getChildren() const { return _children; }
    size_t getChildCount() const { return _children.size(); }
    Node* getChildByName(const std::string& name) const;
    Node* getParent() const { return _parent; }

    // A new z re-sorts the node among its siblings, after the others of that z
    // (setting the z it already has changes nothing).
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return _localZOrder; }
    virtual void setGlobalZOrder(float z);
    float getGlobalZOrder() const { return _globalZOrder; }

    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }

    // ---- geometry ----
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const;
    void setPositionX(float x) { setPosition(Vec2(x, getPosition().y)); }
    float getPositionX() const { return getPosition().x; }
    float getPositionY() const { return getPosition().y; }
    // Position as a fraction of the parent's content size, kept while the parent resizes.
    void setNormalizedPosition(const Vec2& fraction);
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return _contentSize; }
    // Scenes and layers place their bottom-left corner at `position` whatever the anchor
    // (they still scale and rotate around the anchor).
    void setIgnoreAnchorPointForPosition(bool ignore);

    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    // getScale() is scaleX; meaningful when both are equal.
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    virtual void setRotation(float degreesClockwise);
    float getRotation() const { return _rotation; }

    virtual void setVisible(bool visible);
    bool isVisible() const { return _visible; }

    // ---- colour ----
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return _opacity; }
    // Own opacity times the cascading ancestors' (see top of file).
    uint8_t getDisplayedOpacity() const;
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return _color; }
    Color3B getDisplayedColor() const;
    // Both default to true: this node passes its displayed opacity/colour to its children.
    void setCascadeOpacityEnabled(bool enabled);
    void setCascadeColorEnabled(bool enabled);

    // ---- transforms ----
    // Node space -> parent space: translate(position) * rotate * scale * translate(-anchor).
    const AffineTransform& getNodeToParentTransform() const;
    // Up to the root of the tree this node is in (the scene when it is in one).
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The content rectangle through getNodeToParentTransform, as an axis-aligned box.
    Rect getBoundingBox() const;

    // ---- lifecycle ----
    bool isRunning() const { return _running; }
    // Overrides must call the base version. onEnter enters the children first, then
    // marks this node running and resumes its actions, schedules and listeners;
    // onExit pauses this node first, then exits the children.
    virtual void onEnter();
    virtual void onEntryFinished();
    virtual void onExitStarted();
    virtual void onExit();
    // Stops actions, unschedules everything and removes the node's listeners, recursively.
    virtual void cleanup();

    // ---- actions ----
    // Returns the action; it starts advancing with the next step (see ActionManager.h).
    // A node that is not running keeps its actions paused until onEnter.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    // Actions still to finish (a finished action is gone after the step that ended it).
    size_t getRunningActionCount() const;

    // ---- schedules ----
    // Calls fn every `interval` seconds of game time (0 = every step, with that step's dt).
    // A key already in use for this node is replaced.
    void schedule(const std::function<void(float)>& fn, float interval, const std::string& key);
    void schedule(const std::function<void(float)>& fn, const std::string& key) { schedule(fn, 0.f, key); }
    // Calls fn once, `delay` seconds from now.
    void scheduleOnce(const std::function<void(float)>& fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Calls the virtual update(dt) every step under the key "update".
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) { (void)dt; }

    // Pauses/resumes this node's actions, schedules and listeners (not its children's).
    virtual void pause();
    virtual void resume();

    // ---- drawing ----
    // Draws this node and its subtree; skipped entirely when invisible. Children with
    // negative local z are visited before the node's own draw, the rest after.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform,
                       uint8_t parentOpacity, const Color3B& parentColor);
    // The node's own commands; `transform` is node space -> world. A plain node draws nothing.
    virtual void draw(Renderer& renderer, const AffineTransform& transform, uint8_t displayedOpacity,
                      const Color3B& displayedColor);

protected:
    Node();
    // Called when a property that changes the picture is set: the next frame is drawn
    // when the node is shown (running, it and every ancestor visible).
    void markDirty();
    // Sets a field that changes what is drawn, marking the frame only on a real change.
    template <class T>
    void setShown(T& field, const T& value) {
        if (field == value) return;
        field = value;
        markDirty();
    }
    void markTransformDirty();
    bool isShown() const;

private:
    friend class ActionManager;
    friend class EventDispatcher;
    void insertChild(Node* child, int localZOrder);
    void detachChild(size_t index, bool cleanup);
    void assignVisitOrder(uint32_t& counter);

    // Fields the draw walk reads come first, so a node costs it few cache lines.
    bool _visible = true;
    bool _cascadeOpacity = true;
    bool _cascadeColor = true;
    bool _running = false;
    uint8_t _opacity = 255;
    Color3B _color = Color3B::WHITE;
    int _localZOrder = 0;
    float _globalZOrder = 0.f;
    mutable bool _transformDirty = true;
    bool _usingNormalizedPosition = false;
    bool _ignoreAnchorForPosition = false;
    std::vector<Node*> _children;
    mutable AffineTransform _transform;
    Node* _parent = nullptr;

    Vec2 _position;
    Vec2 _anchorPoint;
    Size _contentSize;
    float _scaleX = 1.f;
    float _scaleY = 1.f;
    float _rotation = 0.f;
    Vec2 _normalizedPosition;
    mutable Vec2 _normalizedResult;

    int _tag = INVALID_TAG;
    std::string _name;

    void* _actionElement = nullptr;  // owned by the ActionManager
    uint32_t _visitOrder = 0;        // set by the event dispatcher before sorting listeners
};

}  // namespace engine
