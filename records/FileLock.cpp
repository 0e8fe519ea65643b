/*
 * Reports whether some other open descriptor holds an exclusive flock on a file.
 */
#include "records/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace gasmixer {

bool LockedByItsProgram(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Only EWOULDBLOCK counts as locked, and any other failure, like a file that cannot be opened,
    // reads as unlocked.
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

}  // namespace gasmixer
