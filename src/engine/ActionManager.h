#pragma once
// Runs the actions of every node; see Action.h for the timing contract.
// Targets are retained while they have actions. Running, stopping or removing
// actions and nodes from inside an action's step (callbacks) is safe: removals
// take effect at once for the action's caller and memory is reclaimed after the
// walk. Steady frames (nothing added or finished) allocate nothing, and neither does
// starting or finishing actions once the manager has held as many targets before.

#include <cstddef>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on target (it first advances in the next update).
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsOf(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getRunningActionCount(const Node* target) const;
    // The same, leaving out actions that never end by themselves (RepeatForever).
    size_t getFiniteActionCount(const Node* target) const;

    void pauseTarget(Node* target);
    // Resumed during an update, the target's actions first advance in the next one, as
    // actions added then do: when it joins the running scene never depends on where its
    // actions stand in the walk.
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // True when some unpaused target has an action.
    bool hasRunningActions() const;

    void update(float dt);

    // Room for `targets` targets with actions at once, each with a few actions, so that a
    // process's first busy frames allocate no more than later ones.
    void reserve(size_t targets);

private:
    struct Element {
        Node* target = nullptr;
        std::vector<Action*> actions;  // nullptr slots are removed after the walk
        bool paused = false;
        bool dirty = false;
    };
    Element* elementFor(const Node* target) const;
    void compact();

    std::vector<Element*> _elements;
    // Elements of targets whose actions all ended, kept with their capacity for reuse.
    std::vector<Element*> _spare;
    std::vector<Node*> _released;  // compact()'s scratch
    bool _inUpdate = false;
    bool _needsCompact = false;
    unsigned long long _serial = 0;
};

}  // namespace engine
