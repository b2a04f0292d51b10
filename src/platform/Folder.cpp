/*
 * Flushes a path's folder to stable storage by opening the folder itself read only and calling
 * fsync on its descriptor.
 */
#include "platform/Folder.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace wabrin {

Status SyncFolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // The folder is the text before the last slash: "a/b.qpf" gives "a", "/b" gives "/" and "b"
    // gives ".".
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    int fd;
    do {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return SystemFailure("open", folder, errno);
    // The descriptor is closed whatever fsync returned; fsync's errno is saved first because close
    // may change errno.
    int err = 0;
    if (::fsync(fd) < 0 && errno != EINVAL)
        err = errno;
    ::close(fd);
    if (err != 0)
        return SystemFailure("write", folder, err);
    return {};
}

} // namespace wabrin
