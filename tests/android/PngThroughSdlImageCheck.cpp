// The phone's stack has no libpng: its PngDecoder inflates plain RGBA pictures with
// libdeflate and reads every other through SDL2_image's built-in stb_image. Every picture
// the game and the package carry must come out with the bytes libpng gives (the desktop's
// decoder), both ways, and a damaged file must give nothing.
//   png_through_sdl_image_check SOURCE_DIR
#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/sdl/PngDecoder.h"

namespace {

// Decodes a fixed list of pictures with libpng as the reference, then with the engine's decoder
// along both of its paths, and compares size, bytes and the mask of visible texels. Broken inputs
// follow, which the decoder must refuse. Results gather in these two counters through check(), and
// main turns them into the exit status.
int passed = 0, failed = 0;

void check(bool ok, const std::string& what) {
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAILED: %s\n", what.c_str());
    }
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Uses libpng's simplified API, where the order of steps is fixed: version, begin, format, then
// the buffer. After a false result the contents of rgba mean nothing.
bool decodeWithLibpng(const std::string& bytes, int* w, int* h, std::vector<unsigned char>* rgba) {
    png_image image;
    // libpng wants the structure zeroed, apart from the version, before the read begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    image.format = PNG_FORMAT_RGBA;
    // The size macro depends on the format, so it comes after RGBA is chosen: four bytes a pixel,
    // 40 for a 5 x 2 picture.
    rgba->resize(PNG_IMAGE_SIZE(image));
    *w = static_cast<int>(image.width);
    *h = static_cast<int>(image.height);
    return png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: png_through_sdl_image_check SOURCE_DIR\n");
        return 2;
    }
    const std::string root = argv[1];
    const char* pictures[] = {
        "assets/data/hd/texture.png",
        "assets/data/fhd/texture.png",
        "android/app/src/main/res/mipmap-mdpi/ic_launcher.png",
        "android/app/src/main/res/mipmap-xxxhdpi/ic_launcher.png",
    };
    for (const char* name : pictures) {
        const std::string bytes = readAll(root + "/" + name);
        int w = 0, h = 0;
        std::vector<unsigned char> expected;
        // Without a reference there is nothing to compare, so a missing file, which reads as
        // empty, counts as one failure and the loop moves on.
        if (!decodeWithLibpng(bytes, &w, &h, &expected)) {
            check(false, std::string("libpng reads ") + name);
            continue;
        }
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        for (const bool stbOnly : {false, true}) {
            const std::string how = std::string(stbOnly ? "stb_image" : "the decoder") + " on " + name;
            engine::DecodedPicture got;
            const bool ok = stbOnly ? engine::PngDecoder::decodeAnyPicture(data, bytes.size(), got)
                                    : engine::PngDecoder::decode(data, bytes.size(), got);
            check(ok, how + " reads it");
            if (!ok) continue;
            check(got.width == w && got.height == h, "the size from " + how);
            check(got.rgba == expected, "libpng's bytes from " + how);
            size_t wrong = 0;
            const bool sized = got.opaque.width() == w && got.opaque.height() == h;
            // The mask is walked only if its size matches. Alpha is the fourth byte: with w = 10,
            // texel (2, 1) has it at (10 + 2) * 4 + 3 = 51, and a value other than 0 must count as
            // visible.
            for (int y = 0; sized && y < h; ++y)
                for (int x = 0; x < w; ++x)
                    wrong += got.opaque.at(x, y) != (got.rgba[(static_cast<size_t>(y) * w + x) * 4 + 3] != 0);
            check(sized && wrong == 0, "the visible texels from " + how);
        }
    }

    const std::string whole = readAll(root + "/assets/data/hd/texture.png");
    // Half a file keeps a good start but lacks picture data; 33 bytes are just the signature (8)
    // and the header chunk (25); the last has no signature.
    const std::string damaged[] = {whole.substr(0, whole.size() / 2), whole.substr(0, 33), "not a picture"};
    for (const std::string& bytes : damaged) {
        engine::DecodedPicture got;
        check(!engine::PngDecoder::decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), got),
              "a damaged file of " + std::to_string(bytes.size()) + " bytes decodes to nothing");
    }
    std::printf("png through SDL2_image: %d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
