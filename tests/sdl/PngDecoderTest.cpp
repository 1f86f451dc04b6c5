// Pictures decoded ahead on worker threads: the same pixels as a decode on the spot,
// taken once, and damaged or missing files decode to nothing either way. Every kind of
// PNG gives the texels libpng's own reading gives.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/AutoreleasePool.h"
#include "engine/FileUtils.h"
#include "engine/FrameLoop.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/sdl/PngDecoder.h"

using engine::DecodedPicture;
using engine::PngDecoder;

namespace {

// The hd atlas, 1024 texels square as the tests below check; its fhd counterpart, used in the last
// test, is 2048 square.
const std::string kAtlas = std::string(VEXEL_SOURCE_DIR) + "/assets/data/hd/texture.png";

// Replaces whatever the file held. The stream is a temporary, so it is flushed and closed before
// the path is returned and a decoder can open the file at once. A folder inside `name` has to
// exist already.
std::string writeFile(const std::string& name, const std::string& bytes) {
    std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A file that does not open gives an empty string, not an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What libpng's simplified reading makes of a file, as straight RGBA.
std::vector<uint8_t> libpngTexels(const std::string& bytes) {
    png_image image;
    // libpng wants the struct zeroed, with the version set, before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // Failure gives an empty vector; callers that check the size first then stop, so two failed
    // readings cannot pass for equal ones.
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
    // The begin call filled in the size and the file's own format. Overriding the format here
    // makes libpng convert, so an RGB file also comes out with four bytes a texel and alpha 255,
    // and PNG_IMAGE_SIZE counts accordingly.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return {};
    return rgba;
}

// What writePng should produce. The test cases fill it by position, so the order of the members
// matters.
struct Written {
    int colourType = PNG_COLOR_TYPE_RGBA;
    int filters = PNG_ALL_FILTERS;
    int width = 37, height = 23;
    double gamma = 0.0;          // a gAMA chunk when not 0
    size_t idatBytes = 8192;     // the most image data in one chunk
};

// libpng's write callback: the io pointer is the string that writePng registered, and each piece
// is appended to it.
void appendBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), n);
}

