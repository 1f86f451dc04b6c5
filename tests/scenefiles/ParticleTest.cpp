// Particle systems: loading, the count over stepped time, drawing in one batch,
// determinism, the redraw flag, auto-removal and damaged files.

#include <gtest/gtest.h>

#include <string>

#include "SceneFilesSupport.h"
#include "engine/ParticleSystem.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

// 60 per second for 0.5 s, each living 0.25 s (15 steps of 1/60 s).
std::string emitter(const std::string& extra = "", const std::string& max = "<integer>100</integer>") {
    // `max` is a complete element so that a test can change its type as well as its value. `extra`
    // comes last in the dictionary, and tests rely on a key repeated there overriding the earlier
    // one. With `finishSize` at -1 the particles keep their start size of 8.
    return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
           "<key>maxParticles</key>" + max +
           "<key>duration</key><real>0.5</real><key>emissionRate</key><real>60</real>"
           "<key>lifespan</key><real>0.25</real><key>speed</key><real>120</real><key>angleVariance</key><real>180</real>"
           "<key>startSize</key><real>8</real><key>finishSize</key><real>-1</real>"
           "<key>startColor</key><string>1,0.5,0,1</string>"
           "<key>textureFrame</key><string>red.png</string>" + extra + "</dict></plist>";
}

}  // namespace

class ParticleTest : public SceneFilesFixture {
protected:
    ParticleSystem* start(const std::string& text, bool autoRemove) {
        writeFile("p.plist", text);
        ParticleSystem* ps = ParticleSystem::createWithFile("p.plist");
        // A fatal ASSERT needs a function returning void, so this one records the failure and
        // hands back nullptr, which callers must check before going on.
        EXPECT_NE(ps, nullptr);
        if (!ps) return nullptr;
        ps->setAutoRemoveOnFinish(autoRemove);
        ps->setPosition(300.f, 400.f);
        scene = runScene(Scene::create());
        scene->addChild(ps);
        return ps;
    }
    // Kept so that tests can count the scene's children after the particle system has removed
    // itself.
    Scene* scene = nullptr;
};

TEST_F(ParticleTest, CountFollowsRateLifespanAndDurationThenTheSystemRemovesItself) {
    ParticleSystem* ps = start(emitter(), true);
    ASSERT_NE(ps, nullptr);
    // 0.5 s is 30 steps of emission. The particle born at step 30 is still alive at step 43 and
    // gone at step 44, so the loop covers the system's whole life.
    for (int k = 1; k <= 44; ++k) {
        const unsigned long long drawn = frameLoop()->getFramesDrawn();
        step(1);
        // At step 44 the last particle dies and the system leaves the scene, possibly being freed,
        // so `ps` must not be touched any more.
        if (k == 44) break;
        // One born per step up to step 30; each lives 14 steps after the one of its birth.
        const int born = std::min(k, 30);
        // At step 14 all 14 are alive; at step 20, 20 - 6 = 14 remain; at step 40 emission has
        // stopped and 30 - 26 = 4 are left.
        const int died = std::max(0, k - 14);
        ASSERT_EQ(ps->getParticleCount(), born - died) << "step " << k;
        // The system turns inactive on the step of its last birth, while 14 particles are still
        // flying. Being inactive therefore does not mean being empty.
        ASSERT_EQ(ps->isActive(), k < 30) << "step " << k;
        // Every step of a live system changes the picture.
        EXPECT_EQ(frameLoop()->getFramesDrawn(), drawn + 1) << "step " << k;
    }
    EXPECT_EQ(scene->getChildCount(), 0u);
}

