// Talking to the simulated board without I/O in tests: commands in exact bytes, and
// every frame it sends decoded (each checked for its check byte).
#pragma once

#include "link/Frame.h"
#include "link/Parser.h"
#include "sim/SimBoard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace wabrin {

using Bytes = std::vector<std::uint8_t>;

struct Packet {
    std::uint8_t type;
    Bytes data; // without the check byte
};

inline Bytes Command(std::uint8_t type, const Bytes& data = {}) {
    return BuildFrame(type, data.data(), data.size());
}

inline Bytes SweepCommand(std::uint16_t recordsPerChannel,
                          const std::vector<std::uint32_t>& frequencies) {
    Bytes data = {std::uint8_t(recordsPerChannel), std::uint8_t(recordsPerChannel >> 8),
                  std::uint8_t(frequencies.size())};
    for (std::uint32_t f : frequencies)
        for (int k = 0; k < 4; ++k)
            data.push_back(std::uint8_t(f >> (8 * k)));
    return Command(13, data);
}

inline void Feed(CSimBoard& board, const Bytes& bytes) {
    board.Receive(bytes.data(), bytes.size());
}

// Every frame the board has to send, decoded; the check byte must hold for each.
inline std::vector<Packet> Drain(CSimBoard& board, std::size_t limit = SIZE_MAX,
                                 bool* pStuffed = nullptr) {
    std::vector<Packet> packets;
    Bytes frame;
    CParser parser;
    while (packets.size() < limit && board.NextFrame(frame)) {
        for (std::size_t i = 0; i + 1 < frame.size(); ++i)
            if (pStuffed && frame[i] == 0x11 && frame[i + 1] == 0x14)
                *pStuffed = true;
        for (std::uint8_t b : frame)
            parser.PutByte(b);
        EXPECT_EQ(parser.m_state, CParser::StateComplete);
        std::uint8_t check = parser.m_type;
        for (std::uint32_t i = 0; i < parser.m_length; ++i)
            check ^= parser.m_data[i];
        EXPECT_EQ(check, 0) << "message " << int(parser.m_type);
        packets.push_back(
            {parser.m_type, Bytes(parser.m_data, parser.m_data + parser.m_length - 1)});
        parser.ResetReceiver();
    }
    return packets;
}

inline std::uint32_t U32(const Bytes& d) {
    return d[0] | d[1] << 8 | d[2] << 16 | std::uint32_t(d[3]) << 24;
}

} // namespace wabrin