// A picture of gradients, noise and clear texels, written with the given filters.
std::string writePng(const Written& w) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, a libpng error jumps back here. The empty result is what the
    // caller's assertion catches.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return "";
    }
    png_set_write_fn(png, &out, &appendBytes, nullptr);
    png_set_IHDR(png, info, w.width, w.height, 8, w.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (w.gamma > 0.0) png_set_gAMA(png, info, w.gamma);
    // A mask: a single bit forces that filter on the rows, while PNG_ALL_FILTERS lets libpng
    // choose for each row.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, w.filters);
    // The compression buffer's size limits one IDAT chunk, so 64 bytes spreads the small picture
    // over many chunks. It has to be set before any image data is written.
    png_set_compression_buffer_size(png, w.idatBytes);
    png_write_info(png, info);
    const int channels = w.colourType == PNG_COLOR_TYPE_RGBA ? 4 : 3;
    std::vector<png_byte> row(static_cast<size_t>(w.width) * channels);
    // A fixed seed, so the picture is the same on every run.
    uint32_t noise = 12345;
    for (int y = 0; y < w.height; ++y) {
        for (int x = 0; x < w.width; ++x) {
            // Unsigned arithmetic wraps by design. The texels take their noise from the upper
            // bits, as the low bits of such a generator repeat quickly.
            noise = noise * 1103515245u + 12345u;
            png_byte* p = &row[static_cast<size_t>(x) * channels];
            // The cast keeps the low byte: x = 36, y = 22 gives 274, stored as 18.
            p[0] = static_cast<png_byte>(x * 7 + y);
            p[1] = static_cast<png_byte>(noise >> 24);
            p[2] = static_cast<png_byte>(255 - y * 5);
            // Clear texels keep their non-zero colours, so a decoder that dropped or premultiplied
            // colour under zero alpha would differ from libpng.
            if (channels == 4) p[3] = (x + y) % 5 == 0 ? 0 : static_cast<png_byte>(noise >> 16);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Lays out one PNG chunk: data length, four-letter type, data, checksum. Both numbers go out high
// byte first, so a length of 13 becomes 0, 0, 0, 13.
void appendChunk(std::string& png, const char* type, const std::string& data) {
    const uint32_t n = static_cast<uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>(n >> shift);
    const std::string body = std::string(type, 4) + data;
    png += body;
    // The checksum covers the type and the data but not the length.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>(crc >> shift);
}

// An RGBA picture of gradients, noise and clear texels with each row's filter chosen by
// `filterOf` (libpng chooses its own), written by hand; a filter past 4 is written as is.
std::string pngWithRowFilters(int width, int height, const std::function<int(int)>& filterOf) {
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> px(row * height);
    uint32_t noise = 777;
    for (size_t i = 0; i < px.size(); ++i) {
        noise = noise * 1103515245u + 12345u;
        // Byte index to texel: i % row is the offset within the row, and four bytes make a texel.
        const size_t x = i % row / 4, y = i / row;
        px[i] = i % 4 == 3 ? ((x + y) % 7 == 0 ? 0 : static_cast<uint8_t>(noise >> 24))
                           : static_cast<uint8_t>(i % 4 == 1 ? noise >> 16 : x * 3 + y * (i % 4 + 1));
    }
    // The stream before compression: for each row one filter byte, then the row's filtered bytes.
    std::string raw;
    for (int y = 0; y < height; ++y) {
        const int f = filterOf(y);
        raw += static_cast<char>(f);
        for (size_t i = 0; i < row; ++i) {
            // Neighbours of the same channel: a is the texel to the left, b the one above, c above
            // and left. Outside the picture they count as 0. They come from the unfiltered bytes,
            // because a decoder predicts from bytes it has already restored.
            const int a = i >= 4 ? px[y * row + i - 4] : 0, b = y ? px[(y - 1) * row + i] : 0;
            const int c = y && i >= 4 ? px[(y - 1) * row + i - 4] : 0;
            // Paeth's distances from a + b - c to each neighbour. With a = 10, b = 20, c = 12 the
            // estimate is 18 and the distances are 8, 2 and 6, so b is chosen below; ties go to a,
            // then b.
            const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
            // A filter past 4 predicts 0, so only its filter byte is out of the ordinary.
            const int predicted = f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2
                                : f == 4 ? (pa <= pb && pa <= pc ? a : pb <= pc ? b : c) : 0;
            // The difference is kept modulo 256: 3 predicted as 250 is stored as 9, and 250 + 9
            // wraps back to 3.
            raw += static_cast<char>(px[y * row + i] - predicted);
        }
    }
    // `packed` goes in as the room available and comes back as the compressed size, which the
    // string is then cut to.
    uLongf packed = compressBound(static_cast<uLong>(raw.size()));
    std::string idat(packed, '\0');
    compress2(reinterpret_cast<Bytef*>(&idat[0]), &packed, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 6);
    idat.resize(packed);
    std::string ihdr;
    for (uint32_t v : {static_cast<uint32_t>(width), static_cast<uint32_t>(height)})
        for (int shift = 24; shift >= 0; shift -= 8) ihdr += static_cast<char>(v >> shift);
    // Eight bits a channel, colour type 6 (RGBA), standard compression and filtering, not
    // interlaced. The explicit length keeps the zero bytes, which would otherwise end the string.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", ihdr);
    appendChunk(png, "IDAT", idat);
    appendChunk(png, "IEND", "");
    return png;
}

}  // namespace

TEST(PngDecoder, EveryKindOfPngGivesTheTexelsLibpngReads) {
    struct Case {
        const char* name;
        Written w;
    };
    const Case cases[] = {
        {"no filter", {PNG_COLOR_TYPE_RGBA, PNG_FILTER_NONE}},
        {"sub", {PNG_COLOR_TYPE_RGBA, PNG_FILTER_SUB}},
        {"up", {PNG_COLOR_TYPE_RGBA, PNG_FILTER_UP}},
        {"average", {PNG_COLOR_TYPE_RGBA, PNG_FILTER_AVG}},
        {"paeth", {PNG_COLOR_TYPE_RGBA, PNG_FILTER_PAETH}},
        {"one texel wide, paeth", {PNG_COLOR_TYPE_RGBA, PNG_FILTER_PAETH, 1, 9}},
        {"one row, average", {PNG_COLOR_TYPE_RGBA, PNG_FILTER_AVG, 40, 1}},
        {"image data in many chunks", {PNG_COLOR_TYPE_RGBA, PNG_ALL_FILTERS, 37, 23, 0.0, 64}},
        {"RGB", {PNG_COLOR_TYPE_RGB, PNG_ALL_FILTERS}},
        {"RGBA with a gamma", {PNG_COLOR_TYPE_RGBA, PNG_ALL_FILTERS, 37, 23, 0.7}},
    };
    for (const Case& c : cases) {
        const std::string bytes = writePng(c.w);
        ASSERT_FALSE(bytes.empty()) << c.name;
        const std::vector<uint8_t> expected = libpngTexels(bytes);
        // Makes sure the reference reading itself worked before anything is compared with it.
        ASSERT_EQ(expected.size(), static_cast<size_t>(c.w.width) * c.w.height * 4) << c.name;
        DecodedPicture p;
        ASSERT_TRUE(PngDecoder::decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), p))
            << c.name;
        EXPECT_EQ(p.width, c.w.width) << c.name;
        EXPECT_EQ(p.height, c.w.height) << c.name;
        // Compared as one bool, so a mismatch does not print both pixel arrays.
        EXPECT_TRUE(p.rgba == expected) << c.name;
        // The mask's size is settled before at() is asked about each texel.
        ASSERT_EQ(p.opaque.width(), c.w.width) << c.name;
        ASSERT_EQ(p.opaque.height(), c.w.height) << c.name;
        for (int y = 0; y < c.w.height; ++y)
            for (int x = 0; x < c.w.width; ++x)
                ASSERT_EQ(p.opaque.at(x, y), p.rgba[(static_cast<size_t>(y) * c.w.width + x) * 4 + 3] != 0) << c.name;
    }
    // The game's own pictures.
    for (const char* folder : {"hd", "fhd"}) {
        const std::string bytes = readFile(std::string(VEXEL_SOURCE_DIR) + "/assets/data/" + folder + "/texture.png");
        DecodedPicture p;
        ASSERT_TRUE(PngDecoder::decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), p));
        EXPECT_TRUE(p.rgba == libpngTexels(bytes)) << folder;
    }
}

