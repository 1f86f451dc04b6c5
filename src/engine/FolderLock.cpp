/*
 * Takes a non-blocking flock on a freshly opened descriptor and keeps it in fd_ only once the lock
 * is held.
 */
#include "engine/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace engine {

FolderLock::Result FolderLock::acquire(const std::string& path) {
    // A second descriptor on the same file would conflict with our own lock.
    release();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return Result::Failed;
    int status;
    do status = ::flock(fd, LOCK_EX | LOCK_NB);
    while (status != 0 && errno == EINTR);
    if (status != 0) {
        // Read before close, which may overwrite errno.
        const bool inUse = errno == EWOULDBLOCK;
        ::close(fd);
        return inUse ? Result::InUse : Result::Failed;
    }
    fd_ = fd;
    return Result::Held;
}

void FolderLock::release() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

}  // namespace engine
