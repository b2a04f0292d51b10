#include "platform/ReplaceFile.h"

#include "platform/Folder.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace wabrin {

namespace {

// A new file beside strPath, created exclusively (O_EXCL does not follow a link either);
// its name is returned in strTemp.
int CreateTemporary(const std::string& strPath, std::string& strTemp) {
    static std::atomic<unsigned> s_nSerial{0};
    const std::size_t slash = strPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : strPath.substr(0, slash + 1);
    const std::string name = strPath.substr(folder.size());
    for (int attempt = 0; attempt < 100; ++attempt) {
        strTemp = folder + "." + name + "." + std::to_string(::getpid()) + "." +
                  std::to_string(s_nSerial++) + ".tmp";
        const int fd =
            ::open(strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<std::size_t>(put);
    }
    return 0;
}

} // namespace

Status ReplaceFileWith(const std::string& strPath, std::span<const std::uint8_t> bytes) {
    std::string strTemp;
    const int fd = CreateTemporary(strPath, strTemp);
    if (fd < 0)
        return SystemFailure("create", strPath, errno);
    int err = WriteAll(fd, bytes);
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0) {
        ::unlink(strTemp.c_str());
        return SystemFailure("write", strPath, err);
    }
    if (::rename(strTemp.c_str(), strPath.c_str()) != 0) {
        err = errno;
        ::unlink(strTemp.c_str());
        return SystemFailure("create", strPath, err);
    }
    return SyncFolderOf(strPath);
}

} // namespace wabrin
