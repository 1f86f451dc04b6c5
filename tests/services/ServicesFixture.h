/*
 * Installs test-owned objects into global services and takes them out again while they are still
 * alive. SetUp drops old singletons first, then sets the directory, player and clocks. A derived
 * fixture that overrides SetUp or TearDown has to call the base version. The file helpers work on
 * the raw files behind the store.
 */
#pragma once
// A fresh writable directory, fresh singletons, a recording sound player and fixed
// clocks for every test; the process is left as it was found.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "TempDir.h"
#include "engine/AudioPlayer.h"
#include "engine/FileUtils.h"
#include "engine/Platform.h"
#include "engine/RecordingAudioPlayer.h"
#include "engine/SettingsStore.h"
#include "services/AudioEngine.h"
#include "services/InfoUtils.h"
#include "services/LocalLanguage.h"

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetSingletons();
        engine::FileUtils::getInstance()->setWritableDirectory(dir.path());
        engine::AudioPlayer::setCurrent(&player);
        // Both clock functions read the members at each call, so a test moves time by assigning to
        // now or ticks.
        engine::platform::setCurrentTimeFunction([this] { return now; });
        engine::platform::setProcessorClockFunction([this] { return ticks; });
    }
    void TearDown() override {
        engine::FileUtils::setWriteFailureForTesting(0);
        engine::FileUtils::setWriteFailurePredicateForTesting(nullptr);
        InfoUtils::setDeviceIdFunctionForTesting(nullptr);
        // The clock lambdas hold this and the audio pointer refers to player, so they must be
        // cleared before the fixture goes away.
        engine::platform::setCurrentTimeFunction(nullptr);
        engine::platform::setProcessorClockFunction(nullptr);
        engine::platform::setDeviceLanguage("");
        engine::AudioPlayer::setCurrent(nullptr);
        resetSingletons();
    }
public:
    // Public and static because code outside the fixture, such as a forked child's loop, calls it
    // too.
    static void resetSingletons() {
        InfoUtils::destroyInstance();
        engine::SettingsStore::destroyInstance();
        AudioEngine::destroyInstance();
        LocalLanguage::destroyInstance();
    }
protected:
    // What a new process sees: everything is read from disk again.
    void restart() {
        // Sounds already recorded in player are kept, so sound counts carry on across a restart.
        InfoUtils::destroyInstance();
        engine::SettingsStore::destroyInstance();
    }
    std::string readFile(const std::string& name) const {
        return engine::FileUtils::getInstance()->readString(dir.file(name));
    }
    void writeFile(const std::string& name, const std::string& bytes) const {
        ASSERT_TRUE(engine::FileUtils::writeFile(bytes, dir.file(name)));
    }

    TempDir dir;
    engine::RecordingAudioPlayer player;
    int64_t now = 1700000000;
    int64_t ticks = 10000000;
};
