// The frame receiver, driven by byte streams as they come from the serial port.
#include "ProtocolFixtures.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace wabrin {
namespace {

using test::Bytes;

struct Packet {
    std::uint8_t type;
    Bytes payload;
    bool operator==(const Packet&) const = default;
};

bool ZeroPastPayload(const CParser& parser) {
    return std::all_of(parser.m_data + parser.m_length, parser.m_data + CParser::kBufferSize,
                       [](std::uint8_t b) { return b == 0; });
}

// The packet hand-off's callback: keeps each packet, checking its zero tail.
auto Collector(const CParser& parser, std::vector<Packet>& packets) {
    return [&parser, &packets](std::uint8_t type, const std::uint8_t* data, std::uint32_t length) {
        EXPECT_TRUE(ZeroPastPayload(parser));
        packets.push_back({type, Bytes(data, data + length)});
    };
}

// Feeds the stream a byte at a time, collecting every complete packet and resetting
// after each; checks the zero tail of every packet on the way.
std::vector<Packet> Receive(CParser& parser, const Bytes& stream) {
    std::vector<Packet> packets;
    parser.FeedByteByByte(stream.data(), stream.size(), Collector(parser, packets));
    return packets;
}

struct StreamCase {
    const char* name;
    Bytes stream;
    std::vector<Packet> packets;
};
// Test listings name the case instead of dumping its bytes.
void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const std::vector<StreamCase>& StreamCases() {
    static const std::vector<StreamCase> cases = {
        {"StuffedPairInPayloadGivesOneByte11",
         {0x11, 0x12, 0x0B, 0x01, 0x11, 0x14, 0x02, 0x11, 0x13},
         {{0x0B, {0x01, 0x11, 0x02}}}},
        {"FrameWithoutPayloadCompletesEmpty",
         {0x11, 0x12, 0x01, 0x11, 0x13},
         {{0x01, {}}}},
        {"ControlBytesOtherThan11AreOrdinaryPayload",
         {0x11, 0x12, 0x05, 0x00, 0x12, 0x13, 0x14, 0x11, 0x13},
         {{0x05, {0x00, 0x12, 0x13, 0x14}}}},
        {"GarbageBeforeTheStartIsSkipped",
         {0x00, 0x13, 0xFF, 0x12, 0x14, 0x11, 0x12, 0x07, 0xAA, 0x11, 0x13},
         {{0x07, {0xAA}}}},
        {"BackToBackFramesAreBothReceived",
         {0x11, 0x12, 0x01, 0xAA, 0x11, 0x13, 0x11, 0x12, 0x02, 0xBB, 0x11, 0x13},
         {{0x01, {0xAA}}, {0x02, {0xBB}}}},
        {"DoubledFirstStartByteStartsNothing",
         {0x11, 0x11, 0x12, 0x05, 0xAA, 0x11, 0x13},
         {}},
        {"NewStartInsidePayloadDropsTheFrameAndStartsNothing",
         {0x11, 0x12, 0x05, 0xAA, 0x11, 0x12, 0x06, 0xBB, 0x11, 0x13,
          0x11, 0x12, 0x07, 0xCC, 0x11, 0x13},
         {{0x07, {0xCC}}}},
        {"Lone11InPayloadDropsThePartialPacket",
         {0x11, 0x12, 0x05, 0xAA, 0x11, 0x00, 0xBB, 0x11, 0x13},
         {}},
        {"Type11IsAcceptedAsItsStuffedPair",
         {0x11, 0x12, 0x11, 0x14, 0xAA, 0x11, 0x13},
         {{0x11, {0xAA}}}},
        {"Type11WithoutItsStuffingByteIsDropped",
         {0x11, 0x12, 0x11, 0xAA, 0x11, 0x13, 0x11, 0x12, 0x03, 0x11, 0x13},
         {{0x03, {}}}},
        {"UnfinishedFrameStaysPending",
         {0x11, 0x12, 0x05, 0xAA, 0xBB},
         {}},
        {"BoardFramesRoundTripThroughTheReceiver",
         [] {
             Bytes s = test::BoardMessage(0x11, {0x11, 0x00, 0x11});
             test::Append(s, test::BoardMessage(1, {'1', '.', '2', 0}));
             return s;
         }(),
         {{0x11, {0x11, 0x00, 0x11, 0x11}}, {0x01, {'1', '.', '2', 0, 0x2C}}}},
    };
    return cases;
}
// clang-format on

class ReceiverStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(ReceiverStreams, YieldExactlyThesePackets) {
    auto pParser = std::make_unique<CParser>();
    EXPECT_EQ(Receive(*pParser, GetParam().stream), GetParam().packets);
    EXPECT_TRUE(ZeroPastPayload(*pParser));
}

INSTANTIATE_TEST_SUITE_P(Table, ReceiverStreams, ::testing::ValuesIn(StreamCases()),
                         [](const ::testing::TestParamInfo<StreamCase>& info) {
                             return info.param.name;
                         });

// Chunked feeding must find exactly the packets that byte-by-byte feeding finds,
// wherever the chunks are cut: the table's streams and dense random ones.
std::vector<Packet> ReceiveInChunks(CParser& parser, const Bytes& stream, std::size_t chunk) {
    std::vector<Packet> packets;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        const std::size_t end = std::min(stream.size(), at + chunk);
        parser.Feed(stream.data() + at, end - at, Collector(parser, packets));
    }
    return packets;
}

