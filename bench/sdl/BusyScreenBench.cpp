// Draw calls per frame of a crowded play screen on the SDL back end: the game
// launched off screen on a saved game whose board is full of high tiles, with several
// 8s (each lights up through an alpha-threshold clip) and an 8 in the tray. Prints
// the largest and the typical figure over two seconds of frames drawn whole, and the
// pixels the busiest frame filled as a multiple of the screen's; then the same for the
// frames as the back end draws them, over the kept last frame (only the 8s' lights
// change: each is drawn again in a few calls of its own).
//
// With "framed", the board is shown inside a clip of its own (as a help page's paging
// view shows one), so every 8's light is a nested clip, drawn through layers.
//
// usage: sdl_busy_screen_bench [EIGHTS] [SCREENSHOT.png] [framed|plain] [gl|gles2]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "board/rules/Geometry.h"
#include "board/rules/SavedGame.h"
#include "engine/ClippingNode.h"
#include "engine/FileUtils.h"
#include "engine/FrameLoop.h"
#include "engine/Layer.h"
#include "engine/SettingsStore.h"
#include "engine/SpriteFrameCache.h"
#include "engine/sdl/SdlWindow.h"
#include "engine/sdl/TtfTextService.h"
#include "pieces/MaxTileIntro.h"
#include "services/InfoUtils.h"

int main(int argc, char** argv) {
    int eights = argc > 1 ? std::atoi(argv[1]) : 3;
    std::string shot = argc > 2 ? argv[2] : "";
    const bool framed = argc > 3 && std::string(argv[3]) == "framed";
    const std::string renderer = argc > 4 ? engine::rendererDriverName(argv[4]) ? argv[4] : "" : "";
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string data = (std::filesystem::temp_directory_path() / ("vexel-busy-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(data);

    std::string error;
    auto offscreen = engine::SdlOffscreen::open(1080, 1920, &error, engine::rendererDriverName(renderer));
    if (!offscreen) {
        std::fprintf(stderr, "sdl_busy_screen_bench: %s\n", error.c_str());
        return 1;
    }
    engine::TtfTextService text;
    engine::TextService::setCurrent(&text);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setResourceRoot(std::string(VEXEL_SOURCE_DIR) + "/assets/data/");
    files->setWritableDirectory(data);

    // Every cell taken, no two neighbours alike (so nothing merges): `eights` 8s spread
    // over the board, the rest 1..7.
    rules::SavedGame game;
    game.score = 123456;
    game.nextTag = 0;
    game.nextNums = {8};
    game.board.assign(rules::kCellCount, 0);
    for (int k = 0; k < eights; ++k) game.board[(k * 11 + 3) % rules::kCellCount] = 8;
    for (int i = 0; i < rules::kCellCount; ++i) {
        if (game.board[i]) continue;
        for (int n = 1 + i % 7, tries = 0; tries < 7; ++tries, n = n % 7 + 1) {
            bool clash = false;
            for (int m : rules::neighbours(i))
                if (m >= 0 && game.board[m] == n) clash = true;
            if (!clash) {
                game.board[i] = n;
                break;
            }
        }
    }
    game.board[18] = 0;  // one free cell, so the game is not over
    InfoUtils::getInstance()->setStringForKey(GameScene::kSaveRecord, GameScene::kSaveKey,
                                              rules::formatSavedGame(game));
    // A player who has had the 8's one-time hint (its veil would add a screen of pixels).
    InfoUtils::getInstance()->setStringForKey("Base", MaxTileIntro::kHintKey, "1766455200");

    engine::FrameLoop* frameLoop = engine::FrameLoop::getInstance();
    frameLoop->setFrameSize(engine::Size(1080, 1920));
    frameLoop->setRenderBackend(offscreen->backend());
    int status = 0;
    {
        GameApp app;
        // The launch opens on the home scene; the crowded board is the play scene's.
        GameScene* play = app.launch() ? GameScene::create() : nullptr;
        if (!play) {
            std::fprintf(stderr, "sdl_busy_screen_bench: the game did not launch\n");
            status = 1;
        } else {
            frameLoop->replaceScene(play);
            GameScene* scene = play;
            if (framed) {
                engine::Node* board = scene->getBoardLayer();
                board->retain();
                board->removeFromParent(false);
                engine::Size win = frameLoop->getVisibleSize();
                auto* frame = engine::ColorLayer::create(engine::Color4B(255, 255, 255, 255), win.width - 20,
                                                         win.height - 20);
                frame->setPosition(10, 10);
                engine::ClippingNode* clip = engine::ClippingNode::create(frame);
                clip->addChild(board);
                scene->addChild(clip);
                board->release();
            }
            for (bool whole : {true, false}) {
                std::vector<int> calls;
                double fill = 0;
                for (int i = 0; i < 120; ++i) {
                    if (whole) offscreen->backend()->drawWholeNextFrame();
                    const int drawn = offscreen->backend()->framesDrawn();
                    frameLoop->step(1.f / 60.f);
                    if (i < 10 || offscreen->backend()->framesDrawn() == drawn) continue;
                    calls.push_back(offscreen->backend()->drawCallsLastFrame());
                    fill = std::max(fill, offscreen->backend()->pixelsFilledLastFrame() / (1080.0 * 1920.0));
                }
                std::sort(calls.begin(), calls.end());
                if (whole)
                    std::printf("crowded play screen%s with %d eights on the board and one in the tray, frames "
                                "drawn whole: max %d, median %d draw calls per frame (target <= 12)\n"
                                "  pixels filled in the busiest frame: %.2f screens (target <= 3)\n",
                                framed ? ", its board in a clip," : "", eights, calls.back(),
                                calls[calls.size() / 2], fill);
                else
                    std::printf("  drawn over the kept frame (%zu of 110 frames changed): max %d, median %d draw "
                                "calls, %.2f screens filled at most\n",
                                calls.size(), calls.back(), calls[calls.size() / 2], fill);
            }
            if (!shot.empty()) offscreen->backend()->writeFramePng(shot, &error);
        }
        frameLoop->reset();
    }
    engine::SpriteFrameCache::getInstance()->removeAllFrames();
    engine::TextService::setCurrent(nullptr);
    engine::SettingsStore::destroyInstance();
    offscreen.reset();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return status;
}
