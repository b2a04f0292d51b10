/*
 * Builds outgoing frames in two forms on one layout: mark and start bytes, type, stuffed data,
 * check byte, mark and end bytes. BuildFrame leaves the type unstuffed and writes a zero check,
 * while BuildBoardFrame also stuffs the type and check and makes the check the XOR of type and
 * data.
 */
#include "link/Frame.h"

namespace wabrin {
namespace {

// A 0x14 after each 0x11 means that only 11 12 and 11 13 can mark a frame's edges; data 11 05 goes
// out as 11 14 05.
void PutStuffed(std::vector<std::uint8_t>& out, std::uint8_t b) {
    out.push_back(b);
    if (b == kFrameMark)
        out.push_back(kFrameStuff);
}

} // namespace

std::vector<std::uint8_t> BuildFrame(std::uint8_t type, const std::uint8_t* data, std::size_t n) {
    std::vector<std::uint8_t> frame;
    // Six fixed bytes plus the worst case, in which every data byte is 0x11 and doubles.
    frame.reserve(6 + 2 * n);
    frame.push_back(kFrameMark);
    frame.push_back(kFrameStart);
    frame.push_back(type); // no command type the collector sends is 0x11
    for (std::size_t i = 0; i < n; ++i)
        PutStuffed(frame, data[i]);
    frame.push_back(0x00); // the collector's check byte is always zero
    frame.push_back(kFrameMark);
    frame.push_back(kFrameEnd);
    return frame;
}

std::vector<std::uint8_t> BuildBoardFrame(std::uint8_t type, const std::uint8_t* data,
                                          std::size_t n) {
    std::vector<std::uint8_t> frame;
    frame.reserve(6 + 2 * n);
    frame.push_back(kFrameMark);
    frame.push_back(kFrameStart);
    PutStuffed(frame, type);
    // The check starts from the type and XORs each unstuffed data byte: type 0x0B with data 01 02
    // gives check 0x08, and 0B^01^02^08 is 0.
    std::uint8_t check = type;
    for (std::size_t i = 0; i < n; ++i) {
        PutStuffed(frame, data[i]);
        check ^= data[i];
    }
    PutStuffed(frame, check);
    frame.push_back(kFrameMark);
    frame.push_back(kFrameEnd);
    return frame;
}

} // namespace wabrin
