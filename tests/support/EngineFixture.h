#pragma once
// Base fixture for every test that runs the engine: a clean frame loop on the
// headless back end, a 1080 x 1920 frame and a 768 x 1366 design resolution.
// Time moves only through step()/advance(); touches use design points (y up).

#include <gtest/gtest.h>

#include "engine/Event.h"
#include "engine/FrameLoop.h"
#include "engine/HeadlessBackend.h"
#include "engine/Types.h"

namespace engine {
class Scene;
}

class EngineFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.f / 60.f;

    void SetUp() override;
    void TearDown() override;

    engine::FrameLoop* frameLoop() const { return engine::FrameLoop::getInstance(); }
    engine::HeadlessBackend* backend() const { return frameLoop()->getHeadlessBackend(); }

    // Runs (or replaces with) the scene; returns it.
    engine::Scene* runScene(engine::Scene* scene);
    // n frames of 1/60 s.
    void step(int frames = 1);
    // Whole frames of 1/60 s covering `seconds` (at least one), then nothing more.
    void advance(float seconds);

    void touchDown(float x, float y, int id = 0);
    void touchMove(float x, float y, int id = 0);
    void touchUp(float x, float y, int id = 0);
    void touchCancel(float x, float y, int id = 0);
    // Down and up at one point, with a frame between them.
    void tap(float x, float y, int id = 0);
    // Press and release.
    void key(engine::KeyCode code);
};
