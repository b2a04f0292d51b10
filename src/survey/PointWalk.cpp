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

namespace {

// Reads bytes [from, to) of the run at start into buffer; how far the buffer then holds
// the file (short of to only at the end of the file or after an error).
std::size_t ReadRunBytes(int fd, std::uint64_t start, std::size_t from, std::size_t to,
                         LargeBuffer& buffer, int& error) {
    if (buffer.size() < to)
        buffer.resize(to);
    while (from < to) {
        const ssize_t r =
            ::pread(fd, buffer.data() + from, to - from, static_cast<off_t>(start + from));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            error = errno;
        if (r <= 0)
            break;
        from += static_cast<std::size_t>(r);
    }
    return from;
}

} // namespace

PointRun ReadPointRun(int fd, const SurveyLayout& layout, std::uint64_t start, std::uint64_t length,
                      std::size_t runBytes, LargeBuffer& buffer) {
    PointRun run;
    const std::uint64_t left = length > start ? length - start : 0;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, runBytes));
    std::size_t have = ReadRunBytes(fd, start, 0, want, buffer, run.error);
    bool bShort = have < want; // the file ended sooner than its length said
    std::size_t pos = 0;
    while (!run.error && have - pos >= layout.pointRecordSize) {
        const PointRecord record = DecodePointRecord(buffer.data() + pos);
        const std::uint64_t size = layout.pointRecordSize +
                                   std::uint64_t{record.ScanRecordCount()} * layout.scanRecordSize;
        if (size > have - pos) {
            if (run.points > 0)
                break; // the next run begins with it
            // A first point longer than a run: all of it that the file holds.
            const std::size_t whole = static_cast<std::size_t>(std::min<std::uint64_t>(size, left));
            if (whole > have) {
                have = ReadRunBytes(fd, start, have, whole, buffer, run.error);
                bShort = bShort || have < whole;
            }
            if (size > have)
                break;
        }
        pos += static_cast<std::size_t>(size);
        ++run.points;
    }
    run.bytes = pos;
    // What stops short of the file's length, or of a point it holds in full, is its end.
    if (run.error) {
        run.bLast = true;
        run.points = 0;
        run.bytes = 0;
    } else if (start + have >= length || bShort) {
        run.bLast = true;
        if (have - pos >= layout.pointRecordSize)
            run.tailBytes = have - pos;
    }
    return run;
}

} // namespace wabrin