// A wide picture is undone in bands of rows on threads apart, each starting at a row that
// does not read the one above; every filter around the bands' edges comes out as libpng's.
TEST(PngDecoder, PicturesUndoneInBandsGiveTheTexelsLibpngReads) {
    struct Case {
        const char* name;
        int width, height;
        // Takes a row's index and gives the filter byte to write for it.
        std::function<int(int)> filterOf;
    };
    // Filters 0 and 1 do not read the row above, so they mark where a band may start. In the first
    // case those are rows 17, 62, 107 and so on; in the fourth only row 0, which leaves nowhere to
    // split.
    const Case cases[] = {
        {"paeth, a sub row now and then", 700, 400, [](int y) { return y % 45 == 17 ? 1 : 4; }},
        {"every filter, rows of none apart", 640, 300, [](int y) { return y % 60 == 30 ? 0 : 1 + y % 4; }},
        {"average after each free row", 520, 260, [](int y) { return y % 33 == 0 ? 1 : y % 33 == 1 ? 3 : 2; }},
        {"no free row but the first", 600, 300, [](int y) { return y ? 4 : 1; }},
        {"taller than wide: one band", 40, 900, [](int y) { return y % 50 == 0 ? 1 : 4; }},
    };
    for (const Case& c : cases) {
        const std::string bytes = pngWithRowFilters(c.width, c.height, c.filterOf);
        const std::vector<uint8_t> expected = libpngTexels(bytes);
        ASSERT_EQ(expected.size(), static_cast<size_t>(c.width) * c.height * 4) << c.name;
        DecodedPicture p;
        ASSERT_TRUE(PngDecoder::decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), p))
            << c.name;
        EXPECT_TRUE(p.rgba == expected) << c.name;
        ASSERT_EQ(p.opaque.height(), c.height) << c.name;
        // Counted rather than asserted texel by texel, so a bad mask gives one failure and not up
        // to 280,000.
        size_t wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                wrong += p.opaque.at(x, y) != (expected[(static_cast<size_t>(y) * c.width + x) * 4 + 3] != 0);
        EXPECT_EQ(wrong, 0u) << c.name;
    }
    // An unknown filter in the last band fails the whole picture, wherever it is undone.
    const std::string bad = pngWithRowFilters(700, 400, [](int y) { return y == 390 ? 5 : y % 45 == 17 ? 1 : 4; });
    DecodedPicture p;
    // The last sub row is 377 (377 % 45 is 17), so the bad row 390 comes after the last place a
    // band can start.
    EXPECT_FALSE(PngDecoder::decode(reinterpret_cast<const unsigned char*>(bad.data()), bad.size(), p));
}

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
    // Asking twice must still leave a single picture: the second take below has to fail.
    decoder.prefetch(kAtlas);
    DecodedPicture ahead;
    // The worker may not have finished yet, so take has to wait for the picture instead of
    // reporting none.
    ASSERT_TRUE(decoder.take(kAtlas, ahead));
    EXPECT_EQ(ahead.width, now.width);
    EXPECT_TRUE(ahead.rgba == now.rgba);
    EXPECT_FALSE(decoder.take(kAtlas, ahead)) << "handed over once";
    EXPECT_FALSE(decoder.take("never/asked.png", ahead));
    EXPECT_FALSE(decoder.isDecoding(kAtlas)) << "taken";
    EXPECT_FALSE(decoder.isDecoding("never/asked.png"));
}

