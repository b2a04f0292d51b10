// A full disk for tests of writers: a tiny memory file system mounted on a temporary
// folder and filled to the last byte, so that any write there fails with "No space left
// on device" as on a real full disk. Mounting needs root (as in CI); elsewhere Mounted()
// is false and the test skips.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace wabrin::test {

class CFullDisk {
public:
    CFullDisk() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "wabrin-full-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        m_path = pattern;
        m_bMounted = ::mount("tmpfs", m_path.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~CFullDisk() {
        if (m_bMounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
        if (!m_path.empty())
            std::filesystem::remove_all(m_path);
    }
    CFullDisk(const CFullDisk&) = delete;
    CFullDisk& operator=(const CFullDisk&) = delete;

    bool Mounted() const { return m_bMounted; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }
    // Writes a filler file until the disk has no page left; call after placing the
    // files the test wants there.
    void Fill() const {
        std::ofstream filler(File("filler"), std::ios::binary);
        const std::string block(4096, 'f');
        // The memory file system gives space a page at a time: once a page is refused,
        // a new file cannot get even one byte.
        while (filler.write(block.data(), block.size()) && filler.flush())
            ;
    }
    // The names in the folder, to check that no temporary file was left behind.
    std::size_t Entries() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(m_path),
                                                      std::filesystem::directory_iterator()));
    }

private:
    std::filesystem::path m_path;
    bool m_bMounted = false;
};

} // namespace wabrin::test
