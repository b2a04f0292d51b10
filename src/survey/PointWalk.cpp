#include "survey/PointWalk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace wabrin {

CBlockReader::CBlockReader(int fd, std::uint64_t start, std::uint64_t sizeHint)
    : m_nFd(fd), m_nBlockSize(static_cast<std::size_t>(
                     std::min<std::uint64_t>(kBlockSize, std::max<std::uint64_t>(sizeHint, 4096)))),
      m_nBufferStart(start) {}

const std::uint8_t* CBlockReader::Take(std::size_t n) {
    if (m_nEnd - m_nBegin < n && !Fill(n))
        return nullptr;
    const std::uint8_t* p = m_buffer.data() + m_nBegin;
    m_nBegin += n;
    return p;
}

const std::uint8_t* CBlockReader::TakeRecords(std::size_t size, std::uint32_t maxCount,
                                              std::uint32_t& got) {
    if (m_nEnd - m_nBegin < size && !Fill(size)) {
        got = 0;
        return nullptr;
    }
    got = static_cast<std::uint32_t>(std::min<std::size_t>(maxCount, (m_nEnd - m_nBegin) / size));
    const std::uint8_t* p = m_buffer.data() + m_nBegin;
    m_nBegin += std::size_t{got} * size;
    return p;
}

bool CBlockReader::Fill(std::size_t n) {
    if (m_nError)
        return false;
    // Keep the unread bytes at the front, then read whole blocks behind them.
    if (m_nBegin > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_nBegin, m_nEnd - m_nBegin);
        m_nBufferStart += m_nBegin;
        m_nEnd -= m_nBegin;
        m_nBegin = 0;
    }
    if (m_buffer.size() < std::max(n, m_nBlockSize))
        m_buffer.resize(std::max(n, m_nBlockSize));
    while (m_nEnd < n && !m_bEof) {
        const ssize_t r = ::pread(m_nFd, m_buffer.data() + m_nEnd, m_buffer.size() - m_nEnd,
                                  static_cast<off_t>(m_nBufferStart + m_nEnd));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            m_nError = errno;
            return false;
        }
        if (r == 0)
            m_bEof = true;
        m_nEnd += static_cast<std::size_t>(r);
    }
    return m_nEnd >= n;
}

} // namespace wabrin
