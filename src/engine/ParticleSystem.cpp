/*
 * Checks a property list into an emitter configuration, then simulates and draws its particles as
 * textured quads. Creation ends in restart, which seeds the generator and schedules update; each
 * update emits, ages and moves particles, and calls finish once emission has stopped and none are
 * left. Every particle gets its start values and constant rates of change at birth, so a step
 * merely adds rate times dt. Drawing reads the particle list without changing it, and finds the
 * picture when there is first something to draw.
 */
#include "engine/ParticleSystem.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/FileUtils.h"
#include "engine/FrameLoop.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {

constexpr int kMaxParticles = 10000;
// Widest magnitude accepted for a number without a tighter limit. It is well inside float range,
// so the narrowing in number() cannot overflow.
constexpr float kHuge = 1e6f;
constexpr double kPi = 3.14159265358979323846;

// A number of the plist within [lo, hi]; absent keys keep `out` unless required.
bool number(const ValueMap& m, const char* key, float lo, float hi, float& out, bool required = false) {
    // An absent optional key counts as success and leaves the caller's default in place. A wrong
    // kind, a non-finite value or one out of range fails, also without touching the output.
    auto it = m.find(key);
    if (it == m.end()) return !required;
    if (!it->second.isNumber()) return false;
    const double v = it->second.asDouble();
    if (!std::isfinite(v) || v < lo || v > hi) return false;
    out = static_cast<float>(v);
    return true;
}

// -1 (meaning "none") or a value within [0, hi].
bool numberOrMinusOne(const ValueMap& m, const char* key, float hi, float& out) {
    // Starts from the current value so that an absent key passes with its default. The range given
    // to number() has to reach down to -1, so the gap is closed afterwards: -1 and 0 pass, -0.5
    // fails.
    float v = out;
    if (!number(m, key, -1.f, hi, v)) return false;
    if (v < 0.f && v != -1.f) return false;
    out = v;
    return true;
}

bool text(const ValueMap& m, const char* key, std::string& out) {
    auto it = m.find(key);
    if (it == m.end()) return true;
    if (it->second.getType() != Value::Type::STRING) return false;
    out = it->second.asString();
    return true;
}

// "r,g,b,a", each 0..1.
bool color(const ValueMap& m, const char* key, float out[4]) {
    // Parses into a local array so that a malformed string leaves the default colour whole. Spaces
    // are skipped by hand because from_chars does not skip them. "1, 0.5,0,1" is accepted;
    // "1,0.5,0" fails for want of a third comma, and a fifth component fails the final end check.
    auto it = m.find(key);
    if (it == m.end()) return true;
    if (it->second.getType() != Value::Type::STRING) return false;
    const std::string s = it->second.asString();
    const char* p = s.data();
    const char* end = p + s.size();
    float c[4];
    for (int i = 0; i < 4; ++i) {
        while (p < end && *p == ' ') ++p;
        auto r = std::from_chars(p, end, c[i]);
        if (r.ec != std::errc() || !std::isfinite(c[i]) || c[i] < 0.f || c[i] > 1.f) return false;
        p = r.ptr;
        while (p < end && *p == ' ') ++p;
        if (i < 3) {
            if (p == end || *p != ',') return false;
            ++p;
        }
    }
    if (p != end) return false;
    std::copy(c, c + 4, out);
    return true;
}

float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

}  // namespace

