#pragma once
// Small nodes that report what happens to them.

#include <string>
#include <vector>

#include "engine/Layer.h"
#include "engine/Node.h"

// Appends "name:event" to a shared log for each lifecycle call and its destruction.
class LogNode : public engine::Node {
public:
    static LogNode* create(const std::string& name, std::vector<std::string>* log) {
        return engine::autoreleaseIfInit(new (std::nothrow) LogNode(), &LogNode::initWithLog, name, log);
    }
    ~LogNode() override {
        if (_log) _log->push_back(getName() + ":dtor");
    }
    void onEnter() override {
        Node::onEnter();
        _log->push_back(getName() + ":enter");
    }
    void onEntryFinished() override {
        Node::onEntryFinished();
        _log->push_back(getName() + ":enterDone");
    }
    void onExitStarted() override {
        Node::onExitStarted();
        _log->push_back(getName() + ":exitStart");
    }
    void onExit() override {
        Node::onExit();
        _log->push_back(getName() + ":exit");
    }
    void cleanup() override {
        Node::cleanup();
        _log->push_back(getName() + ":cleanup");
    }

private:
    LogNode() = default;
    bool initWithLog(const std::string& name, std::vector<std::string>* log) {
        setName(name);
        _log = log;
        return Node::init();
    }

    std::vector<std::string>* _log = nullptr;
};

// A 10 x 10 quad whose red channel identifies it in the drawn commands.
inline engine::ColorLayer* markQuad(uint8_t id) {
    return engine::ColorLayer::create(engine::Color4B(id, 0, 0, 255), 10.f, 10.f);
}
