/*
 * Checks the way from atlas text to cached frames: parsing rectangle and vector strings, loading a
 * plist with its picture, and looking frames up by name. Small atlases written to the temp folder
 * cover the unit conversion and a long list of damaged inputs, each of which must leave the cache
 * exactly as it was. The last test loads the real atlas at both art scales and compares the frame
 * sizes. The content scale is set before each load, since sizes are expected in design units.
 */
#include "NodeTestSupport.h"

#include <sys/stat.h>

#include <filesystem>

using namespace nodetest;

TEST(AtlasStrings, RectAndVecParsing) {
    struct Case {
        std::string text;
        bool ok;
        Rect rect;
    };
    // Spaces and exponents are accepted, so 3e1 reads as 30. Refused are missing numbers or
    // braces, trailing text, nan, and 1e39, which is beyond the range of a float. The rect of a
    // refused case is a filler and is not compared.
    const Case rects[] = {
        {"{{1,2},{30,40}}", true, Rect(1, 2, 30, 40)},
        {" { { 1.5 , -2 } , { 3e1 , 4 } } ", true, Rect(1.5f, -2, 30, 4)},
        {"{{1,2},{30}}", false, {}},
        {"{{1,2},{30,40}", false, {}},
        {"{{1,2},{30,40}}x", false, {}},
        {"{{1,2},{30,nan}}", false, {}},
        {"{{1,2},{30,1e39}}", false, {}},
        {"{{1,2},{3-0,4}}", false, {}},
        {"", false, {}},
    };
    for (const Case& c : rects) {
        Rect r;
        EXPECT_EQ(parseRectString(c.text, r), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(r, c.rect) << c.text;
        }
    }
    Vec2 v;
    EXPECT_TRUE(parseVecString("{-3,4.25}", v));
    EXPECT_EQ(v, Vec2(-3, 4.25f));
    // The number of components and the nesting must both match: a third number or a rect-style
    // double brace is refused.
    EXPECT_FALSE(parseVecString("{1,2,3}", v));
    EXPECT_FALSE(parseVecString("{{1,2}}", v));
}

// Loads no sheet by itself, so each test picks its own atlas and scale.
class AtlasTest : public NodeTest {};

TEST_F(AtlasTest, LoadsFramesInDesignUnitsFromThePlistFolder) {
    // The picture is found beside the plist, not through the search paths.
    std::filesystem::create_directories(dir + "fhd");
    ASSERT_TRUE(writePng(dir + "fhd/sheet.png", 64, 32));
    writeText(dir + "fhd/sheet.plist",
              atlasXml({{"plain", "{{10,2},{20,12}}"},
                        {"turned", "{{34,2},{12,20}}", true},
                        {"trimmed", "{{2,16},{16,10}}", false, "{2,-1}", "{24,14}"}},
                       "sheet.png", "{64,32}"));
    // The plist exists only in the fhd folder, so the bare name below resolves through this search
    // path.
    FileUtils::getInstance()->setSearchPaths({"fhd"});
    FrameLoop::getInstance()->setContentScaleFactor(2.f);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addAtlas("sheet.plist"));
    EXPECT_TRUE(cache->isAtlasLoaded("sheet.plist"));
    EXPECT_EQ(cache->size(), 3u);

    SpriteFrame* plain = cache->findFrame("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getTexture()->getPixelWidth(), 64);
    // The region stays in picture pixels whatever the scale; only the sizes meant for layout are
    // divided by it.
    EXPECT_EQ(plain->getRectInPixels(), Rect(10, 2, 20, 12));
    EXPECT_EQ(plain->getOriginalSize(), Size(10, 6));  // pixels / 2

    SpriteFrame* turned = cache->findFrame("turned");
    ASSERT_NE(turned, nullptr);
    EXPECT_TRUE(turned->isRotated());
    // The plist gives a turned frame its upright size, 12 x 20, although it occupies 20 x 12 in
    // the picture. Halved, that is 6 x 10.
    EXPECT_EQ(turned->getOriginalSize(), Size(6, 10));  // upright size
    EXPECT_EQ(turned->getTexture(), plain->getTexture());

    SpriteFrame* trimmed = cache->findFrame("trimmed");
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(trimmed->getOriginalSize(), Size(12, 7));
    // In pixels the 16 x 10 region is centred in 24 x 14 and then moved by (2, -1): x = (24 - 16)
    // / 2 + 2 = 6 and y = (14 - 10) / 2 - 1 = 1. Divided by 2 this gives (3, 0.5) and 8 x 5.
    EXPECT_EQ(trimmed->getTrimmedRectInOriginal(), Rect(3, 0.5f, 8, 5));

    EXPECT_EQ(cache->findFrame("game-square-bg.png"), nullptr);

    cache->removeAtlas("sheet.plist");
    EXPECT_EQ(cache->size(), 0u);
    EXPECT_FALSE(cache->isAtlasLoaded("sheet.plist"));
}

