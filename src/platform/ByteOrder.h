// Little-endian fields of the packed formats (survey files, projections, bitmaps, board
// frames), read and written byte by byte so that no struct is ever cast over a buffer.
#pragma once

#include <cstdint>

namespace wabrin::le {

// The low byte comes first: bytes 0x34, 0x12 give 0x1234. Both bytes are promoted to int before
// the shift, so the result fits and the cast only drops bits that are zero.
inline std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
// The signed readers reinterpret the unsigned value as two's complement: bytes 0xFF, 0xFF give -1.
inline std::int16_t I16(const std::uint8_t* p) { return static_cast<std::int16_t>(U16(p)); }
// Each byte is widened to 32 bits before it is shifted, so p[3] << 24 cannot overflow a signed int
// when p[3] is 0x80 or more.
inline std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t I32(const std::uint8_t* p) { return static_cast<std::int32_t>(U32(p)); }
// Two 32-bit halves, the four bytes at p being the low half.
inline std::uint64_t U64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(U32(p)) | (static_cast<std::uint64_t>(U32(p + 4)) << 32);
}
inline std::int64_t I64(const std::uint8_t* p) { return static_cast<std::int64_t>(U64(p)); }

// The writers mirror the readers, low byte first; the caller supplies room for the whole field.
inline void PutU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutI16(std::uint8_t* p, std::int16_t v) { PutU16(p, static_cast<std::uint16_t>(v)); }
inline void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void PutI32(std::uint8_t* p, std::int32_t v) { PutU32(p, static_cast<std::uint32_t>(v)); }
inline void PutU64(std::uint8_t* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void PutI64(std::uint8_t* p, std::int64_t v) { PutU64(p, static_cast<std::uint64_t>(v)); }

} // namespace wabrin::le