// Fills a local configuration and moves it to the output at the very end, so a rejected dictionary
// leaves the caller's value as it was. An empty dictionary fails at once, since maxParticles is
// the one required number.
bool parseParticleConfig(const ValueMap& m, ParticleConfig& out) {
    ParticleConfig c;
    float maxParticles = 0.f;
    // number() writes floats, so the count is read as one and must equal its floor: 200 passes,
    // 200.5 does not. Whole numbers up to the limit are exact in a float, which makes the later
    // cast to int lossless.
    bool ok = number(m, "maxParticles", 1.f, static_cast<float>(kMaxParticles), maxParticles, true) &&
              maxParticles == std::floor(maxParticles) && numberOrMinusOne(m, "duration", kHuge, c.duration) &&
              number(m, "emissionRate", 0.f, kHuge, c.emissionRate) &&
              number(m, "lifespan", 0.f, kHuge, c.lifespan) &&
              number(m, "lifespanVariance", 0.f, kHuge, c.lifespanVariance) &&
              number(m, "angle", -kHuge, kHuge, c.angle) && number(m, "angleVariance", 0.f, kHuge, c.angleVariance) &&
              number(m, "speed", -kHuge, kHuge, c.speed) && number(m, "speedVariance", 0.f, kHuge, c.speedVariance) &&
              number(m, "gravityX", -kHuge, kHuge, c.gravity.x) && number(m, "gravityY", -kHuge, kHuge, c.gravity.y) &&
              number(m, "sourcePositionVarianceX", 0.f, kHuge, c.sourcePositionVariance.x) &&
              number(m, "sourcePositionVarianceY", 0.f, kHuge, c.sourcePositionVariance.y) &&
              number(m, "startSize", 0.f, kHuge, c.startSize) &&
              number(m, "startSizeVariance", 0.f, kHuge, c.startSizeVariance) &&
              numberOrMinusOne(m, "finishSize", kHuge, c.finishSize) &&
              number(m, "finishSizeVariance", 0.f, kHuge, c.finishSizeVariance) &&
              number(m, "startSpin", -kHuge, kHuge, c.startSpin) &&
              number(m, "startSpinVariance", 0.f, kHuge, c.startSpinVariance) &&
              number(m, "endSpin", -kHuge, kHuge, c.endSpin) &&
              number(m, "endSpinVariance", 0.f, kHuge, c.endSpinVariance) && color(m, "startColor", c.startColor) &&
              color(m, "startColorVariance", c.startColorVariance) && color(m, "finishColor", c.finishColor) &&
              color(m, "finishColorVariance", c.finishColorVariance) && text(m, "textureFrame", c.textureFrame) &&
              text(m, "textureFileName", c.textureFileName);
    if (!ok || (c.textureFrame.empty() && c.textureFileName.empty())) return false;
    // The picture is content: found through the search paths, never at a path of its own.
    if (!c.textureFileName.empty() && !FileUtils::isPlainRelativeName(c.textureFileName)) return false;
    auto blend = m.find("blendAdditive");
    if (blend != m.end()) {
        if (blend->second.getType() != Value::Type::BOOLEAN && blend->second.getType() != Value::Type::INTEGER)
            return false;
        c.blendAdditive = blend->second.asBool();
    }
    c.maxParticles = static_cast<int>(maxParticles);
    out = std::move(c);
    return true;
}

ParticleSystem* ParticleSystem::createWithFile(const std::string& plist) {
    if (plist.empty()) return nullptr;
    ParticleConfig config;
    if (!parseParticleConfig(FileUtils::getInstance()->readPlist(plist), config)) return nullptr;
    return createWithConfig(config);
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config) {
    return autoreleaseIfInit(new (std::nothrow) ParticleSystem(), &ParticleSystem::initWithConfig, config);
}

// Balances the retain made in draw. At most one of the two is set, because the texture is loaded
// only when no frame was found.
ParticleSystem::~ParticleSystem() {
    if (_frame) _frame->release();
    if (_texture) _texture->release();
}

// The limit is tested again because createWithConfig also takes configurations that never went
// through the parser. Reserving the full count here means emit never reallocates, as update stops
// emitting at that size.
bool ParticleSystem::initWithConfig(const ParticleConfig& config) {
    if (!Node::init() || config.maxParticles <= 0 || config.maxParticles > kMaxParticles) return false;
    _config = config;
    _particles.reserve(static_cast<size_t>(config.maxParticles));
    restart();
    return true;
}

float ParticleSystem::random11() {
    // The generator yields 1 to 2147483646, which this maps onto -1 to 1; after float rounding
    // both ends can occur.
    return static_cast<float>(_random()) / 2147483647.f * 2.f - 1.f;
}

// Also serves as the last step of initialisation. Scheduling again matters after a finished run,
// because finish has unscheduled the update. A seed given to setSeed reaches the generator here,
// not before.
void ParticleSystem::restart() {
    _particles.clear();
    _elapsed = 0.0;
    _emitCounter = 0.0;
    _active = true;
    _random.seed(_seed);
    scheduleUpdate();
    markDirty();
}

