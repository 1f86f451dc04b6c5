/*
 * Gives a test its own folder on disk, which the resource lookup searches first, and a sprite
 * frame cache refilled with two known frames. SetUp brings the engine up before it touches the
 * file and frame singletons. TearDown clears the frames and search paths before the base class
 * shuts down, then deletes the folder. In between, a test writes its files into the folder and
 * looks frames up by name.
 */
#pragma once
// A headless engine with files in a temporary folder found first, two small
// sprite frames ("red.png", "blue.png"), and the game's own atlas on request.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/FileUtils.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

class SceneFilesFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite, test name and process id together keep tests that run at the same time in
        // separate folders.
        dir = std::filesystem::temp_directory_path() /
              (std::string("vexel-scenefiles-") + info->test_suite_name() + "-" + info->name() + "-" +
               std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const char* env = std::getenv("VEXEL_ASSETS");
        assets = env ? env : VEXEL_SOURCE_DIR "/assets/data";
        engine::FileUtils::getInstance()->setResourceRoot(assets);
        engine::FileUtils::getInstance()->setSearchPaths({dir.string()});
        // 16 x 16 pixels of four bytes, all 255. The two frames cut 8 x 8 squares from opposite
        // corners of this one texture, so they differ in area and name, not in looks.
        std::vector<uint8_t> pixels(16 * 16 * 4, 255);
        engine::Texture* tex =
            frameLoop()->getTextureCache()->addTextureFromPixels("scenefiles-test", 16, 16, pixels.data());
        auto* cache = engine::SpriteFrameCache::getInstance();
        cache->removeAllFrames();
        cache->addFrame(engine::SpriteFrame::createWithTexture(tex, engine::Rect(0, 0, 8, 8)), "red.png");
        cache->addFrame(engine::SpriteFrame::createWithTexture(tex, engine::Rect(8, 8, 8, 8)), "blue.png");
    }
    void TearDown() override {
        engine::SpriteFrameCache::getInstance()->removeAllFrames();
        engine::FileUtils::getInstance()->setSearchPaths({});
        EngineFixture::TearDown();
        std::filesystem::remove_all(dir);
    }

    // The temporary stream closes at the end of the statement, so the text is on disk when this
    // returns. Binary mode keeps line endings as given.
    void writeFile(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    static engine::SpriteFrame* frame(const std::string& name) {
        return engine::SpriteFrameCache::getInstance()->findFrame(name);
    }
    // The game's search paths (hd art) and atlas, the temporary folder still first.
    bool loadGameAtlas() {
        engine::FileUtils::getInstance()->setSearchPaths({dir.string(), "res", "hd"});
        return engine::SpriteFrameCache::getInstance()->addAtlas("texture.plist");
    }

    std::filesystem::path dir;
    std::string assets;
};
