// Loading path of the protected store: the input becomes a record file (and maybe a
// side file), with a token that matches one of them or neither. Loading must never
// fail, and whatever record was loaded must come back unchanged after one write and
// a fresh load.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/FileUtils.h"
#include "engine/SettingsStore.h"
#include "services/InfoUtils.h"

using engine::FileUtils;
using engine::SettingsStore;
using engine::Value;

namespace {

// Ends in a slash, because file names are appended to it directly.
std::string g_dir;

// Drops both instances, so that the next getInstance builds them anew and has to read what was
// stored, as after a new start of the program.
void restart() {
    InfoUtils::destroyInstance();
    SettingsStore::destroyInstance();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char tmpl[] = "/tmp/vexel-store-fuzz-XXXXXX";
    if (!::mkdtemp(tmpl)) std::abort();
    g_dir = std::string(tmpl) + "/";
    // The error code overload keeps a failed removal from throwing during exit.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_dir, ec);
    });
    FileUtils::getInstance()->setWritableDirectory(g_dir);
    FileUtils::setSyncWrites(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const unsigned flags = data[0];
    // The second byte sets the share of the remaining bytes that goes to the main file: with a
    // size of 102 and a byte of 128, split is 52 and each file gets 50. The byte is at most 255,
    // so split never passes size.
    const size_t split = 2 + (size - 2) * data[1] / 256;
    const std::string mainBytes(reinterpret_cast<const char*>(data) + 2, split - 2);
    const std::string sideBytes(reinterpret_cast<const char*>(data) + split, size - split);
    const std::string main = g_dir + "VexelInfoBase.plist";
    const std::string side = InfoUtils::sidePath(main);

    restart();
    FileUtils::removeFile(side);
    FileUtils::removeFile(main);
    // Bit 8 leaves the main file out and bit 1 adds the side file. Bits 2 and 4 choose whose bytes
    // the token matches, and 4 wins when both are set: flags 5 writes both files with a token for
    // the side one.
    if (!(flags & 8)) FileUtils::writeFile(mainBytes, main);
    if (flags & 1) FileUtils::writeFile(sideBytes, side);
    std::string token = "not a token";
    if (flags & 2) token = InfoUtils::tokenForBytes(mainBytes, InfoUtils::getInstance()->deviceId());
    if (flags & 4) token = InfoUtils::tokenForBytes(sideBytes, InfoUtils::getInstance()->deviceId());
    SettingsStore::getInstance()->setStringForKey("VexelInfoBase", token);
    // The token must be written out before the restart destroys the settings that hold it. That
    // restart is needed because asking for the device id may already have created a store, before
    // the token was in place.
    SettingsStore::getInstance()->flush();
    restart();

    InfoUtils* store = InfoUtils::getInstance();
    // A copy taken before the marker is written, so the write cannot change what the result is
    // compared with.
    const engine::ValueMap loaded = store->getInfo("Base").values;
    for (const auto& entry : loaded) {
        // The results are ignored; the reads only have to get through whatever kinds of value were
        // loaded.
        store->valueForKey("Base", entry.first);
        store->stringForKey("Base", entry.first);
    }
    if (!store->setStringForKey("Base", "fuzz-marker", "x")) __builtin_trap();
    engine::ValueMap expected = loaded;
    // The marker is expected in the form the store returns it, and it replaces an entry of that
    // name the input may have held.
    expected["fuzz-marker"] = store->valueForKey("Base", "fuzz-marker");
    restart();
    if (Value(InfoUtils::getInstance()->getInfo("Base").values) != Value(expected)) __builtin_trap();
    return 0;
}
