// Fuzzes the projection stream decoder: any bytes as a stream, decoded by the fast decoder
// and by the bit-by-bit walk, which must agree byte for byte.
#include "plan/Compression.h"
#include "platform/ByteOrder.h"

#include <cstdlib>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using wabrin::CCompression;
    std::vector<std::uint8_t> stream(data, data + size);
    // L beyond the ceiling is refused before any fill; below it, a megabyte of fill is
    // enough to exercise it without slowing every run.
    if (stream.size() >= 8) {
        const std::uint32_t length = wabrin::le::U32(stream.data() + 4);
        if (length <= CCompression::kMaxPictureBytes) {
            stream[6] &= 0x0F;
            stream[7] = 0;
        }
    }
    auto pFast = std::make_unique<CCompression>("", "");
    auto pReference = std::make_unique<CCompression>("", "");
    std::vector<std::uint8_t> fast;
    std::vector<std::uint8_t> reference;
    const auto a = pFast->DecompressBytes(stream, fast, false);
    const auto b = pReference->DecompressBytes(stream, reference, true);
    if (a.ok() != b.ok() || (a.ok() && a.value() != b.value()) || fast != reference)
        std::abort();
    return 0;
}
