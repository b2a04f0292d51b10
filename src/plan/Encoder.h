// The making side of projections, for wabrin-tool: the coded stream of any bytes (its
// tree built by the decoder's own rules) and the projection file around it. The picture
// itself comes from the bitmap writer (MakeBitmap24).
#pragma once

#include "platform/Result.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace wabrin {

// The coded stream of data: block length, L, the 256 frequencies and the coded bits.
// The last byte is filled with bits that complete no code, so decoding gives back
// exactly data. Fails when data is larger than a picture may be.
Result<std::vector<std::uint8_t>> EncodeStream(std::span<const std::uint8_t> data);

// A projection file: the 146-byte header (zero but for the six reference values, in the
// order the projection keeps them) followed by the stream.
std::vector<std::uint8_t> MakeProjectionFile(const std::array<double, 6>& reference,
                                             std::span<const std::uint8_t> stream);

} // namespace wabrin
