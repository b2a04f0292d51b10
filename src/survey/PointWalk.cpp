#include "survey/PointWalk.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace wabrin {

namespace {

struct ReadResult {
    std::size_t bytes = 0; // fewer than asked only at the end of the file
    int error = 0;
};

ReadResult ReadFully(int fd, std::uint8_t* to, std::size_t size, std::uint64_t offset) {
    ReadResult result;
    while (result.bytes < size) {
        const ssize_t r = ::pread(fd, to + result.bytes, size - result.bytes,
                                  static_cast<off_t>(offset + result.bytes));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            result.error = errno;
        if (r <= 0)
            break;
        result.bytes += static_cast<std::size_t>(r);
    }
    return result;
}

} // namespace

// Two buffers of kMaxTake + kBlockSize bytes: the caller's, and the one a worker thread
// reads the next block into, behind room for the caller's unread bytes, which are copied
// there before the two change places. Only what is read or copied is ever touched.
class CBlockReader::CReadAhead {
public:
    static constexpr std::size_t kRoom = kMaxTake;

    CReadAhead()
        : m_current(new std::uint8_t[kRoom + kBlockSize]),
          m_next(new std::uint8_t[kRoom + kBlockSize]), m_thread([this] { Run(); }) {}
    ~CReadAhead() {
        Wait();
        {
            std::lock_guard lock(m_mutex);
            m_bQuit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    std::uint8_t* Current() const { return m_current.get(); }
    // Starts reading the block at offset into the next buffer, behind the room.
    void Start(int fd, std::uint64_t offset) {
        {
            std::lock_guard lock(m_mutex);
            m_job = Job{fd, offset, m_next.get() + kRoom};
            m_bBusy = true;
        }
        m_bPending = true;
        m_wake.notify_all();
    }
    bool Pending() const { return m_bPending; }
    // Waits for the read, puts tail bytes of the current buffer before the block and
    // swaps: the block then starts at Current() + kRoom, the tail right before it.
    ReadResult Swap(const std::uint8_t* tail, std::size_t tailSize) {
        const ReadResult result = Wait();
        std::memcpy(m_next.get() + kRoom - tailSize, tail, tailSize);
        std::swap(m_current, m_next);
        return result;
    }

private:
    struct Job {
        int fd;
        std::uint64_t offset;
        std::uint8_t* to; // behind the room of the buffer not in the caller's hands
    };

    ReadResult Wait() {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return !m_bBusy; });
        m_bPending = false;
        return m_result;
    }
    void Run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_bQuit || m_bBusy; });
            if (m_bQuit)
                return;
            const Job job = m_job;
            lock.unlock();
            const ReadResult result = ReadFully(job.fd, job.to, kBlockSize, job.offset);
            lock.lock();
            m_result = result;
            m_bBusy = false;
            m_done.notify_all();
        }
    }

    std::unique_ptr<std::uint8_t[]> m_current;
    std::unique_ptr<std::uint8_t[]> m_next;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    Job m_job{};
    ReadResult m_result;
    bool m_bBusy = false;    // guarded: a job is set and not finished
    bool m_bQuit = false;    // guarded
    bool m_bPending = false; // caller's side: a read was started and not yet collected
    std::thread m_thread;    // last: starts when the rest is ready
};

CBlockReader::CBlockReader(int fd, std::uint64_t start, std::uint64_t sizeHint, bool bReadAhead)
    : m_nFd(fd), m_nBlockSize(static_cast<std::size_t>(
                     std::min<std::uint64_t>(kBlockSize, std::max<std::uint64_t>(sizeHint, 4096)))),
      m_nBufferStart(start) {
    // Read-ahead pays for its thread only over more than a block or two.
    if (bReadAhead && sizeHint > 2 * kBlockSize)
        m_pAhead = std::make_unique<CReadAhead>();
}

CBlockReader::~CBlockReader() = default;

const std::uint8_t* CBlockReader::Data() const {
    return m_pAhead ? m_pAhead->Current() : m_buffer.data();
}

const std::uint8_t* CBlockReader::Take(std::size_t n) {
    if (m_nEnd - m_nBegin < n && !Fill(n))
        return nullptr;
    const std::uint8_t* p = Data() + m_nBegin;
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
    const std::uint8_t* p = Data() + m_nBegin;
    m_nBegin += std::size_t{got} * size;
    return p;
}

bool CBlockReader::FillAhead(std::size_t n) {
    if (n > CReadAhead::kRoom) {
        m_nError = EFBIG; // more than any walk asks for at once
        return false;
    }
    while (m_nEnd - m_nBegin < n && !m_bEof) {
        const std::uint64_t next = m_nBufferStart + m_nEnd; // file offset of the block
        if (!m_pAhead->Pending())
            m_pAhead->Start(m_nFd, next);
        const std::size_t tail = m_nEnd - m_nBegin;
        const ReadResult read = m_pAhead->Swap(m_pAhead->Current() + m_nBegin, tail);
        m_nBufferStart = next - CReadAhead::kRoom;
        m_nBegin = CReadAhead::kRoom - tail;
        m_nEnd = CReadAhead::kRoom + read.bytes;
        if (read.error) {
            m_nError = read.error;
            return false;
        }
        if (read.bytes < kBlockSize)
            m_bEof = true;
        else {
            m_pAhead->Start(m_nFd, m_nBufferStart + m_nEnd);
        }
    }
    return m_nEnd - m_nBegin >= n;
}

bool CBlockReader::Fill(std::size_t n) {
    if (m_nError)
        return false;
    if (m_pAhead)
        return FillAhead(n);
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
