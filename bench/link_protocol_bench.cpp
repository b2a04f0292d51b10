// Receiver plus dispatcher throughput, in bytes of serial input per second, on a
// stream of board records and on random garbage. Beside it, the straightforward
// receiver that zero-fills its whole payload buffer every time it is idle, so the
// gain of clearing only what was written shows in the same run.
#include "link/Commands.h"
#include "link/Dispatch.h"
#include "link/Frame.h"
#include "link/Parser.h"
#include "link/ReceiverState.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace wabrin {
namespace {

// The same state machine, keeping the zero tail the simple way.
class CStraightforwardParser {
public:
    void PutByte(std::uint8_t b) {
        switch (m_state) {
        case CParser::StateIdle:
            if (b == kFrameMark)
                m_state = CParser::StateSync;
            break;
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
            break;
        case CParser::StateMarker:
            if (b == kFrameEnd) {
                m_state = CParser::StateComplete;
            } else if (b == kFrameStuff) {
                if (m_length < CParser::kBufferSize)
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
            ResetReceiver();
    }
    void ResetReceiver() {
        m_state = CParser::StateIdle;
        m_length = 0;
        std::memset(m_data, 0, sizeof m_data);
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
        record[0] = static_cast<std::uint8_t>(k % 1000);
        record[1] = static_cast<std::uint8_t>(k % 1000 >> 8);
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

template <class Parser, Feed feed>
void Run(benchmark::State& state, const std::vector<std::uint8_t>& stream) {
    auto pParser = std::make_unique<Parser>();
    auto pReceiver = std::make_unique<CReceiver>();
    CTransmitBuffer transmit;
    std::size_t packets = 0;
    auto dispatch = [&] {
        DispatchPacket(*pReceiver, transmit, pParser->m_type, pParser->m_data, pParser->m_length);
        pParser->ResetReceiver();
        ++packets;
    };
    for (auto _ : state) {
        if constexpr (feed == Feed::Chunk) {
            std::size_t i = 0;
            while (i < stream.size()) {
                i += pParser->PutBytes(stream.data() + i, stream.size() - i);
                if (pParser->m_state == CParser::StateComplete)
                    dispatch();
            }
        } else {
            for (std::uint8_t b : stream) {
                pParser->PutByte(b);
                if (pParser->m_state == CParser::StateComplete)
                    dispatch();
            }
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

void BM_RecordFrames(benchmark::State& state) {
    Run<CParser, Feed::Chunk>(state, Records());
}
void BM_RecordFramesByteByByte(benchmark::State& state) {
    Run<CParser, Feed::ByteByByte>(state, Records());
}
void BM_RecordFramesStraightforward(benchmark::State& state) {
    Run<CStraightforwardParser, Feed::ByteByByte>(state, Records());
}
void BM_Garbage(benchmark::State& state) {
    Run<CParser, Feed::Chunk>(state, Garbage());
}
void BM_GarbageByteByByte(benchmark::State& state) {
    Run<CParser, Feed::ByteByByte>(state, Garbage());
}
void BM_GarbageStraightforward(benchmark::State& state) {
    Run<CStraightforwardParser, Feed::ByteByByte>(state, Garbage());
}

BENCHMARK(BM_RecordFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordFramesByteByByte)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordFramesStraightforward)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Garbage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GarbageByteByByte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GarbageStraightforward)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace wabrin

BENCHMARK_MAIN();
