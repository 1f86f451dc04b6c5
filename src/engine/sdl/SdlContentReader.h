#pragma once
// Content read through SDL_RWFromFile, which on Android opens the package's assets by
// relative name (after the app's internal storage) and elsewhere the file system. A
// name the file system has is checked first, so a fifo or a device in place of a file
// fails at once instead of blocking.

#include "engine/ContentReader.h"

namespace engine {

class SdlContentReader : public ContentReader {
public:
    bool isFile(const std::string& path) const override;
    ReadStatus read(const std::string& path, Data* out) const override;
};

}  // namespace engine
