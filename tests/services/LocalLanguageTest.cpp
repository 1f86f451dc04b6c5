/*
 * Checks how the string table is chosen from the device language and what a look-up answers when
 * the table or the entry is missing. Tables are written as plists below the test directory, which
 * is made the resource root. The table stays with the LocalLanguage instance, so a changed
 * language or file shows only after that instance is destroyed.
 */
#include "services/LocalLanguage.h"

#include <gtest/gtest.h>

#include "ServicesFixture.h"

using engine::FileUtils;
using engine::Value;
using engine::ValueMap;

namespace {

class LocalLanguageTest : public ServicesTest {
protected:
    void SetUp() override {
        // The base set-up goes first, because dir is used right after it.
        ServicesTest::SetUp();
        FileUtils::getInstance()->setResourceRoot(dir.path());
        FileUtils::getInstance()->setSearchPaths({"res", "sound", "hd"});
    }
    void TearDown() override {
        FileUtils::destroyInstance();  // back to the default root and paths
        ServicesTest::TearDown();
    }
    void writeTable(const std::string& lang, const ValueMap& table) {
        FileUtils::createDirectory(dir.file("res/localized/" + lang));
        ASSERT_TRUE(FileUtils::writePlist(table, dir.file("res/localized/" + lang + "/string.plist")));
    }
    // The language has to be set before the new instance is made, since that is when the table is
    // chosen.
    std::string lookUp(const std::string& language, const std::string& key) {
        engine::platform::setDeviceLanguage(language);
        LocalLanguage::destroyInstance();
        return LocalLanguage::getInstance()->localizedString(key);
    }
};

}  // namespace

TEST_F(LocalLanguageTest, ChineseVariantsGetTheChineseTableAndEverythingElseEnglish) {
    writeTable("en", {{"OK", Value("OK")}});
    writeTable("zh", {{"OK", Value("\xE5\xA5\xBD")}});
    for (const char* zh : {"zh", "zh-CN", "zh-TW", "zh_HK", "ZH-Hans"}) EXPECT_EQ(lookUp(zh, "OK"), "\xE5\xA5\xBD") << zh;
    // "zhx" and "zu" show that a shared beginning is not enough: "zh" must be the whole text or be
    // followed by a separator.
    for (const char* other : {"en", "en-US", "fr", "ja", "zu", "zhx", "z", ""}) EXPECT_EQ(lookUp(other, "OK"), "OK") << other;
}

TEST_F(LocalLanguageTest, MissingEntriesAndTablesShowTheKey) {
    writeTable("en", {{"Help", Value("Help me")},
                      {"Count", Value(3)},
                      {"Nothing", Value()},
                      {"Nested", Value(ValueMap{{"a", Value("b")}})},
                      {"Blank", Value("")}});
    EXPECT_EQ(lookUp("en", "Help"), "Help me");
    EXPECT_EQ(lookUp("en", "Feedback"), "Feedback");
    // A number is given as text, while null and a nested dictionary count as missing.
    EXPECT_EQ(lookUp("en", "Count"), "3");
    EXPECT_EQ(lookUp("en", "Nothing"), "Nothing");
    EXPECT_EQ(lookUp("en", "Nested"), "Nested");
    EXPECT_EQ(lookUp("en", "Blank"), "");  // an empty text is still an entry
    // No Chinese table at all, then a damaged one: every look-up answers its key.
    EXPECT_EQ(lookUp("zh", "Help"), "Help");
    FileUtils::createDirectory(dir.file("res/localized/zh"));
    ASSERT_TRUE(FileUtils::writeFile("<plist><dict><key>Help</key>", dir.file("res/localized/zh/string.plist")));
    // The English table still holds "Help me", so answering the key shows that there is no
    // fall-back to English.
    EXPECT_EQ(lookUp("zh", "Help"), "Help");
}

TEST_F(LocalLanguageTest, TableIsReadOncePerProcess) {
    writeTable("en", {{"Best", Value("Best")}});
    EXPECT_EQ(lookUp("en", "Best"), "Best");
    writeTable("en", {{"Best", Value("Top")}});
    engine::platform::setDeviceLanguage("zh");
    // Neither the rewritten table nor the change to Chinese reaches the live instance.
    EXPECT_EQ(LocalLanguage::getInstance()->localizedString("Best"), "Best");
    LocalLanguage::destroyInstance();
    engine::platform::setDeviceLanguage("en");
    EXPECT_EQ(LocalLanguage::getInstance()->localizedString("Best"), "Top");
}
