#pragma once
// An exclusive advisory lock (flock) on a lock file, held while the object lives. The
// system drops it when the process ends, however it ends, so a killed process never
// leaves its folder locked. The lock file is kept: removing it would let a second process
// lock a file a third one no longer sees.

#include <string>

namespace engine {

class FolderLock {
public:
    enum class Result { Held, InUse, Failed };

    FolderLock() = default;
    ~FolderLock() { release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock on the file at path (created if missing), without waiting. InUse
    // when another holder has it (another process, or another lock object of this one);
    // Failed when the file cannot be opened (a read-only folder).
    Result acquire(const std::string& path);
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace engine
