// Pictures decoded ahead on worker threads: the same pixels as a decode on the spot,
// taken once, and damaged or missing files decode to nothing either way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/sdl/PngDecoder.h"

using engine::DecodedPicture;
using engine::PngDecoder;

namespace {

const std::string kAtlas = std::string(VEXEL_SOURCE_DIR) + "/assets/data/hd/texture.png";

std::string writeFile(const std::string& name, const std::string& bytes) {
    std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

}  // namespace

TEST(PngDecoder, APrefetchedPictureMatchesADecodeOnTheSpotAndIsTakenOnce) {
    DecodedPicture now;
    ASSERT_TRUE(PngDecoder::decode(kAtlas, now));
    EXPECT_EQ(now.width, 1024);
    EXPECT_EQ(now.height, 1024);
    ASSERT_EQ(now.rgba.size(), 1024u * 1024u * 4u);
    ASSERT_EQ(now.opaque.width(), 1024);
    ASSERT_EQ(now.opaque.height(), 1024);
    size_t wrong = 0;
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) wrong += now.opaque.at(x, y) != (now.rgba[(y * 1024u + x) * 4 + 3] != 0);
    EXPECT_EQ(wrong, 0u);
    EXPECT_GT(now.opaque.count(), 0u);
    EXPECT_LT(now.opaque.count(), 1024u * 1024u) << "the atlas has clear texels between its frames";
    EXPECT_EQ(now.opaque.bytes(), 1024u * 1024u / 8) << "a bit per texel";

    PngDecoder decoder;
    decoder.prefetch(kAtlas);
    decoder.prefetch(kAtlas);
    DecodedPicture ahead;
    ASSERT_TRUE(decoder.take(kAtlas, ahead));
    EXPECT_EQ(ahead.width, now.width);
    EXPECT_TRUE(ahead.rgba == now.rgba);
    EXPECT_FALSE(decoder.take(kAtlas, ahead)) << "handed over once";
    EXPECT_FALSE(decoder.take("never/asked.png", ahead));
}

TEST(PngDecoder, DamagedOrMissingFilesDecodeToNothing) {
    std::ifstream in(kAtlas, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 1000u);
    const std::string cases[] = {
        writeFile("vexel-png-cut.png", whole.substr(0, whole.size() / 2)),
        writeFile("vexel-png-header.png", whole.substr(0, 33)),
        writeFile("vexel-png-text.png", "not a picture"),
        (std::filesystem::temp_directory_path() / "vexel-png-none.png").string(),
    };
    PngDecoder decoder;
    for (const std::string& path : cases) decoder.prefetch(path);
    for (const std::string& path : cases) {
        DecodedPicture p;
        EXPECT_FALSE(PngDecoder::decode(path, p)) << path;
        EXPECT_FALSE(decoder.take(path, p)) << path;
        EXPECT_TRUE(p.rgba.empty()) << path;
        std::filesystem::remove(path);
    }
}
