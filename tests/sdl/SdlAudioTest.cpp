// The mixer player on SDL's dummy audio driver (set for every test), with the game's
// own sound files, and its silent fallback when no device opens.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/FileUtils.h"
#include "engine/sdl/AlsaMessages.h"
#include "engine/sdl/SdlAudioPlayer.h"

using engine::SdlAudioPlayer;

namespace {

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance()->setResourceRoot(std::string(VEXEL_SOURCE_DIR) + "/assets/data/");
    }
};

TEST_F(SdlAudioTest, EffectsGetFreshIdsAndTheirGainTimesTheEffectsVolume) {
    SdlAudioPlayer player;
    ASSERT_TRUE(player.hasDevice());
    player.setEffectsVolume(0.5f);
    unsigned a = player.playEffect("sound/bomb.mp3", true, 1.f);
    unsigned b = player.playEffect("sound/bomb.mp3", true, 0.5f);
    unsigned c = player.playEffect("sound/coin_out.mp3", false, 1.f);
    ASSERT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_EQ(player.effectChannelVolume(a), 64);
    EXPECT_EQ(player.effectChannelVolume(b), 32);
    // A volume change reaches the effects already sounding.
    player.setEffectsVolume(1.f);
    EXPECT_EQ(player.effectChannelVolume(a), 128);
    EXPECT_EQ(player.effectChannelVolume(b), 64);

    player.stopEffect(b);
    EXPECT_FALSE(player.isEffectPlaying(b));
    EXPECT_TRUE(player.isEffectPlaying(a));
    // An id is never reused: a new effect on b's channel does not answer to b.
    unsigned d = player.playEffect("sound/bomb.mp3", true, 1.f);
    EXPECT_GT(d, c);
    player.stopEffect(b);
    EXPECT_TRUE(player.isEffectPlaying(d));

    player.pauseAllEffects();
    player.resumeAllEffects();
    EXPECT_TRUE(player.isEffectPlaying(a));
    player.stopAllEffects();
    for (unsigned id : {a, c, d}) EXPECT_FALSE(player.isEffectPlaying(id));
}

TEST_F(SdlAudioTest, PreloadsDecodeInTheBackgroundAndPlayAtOnceWhicheverIsAskedFirst) {
    const char* const effects[] = {"bomb", "click", "coin_in", "coin_out", "combo1", "combo2", "combo3", "combo4",
                                   "combo5", "combo6", "delete", "movecancel", "moveend", "newblock", "over",
                                   "rotation"};
    for (int round = 0; round < 3; ++round) {
        SdlAudioPlayer player;
        ASSERT_TRUE(player.hasDevice());
        for (const char* e : effects) player.preloadEffect((std::string("sound/") + e + ".mp3").c_str());
        // The last preload, the first one, then one unloaded while it may still wait.
        unsigned last = player.playEffect("sound/rotation.mp3", false, 1.f);
        unsigned first = player.playEffect("sound/bomb.mp3", false, 1.f);
        player.unloadEffect("sound/newblock.mp3");
        unsigned again = player.playEffect("sound/newblock.mp3", false, 1.f);
        // An id means the effect was decoded and started (short ones may be over by now).
        EXPECT_NE(last, 0u) << round;
        EXPECT_NE(first, 0u) << round;
        EXPECT_NE(again, 0u) << round;
        // Destroyed with decodes still queued or running.
    }
}

TEST_F(SdlAudioTest, MissingOrUndecodableFilesPlayNothing) {
    SdlAudioPlayer player;
    ASSERT_TRUE(player.hasDevice());
    for (const char* path : {"sound/no_such.mp3", "", "hd/texture.plist"}) {
        EXPECT_EQ(player.playEffect(path, false, 1.f), 0u) << path;
        player.preloadEffect(path);
        player.playMusic(path, true);
        EXPECT_FALSE(player.isMusicPlaying()) << path;
    }
    player.stopEffect(12345);
    player.unloadEffect("sound/no_such.mp3");
}

TEST_F(SdlAudioTest, MusicLoopsUntilPausedOrStoppedAndKeepsItsVolume) {
    SdlAudioPlayer player;
    ASSERT_TRUE(player.hasDevice());
    player.setMusicVolume(0.25f);
    player.preloadMusic("sound/bomb.mp3");
    EXPECT_FALSE(player.isMusicPlaying());
    player.playMusic("sound/bomb.mp3", true);
    EXPECT_TRUE(player.isMusicPlaying());
    player.pauseMusic();
    EXPECT_FALSE(player.isMusicPlaying());
    player.resumeMusic();
    EXPECT_TRUE(player.isMusicPlaying());
    // Another track replaces the first.
    player.playMusic("sound/coin_out.mp3", true);
    EXPECT_TRUE(player.isMusicPlaying());
    EXPECT_FLOAT_EQ(player.getMusicVolume(), 0.25f);
    player.stopMusic(true);
    EXPECT_FALSE(player.isMusicPlaying());
    player.resumeMusic();  // nothing to resume after a stop
    EXPECT_FALSE(player.isMusicPlaying());
    player.playMusic("sound/coin_out.mp3", true);  // plays again after a release
    EXPECT_TRUE(player.isMusicPlaying());
}