TEST_F(AtlasTest, DamagedOrIncompleteAtlasAddsNothing) {
    loadSheet();
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // Kept as an identity: after each failed load the cache must return this same object, not an
    // equal replacement.
    SpriteFrame* before = cache->findFrame("plain");
    ASSERT_NE(before, nullptr);
    ASSERT_TRUE(writePng(dir + "small.png", 16, 16));
    ASSERT_EQ(::mkfifo((dir + "fifo.png").c_str(), 0644), 0);
    // The folder path ends in a slash, so filename() alone would be empty; parent_path() drops the
    // slash first. The name lets a case below leave the folder and come back to the same sheet.
    const std::string dirName = std::filesystem::path(dir).parent_path().filename().string();

    const std::string good = "{{0,0},{8,8}}";
    struct Case {
        const char* what;
        std::string xml;
        std::string picture = "sheet.png";  // for the bytes variant, which is given the picture
    };
    // Has two uses: cut in half it is the truncated case, and whole it is the good atlas loaded at
    // the end. It redefines "plain" and adds "new".
    const std::string fullSheet = atlasXml({{"plain", "{{0,0},{4,4}}"}, {"new", good}}, "sheet.png", "{64,32}");
    // Most region cases fail by a simple sum. Against a width of 64, 60 + 8 = 68 is too far; the
    // rotated 8 x 30 is stored 30 wide, so 40 + 30 = 70, though it would fit unturned. With no
    // stated size the 16 x 16 picture decides: 10 + 8 = 18. The trimmed region starts at (10 - 8)
    // / 2 + 9 = 10, already at the edge of its original.
    const Case cases[] = {
        {"not xml", "this is not a plist"},
        {"truncated", fullSheet.substr(0, fullSheet.size() / 2)},
        {"empty file", ""},
        {"no frames", "<plist version=\"1.0\"><dict><key>metadata</key><dict><key>textureFileName</key>"
                      "<string>sheet.png</string></dict></dict></plist>"},
        {"frames not a dict", "<plist version=\"1.0\"><dict><key>frames</key><string>x</string>"
                              "<key>metadata</key><dict><key>textureFileName</key><string>sheet.png</string>"
                              "</dict></dict></plist>"},
        {"no metadata", "<plist version=\"1.0\"><dict><key>frames</key><dict><key>new</key><dict>"
                        "<key>frame</key><string>{{0,0},{8,8}}</string></dict></dict></dict></plist>"},
        {"no picture name", atlasXml({{"new", good}}, "", "{64,32}")},
        {"bad rect text", atlasXml({{"new", "{{0,0},{8}}"}}, "sheet.png", "{64,32}")},
        {"zero size", atlasXml({{"new", "{{0,0},{0,8}}"}}, "sheet.png", "{64,32}")},
        {"negative origin", atlasXml({{"new", "{{-1,0},{8,8}}"}}, "sheet.png", "{64,32}")},
        {"outside the stated size", atlasXml({{"new", "{{60,0},{8,8}}"}}, "sheet.png", "{64,32}")},
        {"rotated region outside", atlasXml({{"new", "{{40,0},{8,30}}", true}}, "sheet.png", "{64,32}")},
        {"outside the real picture", atlasXml({{"new", "{{10,10},{8,8}}"}}, "small.png", ""), "small.png"},
        {"trim outside the original", atlasXml({{"new", good, false, "{9,0}", "{10,10}"}}, "sheet.png", "")},
        {"bad offset", atlasXml({{"new", good, false, "{a,0}"}}, "sheet.png", "")},
        {"missing picture", atlasXml({{"new", good}}, "nothere.png", "{64,32}"), "nothere.png"},
        // A fifo would block the reader for ever; the picture names below reach a real
        // sheet, but only by leaving the atlas's folder.
        {"picture is a fifo", atlasXml({{"new", good}}, "fifo.png", "{64,32}"), "fifo.png"},
        {"picture outside the folder", atlasXml({{"new", good}}, "../" + dirName + "/sheet.png", "{64,32}")},
        {"picture at a path of its own", atlasXml({{"new", good}}, dir + "sheet.png", "{64,32}")},
        // One bad entry spoils the whole file, good entries and replacements included.
        {"one bad among good", atlasXml({{"plain", good}, {"new", good}, {"worse", "{{0,0},{8,-8}}"}},
                                        "sheet.png", "{64,32}")},
    };
    for (const Case& c : cases) {
        writeText(dir + "bad.plist", c.xml);
        EXPECT_FALSE(cache->addAtlas("bad.plist")) << c.what;
        // The caller supplies the picture path here, yet a bad or absent picture name inside the
        // plist must still fail, even when the path given is the valid sheet.
        EXPECT_FALSE(cache->addAtlasData(c.xml.data(), c.xml.size(), dir + c.picture)) << c.what;
        // Three is the count left by loadSheet(), so nothing was added or dropped.
        EXPECT_EQ(cache->size(), 3u) << c.what;
        EXPECT_EQ(cache->findFrame("new"), nullptr) << c.what;
        EXPECT_EQ(cache->findFrame("plain"), before) << c.what;
        EXPECT_FALSE(cache->isAtlasLoaded("bad.plist")) << c.what;
    }
    EXPECT_FALSE(cache->addAtlas("absent.plist"));
    // Null data with a non-zero length must be refused, not read.
    EXPECT_FALSE(cache->addAtlasData(nullptr, 10, dir + "sheet.png"));

    // A good file still loads afterwards, replacing frames of the same name.
    writeText(dir + "good.plist", fullSheet);
    ASSERT_TRUE(cache->addAtlas("good.plist"));
    // "plain" is replaced in place and "new" is added, so three frames become four.
    EXPECT_EQ(cache->size(), 4u);
    EXPECT_EQ(cache->findFrame("plain")->getRectInPixels(), Rect(0, 0, 4, 4));
}