// Dropping the fractional particle still owed keeps it out of any later emission. Finishing is
// left to the next update, even when no particle is alive.
void ParticleSystem::stopEmitting() {
    _active = false;
    _emitCounter = 0.0;
}

std::vector<Vec2> ParticleSystem::getParticlePositions() const {
    std::vector<Vec2> out;
    out.reserve(_particles.size());
    for (const Particle& p : _particles) out.push_back(p.position);
    return out;
}

// The order of the random draws is part of the result: adding, removing or swapping one changes
// every later particle for the same seed.
void ParticleSystem::emit() {
    const ParticleConfig& c = _config;
    Particle p;
    p.position.x = c.sourcePositionVariance.x * random11();
    p.position.y = c.sourcePositionVariance.y * random11();
    // Direction runs counter-clockwise from the right, unlike the quad's spin, which is clockwise.
    // An angle of 90 with variance 20 gives directions from 70 to 110 degrees, around straight up.
    const double angle = (c.angle + c.angleVariance * random11()) * kPi / 180.0;
    const float speed = c.speed + c.speedVariance * random11();
    p.velocity = Vec2(static_cast<float>(std::cos(angle)) * speed, static_cast<float>(std::sin(angle)) * speed);
    p.life = std::max(0.0, static_cast<double>(c.lifespan + c.lifespanVariance * random11()));
    // Turns each start-to-end difference into a rate per second: size 10 to 0 over 2 s gives 0.5
    // here and a deltaSize of -5. A zero life gets zero rates instead of a division by zero, and
    // the particle is removed in the update that emitted it.
    const float inv = p.life > 0.0 ? static_cast<float>(1.0 / p.life) : 0.f;
    p.size = std::max(0.f, c.startSize + c.startSizeVariance * random11());
    // A negative finishSize keeps the size constant; its variance is then ignored and no random
    // number is drawn.
    const float endSize = c.finishSize < 0.f ? p.size : std::max(0.f, c.finishSize + c.finishSizeVariance * random11());
    p.deltaSize = (endSize - p.size) * inv;
    p.rotation = c.startSpin + c.startSpinVariance * random11();
    const float endRotation = c.endSpin + c.endSpinVariance * random11();
    p.deltaRotation = (endRotation - p.rotation) * inv;
    for (int i = 0; i < 4; ++i) {
        p.color[i] = clamp01(c.startColor[i] + c.startColorVariance[i] * random11());
        const float end = clamp01(c.finishColor[i] + c.finishColorVariance[i] * random11());
        p.deltaColor[i] = (end - p.color[i]) * inv;
    }
    _particles.push_back(p);
}

void ParticleSystem::update(float dt) {
    // Written as a negated test so that NaN becomes 0 as well as negative steps.
    if (!(dt > 0.f)) dt = 0.f;
    if (_active) {
        const size_t cap = static_cast<size_t>(_config.maxParticles);
        // Fractions carry over between steps: 30 per second with a step of 0.05 s adds 1.5, so one
        // particle is emitted and 0.5 stays.
        _emitCounter += static_cast<double>(_config.emissionRate) * dt;
        // Float steps of 1/60 s at 60 per second sum a hair under one.
        while (_particles.size() < cap && _emitCounter + 1e-6 >= 1.0) {
            emit();
            _emitCounter -= 1.0;
        }
        // A full system does not save up a burst for later.
        if (_particles.size() >= cap) _emitCounter = std::min(_emitCounter, 1.0);
        _elapsed += dt;
        // Checked after emitting, so the step that reaches the end still emits its share, and a
        // duration of 0 gives exactly one emitting step. A negative duration never ends.
        if (_config.duration >= 0.f && _elapsed + 1e-6 >= _config.duration) stopEmitting();
    }
    // Particles emitted above are aged and moved by this same step too. Removal copies the last
    // particle into the gap, so the index stays put to process the moved one; list order, and with
    // it drawing order, is not kept.
    for (size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.life -= dt;
        // The tolerance absorbs rounding: a life of 0.3 less three steps of 0.1, all from floats,
        // leaves about 7e-9 and would otherwise last one more step.
        if (p.life <= 1e-6) {
            p = _particles.back();
            _particles.pop_back();
            continue;
        }
        // Velocity changes before position, so gravity already moves the particle in its first
        // step; swapping the two lines would alter every path.
        p.velocity += _config.gravity * dt;
        p.position += p.velocity * dt;
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        for (int k = 0; k < 4; ++k) p.color[k] = clamp01(p.color[k] + p.deltaColor[k] * dt);
        ++i;
    }
    markDirty();
    // Must stay last, since finish may delete this object.
    if (!_active && _particles.empty()) finish();
}