TEST_F(ParticleTest, WithoutAutoRemovalItStaysIdleAndCanBeRestarted) {
    ParticleSystem* ps = start(emitter(), false);
    ASSERT_NE(ps, nullptr);
    // 60 steps are well past the 44 after which no particle is left.
    advance(1.f);
    EXPECT_EQ(ps->getParticleCount(), 0);
    EXPECT_EQ(ps->getParent(), scene);
    step(1);
    // An idle system that stays in the scene must not keep asking for frames.
    EXPECT_FALSE(frameLoop()->needsRedraw());

    ps->restart();
    EXPECT_TRUE(ps->isActive());
    step(5);
    EXPECT_EQ(ps->getParticleCount(), 5);
    // Stopping only ends the births: the five living particles stay, and the next step adds none.
    ps->stopEmitting();
    step(1);
    EXPECT_EQ(ps->getParticleCount(), 5);
    EXPECT_FALSE(ps->isActive());
}

TEST_F(ParticleTest, EveryLiveParticleIsOneQuadOfOneBatch) {
    // The finish colour equals the start colour, so green stays at 0.5 * 255, rounded to 128,
    // whatever the age of a particle.
    ParticleSystem* ps = start(emitter("<key>blendAdditive</key><true/><key>finishColor</key><string>1,0.5,0,1</string>"), false);
    ASSERT_NE(ps, nullptr);
    // Ten steps are fewer than a particle's life, so all ten born are still there. At 120 units
    // per second the oldest has travelled at most 20 units, the bound used for its position below.
    step(10);
    const auto& cmds = backend()->lastFrameCommands();
    ASSERT_EQ(cmds.size(), 10u);
    for (const DrawCommand& c : cmds) {
        EXPECT_EQ(c.texture, frame("red.png")->getTexture());
        EXPECT_EQ(c.blend, BlendMode::Additive);
        EXPECT_EQ(c.vertices[0].color.g, 128);
        // 8 units wide, spinning nothing: an upright square.
        EXPECT_NEAR(c.vertices[1].position.x - c.vertices[0].position.x, 8.f, 1e-3);
    }
    // Ten quads fit in one draw call because they follow each other with the same texture and
    // blend mode.
    EXPECT_EQ(backend()->drawCallsLastFrame(), 1);
    // The node's position carries the particles: the first one set off from (300, 400).
    EXPECT_LT(cmds[0].vertices[0].position.distance(Vec2(296.f, 396.f)), 120.f * 10.f / 60.f + 0.01f);
}

TEST_F(ParticleTest, SameSeedSameShowDifferentSeedDifferentShow) {
    ParticleSystem* a = start(emitter(), false);
    // `a` is already in the scene but has not been stepped. All three systems are therefore the
    // same age when they are compared.
    ParticleSystem* b = ParticleSystem::createWithFile("p.plist");
    ParticleSystem* c = ParticleSystem::createWithFile("p.plist");
    ASSERT_TRUE(a && b && c);
    c->setSeed(7);
    // The restart makes emission begin again from the new seed.
    c->restart();
    scene->addChild(b);
    scene->addChild(c);
    step(20);
    EXPECT_EQ(a->getParticlePositions().size(), 14u);
    // `a` stands at (300, 400) and `b` at its default position, yet their lists must match, so
    // these positions are relative to the system's node.
    const auto pa = a->getParticlePositions();
    const auto pb = b->getParticlePositions();
    const auto pc = c->getParticlePositions();
    ASSERT_EQ(pa.size(), pb.size());
    for (size_t i = 0; i < pa.size(); ++i) EXPECT_EQ(pa[i], pb[i]);
    EXPECT_NE(pa[0], pc[0]);
    // A reset replays the same sequence.
    a->restart();
    b->restart();
    step(3);
    EXPECT_EQ(a->getParticlePositions(), b->getParticlePositions());
}

