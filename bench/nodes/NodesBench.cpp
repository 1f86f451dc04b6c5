// Costs that show up at launch or every frame: loading the atlas, decoding its picture, a score label
// that changes text each frame (measure + rasterise), and drawing a popup's panel.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/AutoreleasePool.h"
#include "engine/FileUtils.h"
#include "engine/FrameLoop.h"
#include "engine/Label.h"
#include "engine/NineSliceSprite.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/sdl/PngDecoder.h"
#include "engine/sdl/TtfTextService.h"

using namespace engine;

namespace {

void useAssets(const char* folder) {
    FileUtils::getInstance()->setResourceRoot(VEXEL_SOURCE_DIR "/assets/data");
    FileUtils::getInstance()->setSearchPaths({"res", folder});
}

void BM_LoadAtlas(benchmark::State& state) {
    useAssets("fhd");
    FrameLoop::getInstance()->setContentScaleFactor(2.f);
    for (auto _ : state) {
        bool ok = SpriteFrameCache::getInstance()->addAtlas("texture.plist");
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        SpriteFrameCache::getInstance()->removeAllFrames();
        FrameLoop::getInstance()->getTextureCache()->removeAll();
        AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadAtlas)->Unit(benchmark::kMillisecond);

// The launch's picture decoding, as the decoder's thread does it: the 2048x2048 atlas to
// RGBA and its mask of non-transparent texels.
void BM_DecodeAtlasPicture(benchmark::State& state) {
    const std::string path = VEXEL_SOURCE_DIR "/assets/data/fhd/texture.png";
    for (auto _ : state) {
        DecodedPicture picture;
        if (!PngDecoder::decode(path, picture)) {
            state.SkipWithError("the atlas picture did not decode");
            return;
        }
        benchmark::DoNotOptimize(picture.opaque.bytes());
    }
}
BENCHMARK(BM_DecodeAtlasPicture)->Unit(benchmark::kMillisecond);

// A score counting up: a new text every frame, measured, then rasterised at 2x. The score
// keeps six digits however many iterations run (a longer text costs more: a score that grew
// with the iterations made the figure depend on how long the run was).
void BM_ScoreLabelNewTextPerFrame(benchmark::State& state) {
    useAssets("fhd");  // the fonts come with the content
    TtfTextService ttf;
    TextService::setCurrent(&ttf);
    FrameLoop::getInstance()->setContentScaleFactor(2.f);
    Label* label = Label::create("0", "HelveticaNeue-Medium", 60);
    label->retain();
    if (!label->getTexture()) state.SkipWithError("the label's font was not found: no picture to time");
    int score = 100000;
    for (auto _ : state) {
        score = score + 7 > 999999 ? 100000 : score + 7;
        label->setText(std::to_string(score));
        benchmark::DoNotOptimize(label->getTexture());
    }
    label->release();
    AutoreleasePool::getInstance().drain();
    TextService::setCurrent(nullptr);
}
BENCHMARK(BM_ScoreLabelNewTextPerFrame)->Unit(benchmark::kMicrosecond);

void BM_MeasureWrappedChinese(benchmark::State& state) {
    useAssets("fhd");
    TtfTextService ttf;
    TextStyle style;
    style.fontName = "HelveticaNeue-Medium";
    style.fontSize = 32;
    style.dimensions = Size(600, 0);
    // Two texts in turn, so that the service's last-layout cache does not answer.
    const std::string texts[2] = {"把方块拖到棋盘上，三个相同的数字会合成一个更大的数字，连续合成可以得到更多分数。",
                                  "把方块拖到棋盘上，三个相同的数字会合成一个更大的数字，连续合成可以得到更多分数！"};
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(ttf.measure(texts[i ^= 1], style, 2.f));
}
BENCHMARK(BM_MeasureWrappedChinese)->Unit(benchmark::kMicrosecond);

// One frame of a scene holding ten stretched window panels.
void BM_DrawNineSlicePanels(benchmark::State& state) {
    FrameLoop* d = FrameLoop::getInstance();
    d->reset();
    useAssets("hd");
    if (!SpriteFrameCache::getInstance()->addAtlas("texture.plist")) {
        state.SkipWithError("no atlas");
        return;
    }
    Scene* scene = Scene::create();
    d->runScene(scene);
    for (int i = 0; i < 10; ++i) {
        NineSliceSprite* panel = NineSliceSprite::createWithFrameName("window-bg.png", Rect(53, 53, 1, 1));
        if (!panel) {
            state.SkipWithError("no window-bg.png");
            return;
        }
        panel->setPreferredSize(Size(618, 590));
        panel->setPosition(384, 683);
        scene->addChild(panel);
    }
    for (auto _ : state) d->drawScene();
    d->reset();
    SpriteFrameCache::getInstance()->removeAllFrames();
}
BENCHMARK(BM_DrawNineSlicePanels)->Unit(benchmark::kMicrosecond);

}  // namespace