void ParticleSystem::finish() {
    unscheduleUpdate();
    // Last thing done: removal may delete this node.
    if (_autoRemove && getParent()) removeFromParent();
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& transform, uint8_t displayedOpacity,
                          const Color3B& displayedColor) {
    if (_particles.empty()) return;
    // Repeated at each draw with live particles until a picture is found. The atlas frame wins
    // over the picture file, and whichever is found is retained for the life of the node.
    if (!_frame && !_texture) {
        // Looked up when first drawn, so the atlas may be loaded after the system is made.
        if (!_config.textureFrame.empty()) {
            _frame = SpriteFrameCache::getInstance()->findFrame(_config.textureFrame);
            if (_frame) _frame->retain();
        }
        if (!_frame && !_config.textureFileName.empty()) {
            const std::string path = FileUtils::getInstance()->fullPathFor(_config.textureFileName);
            _texture = path.empty() ? nullptr : FrameLoop::getInstance()->getTextureCache()->loadTexture(path);
            if (_texture) _texture->retain();
        }
    }
    Texture* texture = _frame ? _frame->getTexture() : _texture;
    if (!texture) return;
    // Listed in the order of the corners below, from bottom left counter-clockwise. These cover a
    // whole picture, with v growing downwards; an atlas frame supplies its own.
    Vec2 uv[4] = {Vec2(0.f, 1.f), Vec2(1.f, 1.f), Vec2(1.f, 0.f), Vec2(0.f, 0.f)};
    if (_frame) _frame->getCornerUVs(uv);
    const float kr = displayedColor.r / 255.f, kg = displayedColor.g / 255.f, kb = displayedColor.b / 255.f;
    const float ka = displayedOpacity / 255.f;
    DrawCommand cmd;
    cmd.type = CommandType::Quad;
    cmd.blend = _config.blendAdditive ? BlendMode::Additive : BlendMode::Normal;
    cmd.texture = texture;
    for (const Particle& p : _particles) {
        const float h = p.size * 0.5f;
        const double r = p.rotation * kPi / 180.0;
        // Clockwise, as node rotations are.
        const float cs = static_cast<float>(std::cos(r)), sn = static_cast<float>(std::sin(r));
        const Vec2 corners[4] = {Vec2(-h, -h), Vec2(h, -h), Vec2(h, h), Vec2(-h, h)};
        // Both factors lie in 0 to 1, so the rounded product fits a byte: 0.5 with no tint gives
        // 127.5, rounded to 128.
        const Color4B color(static_cast<uint8_t>(std::lround(p.color[0] * kr * 255.f)),
                            static_cast<uint8_t>(std::lround(p.color[1] * kg * 255.f)),
                            static_cast<uint8_t>(std::lround(p.color[2] * kb * 255.f)),
                            static_cast<uint8_t>(std::lround(p.color[3] * ka * 255.f)));
        for (int i = 0; i < 4; ++i) {
            const Vec2& q = corners[i];
            // Rotates about the particle's centre before the node transform. At 90 degrees the
            // sine is 1 and the cosine 0, so the top-left corner (-h, h) lands at (h, h), the top
            // right.
            const Vec2 local(p.position.x + q.x * cs + q.y * sn, p.position.y - q.x * sn + q.y * cs);
            cmd.vertices[i] = {transform.apply(local), uv[i], color};
        }
        renderer.addCommand(cmd);
    }
}

}  // namespace engine