TEST_F(ParticleTest, TheGamesFireworksBurstAndClearAwayOnTheirOwn) {
    // The file's picture is looked up among the loaded frames, so the atlas has to be there first.
    ASSERT_TRUE(loadGameAtlas());
    ParticleSystem* ps = ParticleSystem::createWithFile("particle-fireworks.plist");
    ASSERT_NE(ps, nullptr);
    ps->setAutoRemoveOnFinish(true);
    RefPtr<ParticleSystem> keep(ps);  // to look at it after it has left
    scene = runScene(Scene::create());
    scene->addChild(ps);
    const int max = ps->getConfig().maxParticles;
    int peak = 0;
    // Four seconds is an upper limit: a system that never finished would fail the checks below
    // instead of hanging the test.
    for (int i = 0; i < 60 * 4 && scene->getChildCount() > 0; ++i) {
        step(1);
        peak = std::max(peak, ps->getParticleCount());
        if (i == 30) {
            EXPECT_EQ(backend()->drawCallsLastFrame(), 1);
        }
    }
    EXPECT_GT(peak, 40);
    EXPECT_LE(peak, max);
    // Emission ends with the duration; the last spark is gone a lifespan later.
    EXPECT_EQ(scene->getChildCount(), 0u);
    EXPECT_EQ(ps->getParticleCount(), 0);
}

TEST_F(ParticleTest, DamagedFilesMakeNoSystem) {
    // `emitter` always writes `maxParticles` and a picture, so the cases that leave one of them
    // out start from this bare head.
    const std::string head = R"(<?xml version="1.0"?><plist version="1.0"><dict>)";
    // Apart from the truncated one, the cases built with `emitter` add or change a single value in
    // a file that otherwise loads, so a failure points at that value.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"not a plist", "particles!"},
        {"empty dict", head + "</dict></plist>"},
        {"truncated", emitter().substr(0, 120)},
        {"no maxParticles", head + "<key>textureFrame</key><string>red.png</string></dict></plist>"},
        {"zero maxParticles", emitter("", "<integer>0</integer>")},
        {"negative maxParticles", emitter("", "<integer>-5</integer>")},
        {"huge maxParticles", emitter("", "<integer>100000000</integer>")},
        {"fractional maxParticles", emitter("", "<real>2.5</real>")},
        {"maxParticles as text", emitter("", "<string>100</string>")},
        {"no picture", head + "<key>maxParticles</key><integer>5</integer></dict></plist>"},
        {"picture not a string", emitter("<key>textureFileName</key><integer>3</integer>")},
        {"duration below -1", emitter("<key>duration</key><real>-2</real>")},
        {"negative lifespan", emitter("<key>lifespan</key><real>-1</real>")},
        {"nan speed", emitter("<key>speed</key><real>nan</real>")},
        {"infinite gravity", emitter("<key>gravityY</key><real>inf</real>")},
        {"rate as text", emitter("<key>emissionRate</key><string>fast</string>")},
        {"colour with three parts", emitter("<key>finishColor</key><string>1,0,0</string>")},
        {"colour above one", emitter("<key>startColorVariance</key><string>0,0,2,0</string>")},
        {"colour with junk", emitter("<key>finishColor</key><string>1,0,0,1x</string>")},
        {"blend as text", emitter("<key>blendAdditive</key><string>yes</string>")},
    };
    for (const auto& c : cases) {
        writeFile("bad.plist", c.text);
        EXPECT_EQ(ParticleSystem::createWithFile("bad.plist"), nullptr) << c.what;
    }
    EXPECT_EQ(ParticleSystem::createWithFile("absent.plist"), nullptr);
    EXPECT_EQ(ParticleSystem::createWithFile(""), nullptr);
    // Missing art is not damage: the system runs and draws nothing.
    writeFile("ok.plist", emitter("<key>textureFrame</key><string>no-such.png</string>"));
    ParticleSystem* ps = ParticleSystem::createWithFile("ok.plist");
    ASSERT_NE(ps, nullptr);
    scene = runScene(Scene::create());
    scene->addChild(ps);
    step(5);
    // Births follow the clock even without a picture; only the drawing is left out.
    EXPECT_EQ(ps->getParticleCount(), 5);
    EXPECT_TRUE(backend()->lastFrameCommands().empty());
}
