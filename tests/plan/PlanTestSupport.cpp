/*
 * Builds inputs for the plan tests: compressed-stream heads around given coded bytes, seeded
 * synthetic floor-plan pixels, whole-file reads and writes, and a temporary directory that deletes
 * itself when destroyed.
 */
#include "PlanTestSupport.h"

#include "platform/ByteOrder.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace wabrin::test {

// The head is 1032 bytes: 4 for the total stream size (head plus coded bytes), 4 for nLength and 4
// for each of 256 frequencies. A shorter freq leaves the remaining entries zero, and entries past
// 256 are ignored.
std::vector<std::uint8_t> MakeStream(std::uint32_t nLength, const std::vector<std::uint32_t>& freq,
                                     const std::vector<std::uint8_t>& coded) {
    std::vector<std::uint8_t> stream(1032, 0);
    auto put = [&](std::size_t at, std::uint32_t v) { le::PutU32(stream.data() + at, v); };
    put(0, static_cast<std::uint32_t>(1032 + coded.size()));
    put(4, nLength);
    for (std::size_t i = 0; i < freq.size() && i < 256; ++i)
        put(8 + 4 * i, freq[i]);
    stream.insert(stream.end(), coded.begin(), coded.end());
    return stream;
}

// Starts from an all-white image and lays a grid of square rooms. For example, width 301 gives
// rooms of 50 pixels. Each room gets 3-pixel black top and left walls and a white door gap in its
// top wall. One room in five gets a tinted interior. A label is made of six glyphs, each a 3 by 4
// cell grid with each cell grey a third of the time. fill clips to the image, so edge rooms are
// cut off. The same seed always gives the same picture.
std::vector<std::uint32_t> FloorPlanPixels(int nWidth, int nHeight, unsigned nSeed) {
    std::mt19937 random(nSeed);
    std::vector<std::uint32_t> pixels(std::size_t(nWidth) * nHeight, 0xFFFFFFFFu);
    auto fill = [&](int x0, int y0, int x1, int y1, std::uint32_t colour) {
        for (int y = std::max(0, y0); y < std::min(nHeight, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(nWidth, x1); ++x)
                pixels[std::size_t(y) * nWidth + x] = colour;
    };
    const int room = std::max(8, nWidth / 6);
    for (int y = 0; y < nHeight; y += room)
        for (int x = 0; x < nWidth; x += room) {
            if (random() % 5 == 0)
                fill(x + 3, y + 3, x + room - 3, y + room - 3, 0xFFE8F0FFu); // a tinted room
            fill(x, y, x + room, y + 3, 0xFF000000u);                        // walls
            fill(x, y, x + 3, y + room, 0xFF000000u);
            fill(x + room / 3, y, x + room / 3 + room / 4, y + 3, 0xFFFFFFFFu); // a door
            for (int c = 0; c < 6; ++c) // a label of little grey glyphs
                for (int k = 0; k < 12; ++k)
                    if (random() % 3 == 0)
                        fill(x + room / 4 + c * 5 + k % 3, y + room / 2 + k / 3,
                             x + room / 4 + c * 5 + k % 3 + 1, y + room / 2 + k / 3 + 1,
                             0xFF000000u | (random() % 2 ? 0x404040u : 0x808080u));
        }
    return pixels;
}

// Reads the whole file. If the file cannot be opened, the result is empty.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces any existing file. Failures are not reported.
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

CTempDir::CTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wabrin-plan-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in pattern's own buffer, so pattern then holds the created path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

CTempDir::~CTempDir() {
    std::error_code ec;
    // Owner permissions are added back first so that remove_all can enter directories whose
    // permissions a test removed. The error_code overloads keep the destructor from throwing.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

} // namespace wabrin::test
