// The particle-file reader on arbitrary bytes: never crashes; an accepted emitter
// simulates within its particle limit and draws finite quads, one per particle.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/AutoreleasePool.h"
#include "engine/FileUtils.h"
#include "engine/FrameLoop.h"
#include "engine/ParticleSystem.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace engine;
    // Any frame name the input asks for is missing except this one, which draws.
    static const uint8_t pixels[4 * 4 * 4] = {};
    // The picture is 4 x 4 with four bytes a pixel, which gives the 64 bytes of the array.
    Texture* t = FrameLoop::getInstance()->getTextureCache()->addTextureFromPixels("fuzz", 4, 4, pixels);
    // The frame is registered once and serves every later input, so it has to outlive the drain
    // that follows.
    SpriteFrameCache::getInstance()->addFrame(SpriteFrame::createWithTexture(t), "particle-spark.png");
    AutoreleasePool::getInstance().drain();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine;
    const ValueMap plist = FileUtils::parsePlist(reinterpret_cast<const char*>(data), size);
    ParticleConfig config;
    if (parseParticleConfig(plist, config)) {
        // Holding a reference keeps the emitter alive for all 24 rounds; no scene owns it here.
        RefPtr<ParticleSystem> ps(ParticleSystem::createWithConfig(config));
        check(ps.get() != nullptr);
        Renderer renderer;
        for (int i = 0; i < 24; ++i) {
            // Rounds 0, 6, 12 and 18 advance 0.75 and the other twenty 1/60, about 3.33 seconds in
            // all. The long steps make the emitter catch up on many births and deaths in one
            // update.
            ps->update(i % 6 == 0 ? 0.75f : 1.f / 60.f);
            check(ps->getParticleCount() <= config.maxParticles);
            renderer.beginFrame();
            // The emitter is drawn directly, without a scene: the identity transform, full opacity
            // and white add nothing to its own positions and colours.
            ps->draw(renderer, AffineTransform::IDENTITY, 255, Color3B::WHITE);
            renderer.endFrame();
            const auto& cmds = renderer.getCommands();
            // An empty list passes even while particles live, since an emitter whose frame is
            // missing draws nothing. Once anything is drawn, the commands must match the particles
            // one to one.
            check(cmds.empty() || static_cast<int>(cmds.size()) == ps->getParticleCount());
            for (const DrawCommand& c : cmds)
                for (const Vertex& v : c.vertices) check(std::isfinite(v.position.x) && std::isfinite(v.position.y));
        }
    }
    // No frame loop runs between inputs, so autoreleased objects would pile up without this drain.
    AutoreleasePool::getInstance().drain();
    return 0;
}