TEST(PngDecoder, DamagedOrMissingFilesDecodeToNothing) {
    const std::string whole = readFile(kAtlas);
    ASSERT_GT(whole.size(), 1000u);
    // A byte changed inside the image data: first as it is (the chunk's checksum fails),
    // then with the checksum made right again (the inflated data's own check fails).
    const size_t idat = whole.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    std::string flipped = whole;
    // Four bytes of type precede the data, so this is data byte 36, well past the two-byte zlib
    // header. The XOR with a non-zero value guarantees a change.
    flipped[idat + 40] = static_cast<char>(flipped[idat + 40] ^ 0x5a);
    std::string resealed = flipped;
    const auto* type = reinterpret_cast<const unsigned char*>(resealed.data() + idat);
    // The chunk's length sits in the four bytes just before its type, high byte first.
    const uint32_t length = static_cast<uint32_t>(type[-4]) << 24 | static_cast<uint32_t>(type[-3]) << 16 |
                            static_cast<uint32_t>(type[-2]) << 8 | type[-1];
    // Type and data together, hence length + 4; the stored checksum follows them directly.
    const uLong crc = crc32(0, type, length + 4);
    for (int i = 0; i < 4; ++i) resealed[idat + 4 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
    // The 33 bytes of the second case are the 8-byte signature and the whole 25-byte IHDR chunk,
    // so the header is sound but no image data follows. The last path is not written at all.
    const std::string cases[] = {
        writeFile("vexel-png-cut.png", whole.substr(0, whole.size() / 2)),
        writeFile("vexel-png-header.png", whole.substr(0, 33)),
        writeFile("vexel-png-text.png", "not a picture"),
        writeFile("vexel-png-flipped.png", flipped),
        writeFile("vexel-png-resealed.png", resealed),
        (std::filesystem::temp_directory_path() / "vexel-png-none.png").string(),
    };
    PngDecoder decoder;
    // Everything is queued before anything is taken, so the failing files are in the decoder
    // together.
    for (const std::string& path : cases) decoder.prefetch(path);
    for (const std::string& path : cases) {
        DecodedPicture p;
        EXPECT_FALSE(PngDecoder::decode(path, p)) << path;
        EXPECT_FALSE(decoder.take(path, p)) << path;
        EXPECT_TRUE(p.rgba.empty()) << path;
        // Removing the path that was not written does no harm: remove just returns false.
        std::filesystem::remove(path);
    }
}

TEST(PngDecoder, AnAtlasPrefetchedIsReadOnceAndNothingOfItOutlivesTheFrames) {
    // The game's atlas in a folder of its own, whose plist is damaged once the prefetch read it.
    const std::string dir = (std::filesystem::temp_directory_path() / "vexel-prefetched-atlas/").string();
    // Clears what an interrupted earlier run may have left, since copy_file fails on an existing
    // target.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string art = std::string(VEXEL_SOURCE_DIR) + "/assets/data/fhd/";
    std::filesystem::copy_file(art + "texture.plist", dir + "texture.plist");
    std::filesystem::copy_file(art + "texture.png", dir + "texture.png");
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setResourceRoot(dir);
    files->setSearchPaths({""});
    engine::FrameLoop::getInstance()->setContentScaleFactor(2.f);
    PngDecoder decoder;
    // The cache reaches the decoder through this global, which has to be reset before the local
    // decoder goes out of scope.
    engine::PictureDecoder::setCurrent(&decoder);
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();

    cache->prefetchAtlas("texture.plist");
    EXPECT_EQ(cache->prefetchedPixelBytes(), 2048u * 2048u * 4u) << "as the plist states its picture";
    writeFile("vexel-prefetched-atlas/texture.plist", "<plist>cut");
    EXPECT_TRUE(cache->addAtlas("texture.plist")) << "the plist the picture was decoded for";
    EXPECT_EQ(cache->prefetchedPixelBytes(), 0u);
    EXPECT_GT(cache->size(), 50u);
    // With the frames gone, the next addAtlas has to go back to the file, which is now cut short.
    cache->removeAllFrames();
    EXPECT_FALSE(cache->addAtlas("texture.plist")) << "read again, damaged now";

    cache->prefetchAtlas("texture.plist");  // damaged: nothing is kept or decoded
    EXPECT_FALSE(cache->addAtlas("texture.plist"));
    cache->removeAllFrames();
    engine::FrameLoop::getInstance()->getTextureCache()->removeAll();
    // Releases objects still waiting in the pool while the decoder is set and alive.
    engine::AutoreleasePool::getInstance().drain();
    engine::PictureDecoder::setCurrent(nullptr);
    engine::SpriteFrameCache::destroyInstance();
    std::filesystem::remove_all(dir);
}
