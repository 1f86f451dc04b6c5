#include "engine/sdl/SdlContentReader.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cerrno>

namespace engine {
namespace {

enum class OnDisk { Regular, Other, Absent };

// Only a relative name that the file system lacks may be packaged content.
OnDisk onDisk(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode) ? OnDisk::Regular : OnDisk::Other;
    return errno == ENOENT || errno == ENOTDIR ? OnDisk::Absent : OnDisk::Other;
}

bool mayBePackaged(const std::string& path) { return !path.empty() && path[0] != '/'; }

}  // namespace

bool SdlContentReader::isFile(const std::string& path) const {
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    switch (onDisk(path)) {
        case OnDisk::Regular: return true;
        case OnDisk::Other: return false;
        case OnDisk::Absent: break;
    }
    if (!mayBePackaged(path)) return false;
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return false;
    SDL_RWclose(rw);
    return true;
}

ReadStatus SdlContentReader::read(const std::string& path, Data* out) const {
    out->clear();
    if (path.empty() || path.find('\0') != std::string::npos) return ReadStatus::Missing;
    const OnDisk disk = onDisk(path);
    if (disk == OnDisk::Other) return ReadStatus::Failed;
    if (disk == OnDisk::Absent && !mayBePackaged(path)) return ReadStatus::Missing;
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return disk == OnDisk::Absent ? ReadStatus::Missing : ReadStatus::Failed;
    const Sint64 size = SDL_RWsize(rw);
    size_t used = 0;
    if (size > 0) {
        out->resize(static_cast<size_t>(size));
        while (used < out->size()) {
            const size_t n = SDL_RWread(rw, out->data() + used, 1, out->size() - used);
            if (n == 0) break;
            used += n;
        }
        out->resize(used);
    }
    // A stream of unknown size, or a file that grew, goes on through a small probe, so a
    // buffer of the known size is never grown and copied to find the end.
    if (size <= 0 || used == static_cast<size_t>(size)) {
        unsigned char probe[16384];
        size_t n;
        while ((n = SDL_RWread(rw, probe, 1, sizeof probe)) > 0) out->insert(out->end(), probe, probe + n);
    }
    // SDL_RWread gives 0 at the end and on an error alike; a short read of a known size
    // is the error.
    bool failed = size > 0 && used < static_cast<size_t>(size);
    if (SDL_RWclose(rw) != 0) failed = true;
    if (failed) {
        out->clear();
        return ReadStatus::Failed;
    }
    return ReadStatus::Ok;
}

}  // namespace engine
