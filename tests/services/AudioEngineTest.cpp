#include "services/AudioEngine.h"

#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "services/CommonUtils.h"

namespace {

class AudioEngineTest : public ServicesTest {
protected:
    AudioEngine* audio() { return AudioEngine::getInstance(); }
};

}  // namespace

TEST_F(AudioEngineTest, MusicMutesByVolumeAndRemembersTheLastVolume) {
    audio()->preloadBackgroundMusic("bgm");
    // The engine is given bare names and the player sees them with ".mp3" added, which is why the
    // two sides of these checks differ.
    EXPECT_EQ(player.preloadedMusic(), std::vector<std::string>{"bgm.mp3"});
    audio()->playBackgroundMusic("bgm", 0.5f);
    EXPECT_EQ(player.musicPath(), "bgm.mp3");
    EXPECT_TRUE(player.musicLoop());
    EXPECT_FLOAT_EQ(player.getMusicVolume(), 0.5f);

    audio()->setBackgroundMusicEnable(false);
    EXPECT_FLOAT_EQ(player.getMusicVolume(), 0.f);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());  // still playing, silently
    audio()->setBackgroundMusicEnable(true);
    EXPECT_FLOAT_EQ(player.getMusicVolume(), 0.5f);
    // Disabling and enabling touched only the volume. A stop and a fresh start would give 2 here
    // and lose the place in the track.
    EXPECT_EQ(player.musicStarts(), 1);  // never restarted

    // Started while disabled: 0.7 is remembered, nothing is heard until enabled.
    audio()->setBackgroundMusicEnable(false);
    audio()->playBackgroundMusic("bgm", 0.7f);
    EXPECT_FLOAT_EQ(player.getMusicVolume(), 0.f);
    EXPECT_FLOAT_EQ(audio()->getMusicVolume(), 0.7f);
    audio()->setBackgroundMusicEnable(true);
    EXPECT_FLOAT_EQ(player.getMusicVolume(), 0.7f);

    // Unlike muting, a pause does make isBackgroundMusicPlaying() answer false.
    audio()->pauseBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    audio()->resumeBackgroundMusic();
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    audio()->stopBackgroundMusic(true);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(player.calls().back(), "stopMusic release");
}

TEST_F(AudioEngineTest, SeventeenthTrackedEffectStopsTheOldest) {
    const unsigned untracked = audio()->playEffect("click", 1.0f, true);  // takes no slot
    std::vector<unsigned> ids;
    // Sixteen effects just fill the list, so nothing has been stopped yet. The next one makes
    // seventeen and pushes out ids[0], leaving ids[1] to ids[16].
    for (int i = 0; i < 16; ++i) ids.push_back(audio()->playEffect("combo1", 0.6f, false));
    EXPECT_TRUE(player.stoppedIds().empty());
    ids.push_back(audio()->playEffect("combo2", 1.0f, false));
    EXPECT_EQ(player.stoppedIds(), std::vector<unsigned>{ids[0]});
    EXPECT_EQ(std::vector<unsigned>(AudioEngine::playingEffects().begin(), AudioEngine::playingEffects().end()),
              std::vector<unsigned>(ids.begin() + 1, ids.end()));
    // The player records starts in order, so index 0 is the untracked effect and the first tracked
    // one is at index 1.
    EXPECT_EQ(player.effects()[0].id, untracked);
    EXPECT_EQ(player.effects()[1].path, "combo1.mp3");
    EXPECT_FLOAT_EQ(player.effects()[1].gain, 0.6f);
    EXPECT_FALSE(player.effects()[1].loop);

    // Stopping one or all leaves the tracked list alone.
    audio()->stopEffect(ids[5]);
    audio()->stopAllEffects();
    EXPECT_EQ(AudioEngine::playingEffects().size(), 16u);

    // Muted effects still start and still take slots.
    audio()->setEffectsEnable(false);
    EXPECT_FLOAT_EQ(player.getEffectsVolume(), 0.001f);
    audio()->playEffect("combo3", 1.0f, false);
    // stopAllEffects() had already silenced ids[1], but it was still the oldest entry on the list,
    // so it is the one stopped again.
    EXPECT_EQ(player.stoppedIds().back(), ids[1]);
    audio()->setEffectsEnable(true);
    EXPECT_FLOAT_EQ(player.getEffectsVolume(), 1.0f);

    // A failed start (id 0) still counts as tracked.
    player.setFailEffects(true);
    EXPECT_EQ(audio()->playEffect("bomb"), 0u);
    // Readers of the tracked list must therefore expect zeros among the ids.
    EXPECT_EQ(AudioEngine::playingEffects().back(), 0u);
}

