#pragma once
// PNG files decoded on worker threads, one per picture asked for (the launch asks for
// one or two): plain 8-bit RGBA ones (the game's own) inflated whole by libdeflate, any
// other through libpng (SDL2_image in the phone's library), to the same texels.
// Destroying the decoder waits for the decodes still running and drops every picture
// nobody took.

#include <future>
#include <map>
#include <mutex>
#include <string>

#include "engine/PictureDecoder.h"

namespace engine {

class PngDecoder : public PictureDecoder {
public:
    PngDecoder() = default;
    ~PngDecoder() override;
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;

    void prefetch(const std::string& fullPath) override;
    bool take(const std::string& fullPath, DecodedPicture& out) override;
    bool isDecoding(const std::string& fullPath) const override;

    // Decodes now, on the calling thread; false for a missing or damaged file.
    static bool decode(const std::string& fullPath, DecodedPicture& out);
    // The same from a PNG file's bytes.
    static bool decode(const unsigned char* bytes, size_t size, DecodedPicture& out);
    // Any format SDL2_image reads, through it.
    static bool decodeAnyPicture(const unsigned char* bytes, size_t size, DecodedPicture& out);

private:
    static void markOpaque(DecodedPicture& picture);
    struct Result {
        bool ok = false;
        DecodedPicture picture;
    };
    std::map<std::string, std::future<Result>> _pending;
};

}  // namespace engine
