#pragma once
// Point particles from an emitter described by a property list (keys below). The
// simulation is stepped by the node's update(dt) and draws from an own random
// sequence (minimal standard generator, fixed seed), so a run is the same on every
// machine and every time: restart restarts it identically.
//
// Keys: textureFrame (atlas frame name) or textureFileName (picture); maxParticles;
// duration (s, -1 = forever); emissionRate (per s); lifespan(+Variance) (s);
// angle(+Variance) (degrees, 0 = right, counter-clockwise); speed(+Variance)
// (units/s); gravityX, gravityY (units/s^2); sourcePositionVarianceX/Y; startSize,
// finishSize (-1 = same as start) (+Variance); startSpin, endSpin (+Variance)
// (degrees); startColor, finishColor (+Variance) as "r,g,b,a" in 0..1; blendAdditive.
//
// Particles live in the node's space. Each is drawn as one quad, all with the same
// texture and blend mode in a row (one batch). Missing art draws nothing; the
// simulation runs regardless.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Value.h"

namespace engine {

class SpriteFrame;
class Texture;

struct ParticleConfig {
    std::string textureFrame;
    std::string textureFileName;
    int maxParticles = 0;
    float duration = -1.f;
    float emissionRate = 0.f;
    float lifespan = 0.f, lifespanVariance = 0.f;
    float angle = 0.f, angleVariance = 0.f;
    float speed = 0.f, speedVariance = 0.f;
    Vec2 gravity;
    Vec2 sourcePositionVariance;
    float startSize = 0.f, startSizeVariance = 0.f;
    float finishSize = -1.f, finishSizeVariance = 0.f;
    float startSpin = 0.f, startSpinVariance = 0.f;
    float endSpin = 0.f, endSpinVariance = 0.f;
    float startColor[4] = {1.f, 1.f, 1.f, 1.f}, startColorVariance[4] = {0.f, 0.f, 0.f, 0.f};
    float finishColor[4] = {1.f, 1.f, 1.f, 0.f}, finishColorVariance[4] = {0.f, 0.f, 0.f, 0.f};
    bool blendAdditive = false;
};

// False for a dictionary that is not a valid emitter: a missing or non-positive
// maxParticles (at most 10000), no picture named, a value of the wrong kind, a
// negative or non-finite number where that makes no sense, a malformed colour.
bool parseParticleConfig(const ValueMap& plist, ParticleConfig& out);

class ParticleSystem : public Node {
public:
    static constexpr uint32_t DEFAULT_SEED = 20160815u;

    // nullptr for a missing or damaged file. It starts emitting when it enters a scene.
    static ParticleSystem* createWithFile(const std::string& plist);
    static ParticleSystem* createWithConfig(const ParticleConfig& config);
    ~ParticleSystem() override;

    // When set, the node removes itself once it has stopped and its last particle died.
    void setAutoRemoveOnFinish(bool on) { _autoRemove = on; }

    // Emitting (the duration has not run out and stopEmitting was not called).
    bool isActive() const { return _active; }
    int getParticleCount() const { return static_cast<int>(_particles.size()); }
    // Starts again from no particles, with the random sequence from its seed.
    void restart();
    // Stops emitting; live particles play out.
    void stopEmitting();
    // The seed restart starts from (DEFAULT_SEED unless set).
    void setSeed(uint32_t seed) { _seed = seed ? seed : 1u; }
    const ParticleConfig& getConfig() const { return _config; }
    // Particle positions in the node's space, for inspection.
    std::vector<Vec2> getParticlePositions() const;

    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t displayedOpacity,
              const Color3B& displayedColor) override;

private:
    ParticleSystem() = default;
    bool initWithConfig(const ParticleConfig& config);

    struct Particle {
        Vec2 position;
        Vec2 velocity;
        double life = 0.0;  // seconds left
        float size = 0.f, deltaSize = 0.f;
        float rotation = 0.f, deltaRotation = 0.f;
        float color[4] = {0.f, 0.f, 0.f, 0.f};
        float deltaColor[4] = {0.f, 0.f, 0.f, 0.f};
    };
    // -1..1 and 0..1 from the generator.
    float random11();
    void emit();
    void finish();

    ParticleConfig _config;
    std::vector<Particle> _particles;
    SpriteFrame* _frame = nullptr;
    Texture* _texture = nullptr;
    uint32_t _seed = DEFAULT_SEED;
    std::minstd_rand _random{DEFAULT_SEED};
    double _elapsed = 0.0;
    double _emitCounter = 0.0;
    bool _active = true;
    bool _autoRemove = false;
};

}  // namespace engine