TEST_F(AudioEngineTest, OneByOneLimitsEachNameOnTheProcessorClock) {
    // A name without an earlier play is measured from tick zero and the gap must be more than
    // 500000, so 500000 is refused and 500001 is accepted.
    ticks = 500000;  // a process that has not yet used half a second of processor time
    EXPECT_FALSE(audio()->playEffectOneByOne("coin_in"));
    ticks = 500001;
    EXPECT_TRUE(audio()->playEffectOneByOne("coin_in"));
    EXPECT_TRUE(audio()->playEffectOneByOne("coin_out"));  // its own limit
    ticks += 500000;
    // Now 1000001 - 500001 is exactly 500000, still refused. The refusal does not renew the wait,
    // so one tick later the play goes through.
    EXPECT_FALSE(audio()->playEffectOneByOne("coin_in"));
    ticks += 1;
    EXPECT_TRUE(audio()->playEffectOneByOne("coin_in", 0.6f));
    EXPECT_EQ(player.effectPaths(), (std::vector<std::string>{"coin_in.mp3", "coin_out.mp3", "coin_in.mp3"}));
    EXPECT_FLOAT_EQ(player.effects().back().gain, 0.6f);

    // stopAllEffects forgets the last plays.
    ticks += 10;
    EXPECT_FALSE(audio()->playEffectOneByOne("coin_in"));
    audio()->stopAllEffects();
    // With the last play forgotten, the same tick that was just refused, 1000012, is measured from
    // zero again and passes.
    EXPECT_TRUE(audio()->playEffectOneByOne("coin_in"));
    // Pausing and resuming forget nothing.
    audio()->pauseAllEffects();
    audio()->resumeAllEffects();
    EXPECT_FALSE(audio()->playEffectOneByOne("coin_in"));
    EXPECT_FALSE(player.effectsPaused());
}

TEST_F(AudioEngineTest, SoundSwitchesPersistInTheSettingsStore) {
    EXPECT_TRUE(CommonUtils::getSoundAvailable());
    EXPECT_TRUE(CommonUtils::getMusicAvailable());
    CommonUtils::setSoundAvailable(false);
    CommonUtils::setMusicAvailable(false);
    restart();  // each setter flushed at once
    EXPECT_FALSE(CommonUtils::getSoundAvailable());
    EXPECT_FALSE(CommonUtils::getMusicAvailable());
    CommonUtils::setMusicAvailable(true);
    restart();
    EXPECT_TRUE(CommonUtils::getMusicAvailable());
    EXPECT_FALSE(CommonUtils::getSoundAvailable());

    CommonUtils::playClickSound();
    // The stored sound switch is off at this point, yet the click still reaches the player at full
    // gain.
    EXPECT_EQ(player.calls().back(), "playEffect click.mp3 1");
    EXPECT_EQ(CommonUtils::getSystemFont(false), "HelveticaNeue-Medium");
    EXPECT_EQ(CommonUtils::getSystemFont(true), "HelveticaNeue-Medium");
}

// The driver's recorder keeps what the next state has not reported and nothing more: a
// long run's log stays empty between takes, and each take is exactly what started since
// the one before, stopped and looping effects included.
TEST_F(AudioEngineTest, AHistorylessRecorderKeepsOnlyWhatIsNotTakenYet) {
    player.setKeepsHistory(false);
    EXPECT_TRUE(player.takeStartedPaths().empty());
    for (int round = 0; round < 3000; ++round) {
        const unsigned looping = audio()->playEffect("click", 1.0f, true);
        for (int i = 0; i < 17; ++i) audio()->playEffect("combo1", 0.6f, false);  // the 17th stops the oldest
        audio()->stopEffect(looping);
        audio()->playEffect("bomb", 1.0f, false);
        std::vector<std::string> expected{"click.mp3"};
        expected.insert(expected.end(), 17, "combo1.mp3");
        expected.push_back("bomb.mp3");
        ASSERT_EQ(player.takeStartedPaths(), expected) << round;
        ASSERT_TRUE(player.effects().empty());
    }
    EXPECT_TRUE(player.takeStartedPaths().empty());
    EXPECT_TRUE(player.calls().empty());
    EXPECT_TRUE(player.stoppedIds().empty());

    // With history the log stays whole and a take still reports only what is new.
    player.setKeepsHistory(true);
    audio()->playEffect("click", 1.0f, false);
    EXPECT_EQ(player.takeStartedPaths(), std::vector<std::string>{"click.mp3"});
    audio()->playEffect("bomb", 1.0f, false);
    EXPECT_EQ(player.takeStartedPaths(), std::vector<std::string>{"bomb.mp3"});
    EXPECT_EQ(player.effects().size(), 2u);
}