TEST(Receiver, ChunkedFeedingFindsTheSamePacketsAsByteByByte) {
    std::vector<Bytes> streams;
    for (const StreamCase& c : StreamCases())
        streams.push_back(c.stream);
    std::mt19937 random(2026);
    const std::uint8_t alphabet[] = {0x11, 0x11, 0x12, 0x13, 0x14, 0x00, 0xAA, 0x0B};
    for (int n = 0; n < 40; ++n) {
        Bytes s(1 + random() % 400);
        for (std::uint8_t& b : s)
            b = alphabet[random() % sizeof alphabet];
        streams.push_back(s);
    }
    Bytes full = {0x11, 0x12, 0x0B}; // a payload past the buffer, then a frame
    full.insert(full.end(), CParser::kBufferSize + 3, 0x42);
    test::Append(full, {0x11, 0x13, 0x11, 0x12, 0x02, 0x99, 0x11, 0x13});
    streams.push_back(full);
    for (const Bytes& stream : streams) {
        auto pOne = std::make_unique<CParser>();
        const std::vector<Packet> expected = Receive(*pOne, stream);
        for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{64}, stream.size()}) {
            auto pChunked = std::make_unique<CParser>();
            EXPECT_EQ(ReceiveInChunks(*pChunked, stream, chunk), expected) << chunk;
            EXPECT_EQ(pChunked->m_state, pOne->m_state);
            EXPECT_EQ(pChunked->m_length, pOne->m_length);
        }
    }
}

TEST(Receiver, BrokenLongFrameLeavesNoBytesBehindTheNextPacket) {
    auto pParser = std::make_unique<CParser>();
    Bytes stream = {0x11, 0x12, 0x0B};
    stream.insert(stream.end(), 5000, 0xEE);
    test::Append(stream, {0x11, 0x00}); // breaks the frame
    test::Append(stream, {0x11, 0x12, 0x0C, 0x01, 0x02, 0x11, 0x13});
    // Receive checks that every byte past the short payload is zero again.
    EXPECT_EQ(Receive(*pParser, stream), (std::vector<Packet>{{0x0C, {0x01, 0x02}}}));
}

TEST(Receiver, ResetAfterALongPacketClearsTheWholePayload) {
    auto pParser = std::make_unique<CParser>();
    Bytes stream = {0x11, 0x12, 0x0B};
    stream.insert(stream.end(), 3000, 0x7F);
    test::Append(stream, {0x11, 0x13});
    for (std::uint8_t b : stream)
        pParser->PutByte(b);
    ASSERT_EQ(pParser->m_state, CParser::StateComplete);
    EXPECT_EQ(pParser->m_length, 3000u);
    pParser->PutByte(0x11); // ignored while a packet waits
    EXPECT_EQ(pParser->m_length, 3000u);
    pParser->ResetReceiver();
    EXPECT_EQ(pParser->m_state, CParser::StateIdle);
    EXPECT_EQ(pParser->m_length, 0u);
    EXPECT_TRUE(ZeroPastPayload(*pParser));
}

// A payload may fill the buffer exactly; one byte more drops the frame, and the
// receiver hunts for the next start without touching anything past the buffer.
TEST(Receiver, PayloadPastTheBufferIsDroppedAndTheNextFrameStillArrives) {
    for (std::uint32_t size : {CParser::kBufferSize, CParser::kBufferSize + 1}) {
        SCOPED_TRACE(size);
        auto pParser = std::make_unique<CParser>();
        Bytes stream = {0x11, 0x12, 0x0B};
        for (std::uint32_t i = 0; i < size; ++i)
            test::Append(stream, {0x11, 0x14});
        test::Append(stream, {0x11, 0x13, 0x11, 0x12, 0x02, 0x99, 0x11, 0x13});
        std::vector<Packet> packets = Receive(*pParser, stream);
        if (size == CParser::kBufferSize) {
            ASSERT_EQ(packets.size(), 2u);
            EXPECT_EQ(packets[0].payload, Bytes(size, 0x11));
        } else {
            ASSERT_EQ(packets.size(), 1u);
        }
        EXPECT_EQ(packets.back(), (Packet{0x02, {0x99}}));
    }
}

} // namespace
} // namespace wabrin