TEST_F(SdlAudioTest, ADeviceOpenedLaterLoadsAndStartsWhatWasAskedBeforeAndAnEffectOpensItAtOnce) {
    {
        SdlAudioPlayer player(SdlAudioPlayer::Opening::Later);
        EXPECT_FALSE(player.hasDevice());
        player.setMusicVolume(0.25f);
        player.preloadEffect("sound/bomb.mp3");
        player.preloadMusic("sound/coin_out.mp3");
        player.playMusic("sound/bomb.mp3", false);  // once: playing means the mixer plays it
        EXPECT_TRUE(player.isMusicPlaying()) << "the game sees what it asked for";
        EXPECT_FALSE(player.hasDevice());
        player.openDevice();
        ASSERT_TRUE(player.hasDevice());
        EXPECT_TRUE(player.isMusicPlaying());
        EXPECT_FLOAT_EQ(player.getMusicVolume(), 0.25f);
        player.openDevice();  // a second call changes nothing
        EXPECT_TRUE(player.isMusicPlaying());
        EXPECT_NE(player.playEffect("sound/bomb.mp3", false, 1.f), 0u);
    }
    {
        // Paused before the device opened: it opens paused and resumes on request.
        SdlAudioPlayer player(SdlAudioPlayer::Opening::Later);
        player.playMusic("sound/bomb.mp3", false);
        player.pauseMusic();
        player.openDevice();
        ASSERT_TRUE(player.hasDevice());
        EXPECT_FALSE(player.isMusicPlaying());
        player.resumeMusic();
        EXPECT_TRUE(player.isMusicPlaying());
    }
    {
        // Stopped and released before: nothing starts.
        SdlAudioPlayer player(SdlAudioPlayer::Opening::Later);
        player.playMusic("sound/bomb.mp3", true);
        player.stopMusic(true);
        player.openDevice();
        EXPECT_FALSE(player.isMusicPlaying());
    }
    {
        SdlAudioPlayer player(SdlAudioPlayer::Opening::Later);
        const unsigned id = player.playEffect("sound/click.mp3", true, 1.f);
        EXPECT_TRUE(player.hasDevice());
        EXPECT_NE(id, 0u);
        EXPECT_TRUE(player.isEffectPlaying(id));
    }
}

TEST_F(SdlAudioTest, WithNoDeviceEveryCallIsHarmlessAndVolumesAreKept) {
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    std::string before = saved ? saved : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        SdlAudioPlayer player;
        EXPECT_FALSE(player.hasDevice());
        player.preloadEffect("sound/bomb.mp3");
        EXPECT_EQ(player.playEffect("sound/bomb.mp3", true, 1.f), 0u);
        player.stopEffect(1);
        player.stopAllEffects();
        player.pauseAllEffects();
        player.resumeAllEffects();
        player.setEffectsVolume(0.3f);
        EXPECT_FLOAT_EQ(player.getEffectsVolume(), 0.3f);
        player.preloadMusic("sound/bomb.mp3");
        player.playMusic("sound/bomb.mp3", true);
        player.setMusicVolume(0.6f);
        EXPECT_FLOAT_EQ(player.getMusicVolume(), 0.6f);
        player.pauseMusic();
        player.resumeMusic();
        player.stopMusic(true);
        EXPECT_FALSE(player.isMusicPlaying());
    }
    if (saved) setenv("SDL_AUDIODRIVER", before.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
    SdlAudioPlayer again;  // the device opens again afterwards
    EXPECT_TRUE(again.hasDevice());
}

}  // namespace

TEST_F(SdlAudioTest, AlsaComplaintsNeverReachStandardError) {
    // ALSA with an empty configuration knows no default device and says so, unless
    // its messages are silenced; the player then stays silent itself.
    char dir[] = "/tmp/vexel-alsa-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string config = std::string(dir) + "/asound.conf";
    const std::string captured = std::string(dir) + "/stderr";
    std::FILE* empty = std::fopen(config.c_str(), "w");
    ASSERT_NE(empty, nullptr);
    std::fclose(empty);
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const std::string driverBefore = driver ? driver : "";
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "alsa", 1);

    std::fflush(stderr);
    const int savedErr = dup(2);
    const int out = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(out, 0);
    dup2(out, 2);
    bool device = true;
    {
        engine::silenceAlsaMessages();  // as the desktop's vexel does first
        SdlAudioPlayer player;
        device = player.hasDevice();
    }
    std::fflush(stderr);
    dup2(savedErr, 2);
    close(savedErr);
    close(out);
    if (driver) setenv("SDL_AUDIODRIVER", driverBefore.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
    unsetenv("ALSA_CONFIG_PATH");

    std::ifstream in(captured);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(device);
    EXPECT_EQ(text, "");
    std::filesystem::remove_all(dir);
}