TEST_F(AtlasTest, TheGamesAtlasLoadsAtBothScalesWithEqualDesignSizes) {
    const char* env = std::getenv("VEXEL_ASSETS");
    const std::string assets = env ? env : VEXEL_SOURCE_DIR "/assets/data";
    ASSERT_TRUE(std::filesystem::exists(assets + "/hd/texture.plist"))
        << "the game's atlas is not in " << assets << " (VEXEL_ASSETS names the assets folder)";
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // Replaces the temp folder as the root, so the names below resolve inside the real assets.
    // TearDown() sets the root again for later tests.
    FileUtils::getInstance()->setResourceRoot(assets);

    FileUtils::getInstance()->setSearchPaths({"res", "hd"});
    FrameLoop::getInstance()->setContentScaleFactor(1.f);
    ASSERT_TRUE(cache->addAtlas("texture.plist"));
    std::unordered_map<std::string, Size> hd;
    AtlasDescription hdAtlas;
    // The plist is parsed a second time to get the list of names; the cache is then asked for each
    // of them. The search paths must still be those used by addAtlas(), so that both read the same
    // file.
    ASSERT_TRUE(parseAtlas(FileUtils::getInstance()->readPlist("texture.plist"), hdAtlas));
    for (const AtlasFrame& f : hdAtlas.frames) hd[f.name] = cache->findFrame(f.name)->getOriginalSize();
    // A known name proves that the map is filled; an empty one would leave the final loop with
    // nothing to compare.
    ASSERT_TRUE(hd.count("game-square-bg.png"));
    // Both atlases share one file name and their frame names. Clearing the cache ensures that the
    // lookups and the count below see only the second load.
    cache->removeAllFrames();

    FileUtils::getInstance()->setSearchPaths({"res", "fhd"});
    FrameLoop::getInstance()->setContentScaleFactor(2.f);
    ASSERT_TRUE(cache->addAtlas("texture.plist"));
    // Equal counts, together with every name from the first atlas being found below, mean that
    // both hold the same set of names.
    EXPECT_EQ(cache->size(), hd.size());
    for (const auto& entry : hd) {
        SpriteFrame* f = cache->findFrame(entry.first);
        ASSERT_NE(f, nullptr) << entry.first;
        // Half a unit allows for odd pixel sizes: 101 pixels at 2x is 50.5 units, while the 1x
        // picture can only have 50 or 51.
        EXPECT_NEAR(f->getOriginalSize().width, entry.second.width, 0.5f) << entry.first;
        EXPECT_NEAR(f->getOriginalSize().height, entry.second.height, 0.5f) << entry.first;
    }
}
