#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/sdl/SdlPlatform.h"

namespace {

// SDL reads the desktop's preferred language from the environment, as it reads Java's
// Locale on a phone; what it cannot name is "" and the front end keeps its own rule.
TEST(SdlPlatform, PreferredLanguageComesFromSdlsLocales) {
    struct Case {
        const char* language;
        const char* lang;
        std::string expected;
    };
    const Case cases[] = {
        {"", "zh_CN.UTF-8", "zh-CN"},
        {"", "zh_TW.UTF-8", "zh-TW"},
        {"", "en_US.UTF-8", "en-US"},
        {"fr_FR:en", "en_US.UTF-8", "en-US"},  // SDL takes LANG before LANGUAGE
        {"fr_FR:en", "", "fr-FR"},
        {"", "de", "de"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        setenv("LANGUAGE", c.language, 1);
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(engine::sdlPreferredLanguage(), c.expected);
    }
    unsetenv("LANGUAGE");
    unsetenv("LANG");
    EXPECT_EQ(engine::sdlPreferredLanguage(), "");
}

// The desktop's per-user folder, under $XDG_DATA_HOME.
TEST(SdlPlatform, PrefPathIsTheUsersDataFolder) {
    char dir[] = "/tmp/vexel-pref-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    setenv("XDG_DATA_HOME", dir, 1);
    EXPECT_EQ(engine::sdlPrefPath("vexelgames", "vexel"), std::string(dir) + "/vexelgames/vexel/");
    EXPECT_TRUE(std::filesystem::is_directory(std::string(dir) + "/vexelgames/vexel"));
    std::filesystem::remove_all(dir);
    EXPECT_FALSE(engine::sdlSystemBack()) << "the desktop has no system back";
}

}  // namespace
