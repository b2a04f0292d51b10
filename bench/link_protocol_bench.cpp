// Receiver plus dispatcher throughput, in bytes of serial input per second, on a
// stream of board records and on random garbage. Beside it, the straightforward
// receiver: the same state machine, one byte at a time, that zero-fills its whole
// payload buffer whenever it returns to idle. Both are fed the same two ways, a byte
// at a time and a read chunk at a time, through the same packet hand-off.
#include "link/Dispatch.h"
#include "link/Frame.h"
#include "link/Parser.h"
#include "link/ReceiverState.h"
#include "link/TransmitBuffer.h"
#include "survey/BoardRecord.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace wabrin {
namespace {

// The same state machine, keeping the zero tail the simple way: the whole buffer is
// cleared each time a frame ends or is dropped.
class CStraightforwardParser {
public:
    void PutByte(std::uint8_t b) {
        switch (m_state) {
        case CParser::StateIdle:
            if (b == kFrameMark)
                m_state = CParser::StateSync;
            return; // already idle: nothing to clear
        case CParser::StateSync:
            m_state = b == kFrameStart ? CParser::StateType : CParser::StateIdle;
            break;
        case CParser::StateType:
            m_type = b;
            m_state = b == kFrameMark ? CParser::StateTypeStuff : CParser::StatePayload;
            break;
        case CParser::StateTypeStuff:
            m_state = b == kFrameStuff ? CParser::StatePayload : CParser::StateIdle;
            break;
        case CParser::StatePayload:
            if (b == kFrameMark)
                m_state = CParser::StateMarker;
            else if (m_length < CParser::kBufferSize)
                m_data[m_length++] = b;
            else
                m_state = CParser::StateIdle;
            break;
        case CParser::StateMarker:
            if (b == kFrameEnd) {
                m_state = CParser::StateComplete;
            } else if (b == kFrameStuff && m_length < CParser::kBufferSize) {
                m_data[m_length++] = kFrameMark;
                m_state = CParser::StatePayload;
            } else {
                m_state = CParser::StateIdle;
            }
            break;
        default:
            break;
        }
        if (m_state == CParser::StateIdle)
            ResetReceiver(); // just returned to idle
    }
    void ResetReceiver() {
        m_state = CParser::StateIdle;
        m_length = 0;
        std::memset(m_data, 0, sizeof m_data);
    }
    bool HasPacket() const { return m_state == CParser::StateComplete; }
    // A read chunk is simply its bytes in order.
    template <class F> void Feed(const std::uint8_t* p, std::size_t n, F&& onPacket) {
        FeedEachByte(*this, p, n, onPacket);
    }
    template <class F> void FeedByteByByte(const std::uint8_t* p, std::size_t n, F&& onPacket) {
        FeedEachByte(*this, p, n, onPacket);
    }

    std::uint8_t m_data[CParser::kBufferSize] = {};
    std::uint8_t m_type = 0;
    std::uint32_t m_length = 0;
    std::int16_t m_state = CParser::StateIdle;
};

std::vector<std::uint8_t> RecordStream() {
    std::vector<std::uint8_t> stream;
    std::mt19937 random(11);
    for (int k = 0; k < 4000; ++k) {
        std::uint8_t record[kBoardRecordSize];
        for (std::uint8_t& b : record)
            b = static_cast<std::uint8_t>(random());
        SetRecordIndex(record, static_cast<std::uint16_t>(k % 1000));
        const std::vector<std::uint8_t> frame = BuildBoardFrame(11, record, sizeof record);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

std::vector<std::uint8_t> GarbageStream() {
    std::vector<std::uint8_t> stream(1 << 20);
    std::mt19937 random(7);
    for (std::uint8_t& b : stream)
        b = static_cast<std::uint8_t>(random());
    return stream;
}

// How the communication thread hands a read chunk to the receiver.
enum class Feed { ByteByByte, Chunk };

// The communication thread reads up to 10000 bytes at a time; the stream is handed
// over in reads of that size.
constexpr std::size_t kReadSize = 10000;

template <class Parser, Feed feed>
void Run(benchmark::State& state, const std::vector<std::uint8_t>& stream) {
    auto pParser = std::make_unique<Parser>();
    auto pReceiverState = std::make_unique<CReceiverState>();
    CTransmitBuffer transmit;
    std::size_t packets = 0;
    auto dispatch = [&](std::uint8_t type, const std::uint8_t* data, std::uint32_t length) {
        DispatchPacket(*pReceiverState, transmit, type, data, length);
        ++packets;
    };
    for (auto _ : state) {
        for (std::size_t at = 0; at < stream.size(); at += kReadSize) {
            const std::size_t n = std::min(kReadSize, stream.size() - at);
            if constexpr (feed == Feed::Chunk)
                pParser->Feed(stream.data() + at, n, dispatch);
            else
                pParser->FeedByteByByte(stream.data() + at, n, dispatch);
        }
    }
    benchmark::DoNotOptimize(packets);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    state.counters["packets"] =
        benchmark::Counter(static_cast<double>(packets), benchmark::Counter::kIsRate);
}

const std::vector<std::uint8_t>& Records() {
    static const std::vector<std::uint8_t> stream = RecordStream();
    return stream;
}
const std::vector<std::uint8_t>& Garbage() {
    static const std::vector<std::uint8_t> stream = GarbageStream();
    return stream;
}

void BM_RecordFramesChunked(benchmark::State& state) {
    Run<CParser, Feed::Chunk>(state, Records());
}
BENCHMARK(BM_RecordFramesChunked)->Unit(benchmark::kMicrosecond);
void BM_RecordFramesByteByByte(benchmark::State& state) {
    Run<CParser, Feed::ByteByByte>(state, Records());
}
BENCHMARK(BM_RecordFramesByteByByte)->Unit(benchmark::kMicrosecond);
void BM_RecordFramesStraightforwardChunked(benchmark::State& state) {
    Run<CStraightforwardParser, Feed::Chunk>(state, Records());
}
BENCHMARK(BM_RecordFramesStraightforwardChunked)->Unit(benchmark::kMicrosecond);
void BM_RecordFramesStraightforwardByteByByte(benchmark::State& state) {
    Run<CStraightforwardParser, Feed::ByteByByte>(state, Records());
}
BENCHMARK(BM_RecordFramesStraightforwardByteByByte)->Unit(benchmark::kMicrosecond);
void BM_GarbageChunked(benchmark::State& state) {
    Run<CParser, Feed::Chunk>(state, Garbage());
}
BENCHMARK(BM_GarbageChunked)->Unit(benchmark::kMillisecond);
void BM_GarbageByteByByte(benchmark::State& state) {
    Run<CParser, Feed::ByteByByte>(state, Garbage());
}
BENCHMARK(BM_GarbageByteByByte)->Unit(benchmark::kMillisecond);
void BM_GarbageStraightforwardChunked(benchmark::State& state) {
    Run<CStraightforwardParser, Feed::Chunk>(state, Garbage());
}
BENCHMARK(BM_GarbageStraightforwardChunked)->Unit(benchmark::kMillisecond);
void BM_GarbageStraightforwardByteByByte(benchmark::State& state) {
    Run<CStraightforwardParser, Feed::ByteByByte>(state, Garbage());
}
BENCHMARK(BM_GarbageStraightforwardByteByByte)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace wabrin

BENCHMARK_MAIN();
